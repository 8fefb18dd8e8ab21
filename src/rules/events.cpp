#include "actors/sprite_sheet.h"
#include "shell/frmGobbler.h"

namespace {

// The pen: a ghost waiting there is released from this cell, two rows up, after this many passes.
constexpr Integer kReleaseX = 13;
constexpr Integer kReleaseY = 7;
constexpr Integer kReleaseRowsUp = 2;

constexpr Integer kGhostPoints = 20;
constexpr Integer kFrightenedColor = 2;
// The colours ghosts take when super mode ends: ghost 0 its own, every other the pen's colour,
// so that no ghost that can kill still looks frightened.
constexpr Integer kFirstGhostColorAfterSuperMode = 0;
constexpr Integer kOtherGhostsColorAfterSuperMode = 4;

// The death scene: each picture is held this long.
constexpr std::array<std::uint32_t, 3> kDeathPictureMs = {800, 800, 1000};
constexpr std::uint32_t kLevelEndPauseMs = 3000;

}  // namespace

void frmGobbler::Check_Collisions() {
  CGobbler& hero = Hero();
  const Integer lastGhost = globals.gLastGhost;

  // Hero against ghosts, judged by the super flag as it stood when the scan began.
  const Integer super = hero.pbSuperGobbler;
  for (Integer i = 0; i <= lastGhost; ++i) {
    const CGhosts& ghost = Ghost(i);
    if (ghost.ghAlive != True || ghost.ghSrcX != hero.pSrcX || ghost.ghSrcY != hero.pSrcY) continue;
    if (super == True)
      Eat_Ghost(i);
    else if (super == False && bInPlay == True)  // the hero dies once, however many ghosts catch it
      Kill_Gobbler();
  }

  // Hero against special foods; an eaten one is marked (-1, -1) and matches no cell again.
  for (CellXY& food : SpecialFoods) {
    if (food.X != hero.pSrcX || food.Y != hero.pSrcY) continue;
    food.X = -1;
    food.Y = -1;
    Eat_SpecialFood();
  }

  // Release from the pen: after the wait, a ghost standing on the release cell jumps out.
  const Integer penWait = RulesOf(Difficulty).penWait;
  for (Integer i = 0; i <= lastGhost; ++i) {
    CGhosts& ghost = Ghost(i);
    if (ghost.gReleaseFlag != True) continue;
    ghost.gReleaseCounter = AddCapped(ghost.gReleaseCounter, 1);
    if (ghost.gReleaseCounter > penWait && ghost.ghAlive == False && ghost.ghSrcX == kReleaseX &&
        ghost.ghSrcY == kReleaseY) {
      ghost.ghSrcY = static_cast<Integer>(ghost.ghSrcY - kReleaseRowsUp);
      ghost.ghScreenX = static_cast<Integer>(ghost.ghSrcX * 10);
      ghost.ghScreenY = static_cast<Integer>(ghost.ghSrcY * 10);
      ghost.ghAlive = True;
      ghost.gReleaseCounter = 0;
      ghost.gReleaseFlag = False;
    }
  }
}

void frmGobbler::Eat_SpecialFood() {
  Hero().pbSuperGobbler = True;
  globals.gbSuperMode = True;
  Play_Cue(Cue::SpecialFood);
  const Integer lastGhost = globals.gLastGhost;
  for (Integer i = 0; i <= lastGhost; ++i) Ghost(i).ghColorPointer = kFrightenedColor;
  SuperTimer = 1;
}

void frmGobbler::End_SuperMode() {
  Hero().pbSuperGobbler = False;
  globals.gbSuperMode = False;
  // Every ghost the level has takes a fixed colour, from the last down to ghost 0; ghosts in the
  // pen too.
  for (Integer i = globals.gLastGhost; i >= 0; --i)
    Ghost(i).ghColorPointer = i == 0 ? kFirstGhostColorAfterSuperMode : kOtherGhostsColorAfterSuperMode;
  SuperTimer = 0;
}

void frmGobbler::Eat_Ghost(const Integer& i) {
  Play_Cue(Cue::GhostEaten);
  CGhosts& ghost = Ghost(i);
  ghost.ghAlive = False;
  ghost.ghFreePTR = i;
  ghost.ReGenerate_Ghosts();
  Hero().pScore = AddCapped(Hero().pScore, kGhostPoints);
}

void frmGobbler::Kill_Gobbler() {
  bInPlay = False;
  Play_Cue(Cue::Killed);
  for (std::size_t picture = 0; picture < SpriteSheet::kDeath.size(); ++picture) {
    const SpriteSheet::Region& region = SpriteSheet::kDeath[picture];
    StretchBlt(picGame, 0, 0, picGame.width, picGame.height, Bmps, region.x, region.y, region.width, region.height,
               RasterOp::SRCCOPY);
    platform_.Sleep(kDeathPictureMs[picture]);
  }
}

void frmGobbler::End_Level() {
  Play_Cue(Cue::Intermission);
  platform_.Sleep(kLevelEndPauseMs);
  bInPlay = False;
}
