#include "actors/directions.h"
#include "actors/ghost_steps.h"
#include "actors/sprite_sheet.h"
#include "shell/frmGobbler.h"

namespace {

constexpr Integer kHeroSpeed = 10;  // pixels per pass: a whole cell

}  // namespace

void frmGobbler::Move_Gobbler() {
  if (bInPlay != True) return;
  CGobbler& hero = Hero();

  // The hero steps into the cell of its heading when that cell is a path; else it stops there.
  const Integer heading = hero.pDirection;
  if (IsDirection(heading)) {
    const Step& step = kDirections[static_cast<std::size_t>(heading)];
    if (HeroMayEnter(globals.gMap, hero.pSrcX + step.dx, hero.pSrcY + step.dy)) {
      hero.pSpeedX = static_cast<Integer>(kHeroSpeed * step.dx);
      hero.pSpeedY = static_cast<Integer>(kHeroSpeed * step.dy);
      hero.pSrcX = static_cast<Integer>(hero.pSrcX + step.dx);
      hero.pSrcY = static_cast<Integer>(hero.pSrcY + step.dy);
    } else {
      hero.pSpeedX = 0;
      hero.pSpeedY = 0;
    }
    // Animated whether it moved or not: one phase per pass.
    hero.pBltX = static_cast<Integer>(SpriteSheet::kHeroX[static_cast<std::size_t>(heading)]);
    if (hero.pFrame == 1) {
      hero.pBltX = static_cast<Integer>(hero.pBltX + SpriteSheet::kCellSize);
      hero.pFrame = 0;
    } else {
      hero.pFrame = 1;
    }
  }

  // The food under the hero, on its new cell or its old.
  if (InsideMaze(hero.pSrcX, hero.pSrcY) && Foods[hero.pSrcX][hero.pSrcY] == True) {
    --globals.gFoodsLeft;
    Play_Cue(Cue::Chomp);
    Foods[hero.pSrcX][hero.pSrcY] = False;
    hero.pScore = AddCapped(hero.pScore, 1);
  }

  hero.pScreenX = static_cast<Integer>(hero.pScreenX + hero.pSpeedX);
  hero.pScreenY = static_cast<Integer>(hero.pScreenY + hero.pSpeedY);

  const DifficultyRules& rules = RulesOf(Difficulty);
  const CellXY heroCell{hero.pSrcX, hero.pSrcY};
  // Hard's pack: its steps to the hero with nothing closed, counted once a pass, after the hero's
  // step and before any ghost's.
  const std::optional<Pack> pack =
      rules.huntsAsPack ? std::optional<Pack>(Pack{Ghosts, GhostStepsTo(globals.gMap, heroCell, kNoneClosed)})
                        : std::nullopt;
  const Integer lastGhost = globals.gLastGhost;
  for (Integer i = 0; i <= lastGhost; ++i)
    Ghost(i).Move_Ghost(globals.gMap, globals.gbSuperMode, platform_,
                        rules.Hunts(i) ? std::optional<CellXY>(heroCell) : std::nullopt, pack ? &*pack : nullptr);

  Check_Collisions();

  if (SuperTimer > 0) ++SuperTimer;
  if (SuperTimer > rules.superModePasses) End_SuperMode();
}
