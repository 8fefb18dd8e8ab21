/*
 * Builds the game window around a platform and handles its start-up, shutdown, snapshots and lazy
 * lookups. Form_Activate runs Start_Up, then the main loop. Start_Up must fill Bmps before
 * Apply_ScreenSize redraws the title. A snapshot pairs the plain variables with packed copies of
 * both surfaces.
 */
#include "shell/frmGobbler.h"

#include "actors/sprite_sheet.h"

namespace {

constexpr std::uint32_t kBackBufferTextColor = Rgb(255, 255, 192);  // a pale yellow
constexpr std::string_view kSpriteSheetFile = "\\gb.bmp";

}  // namespace

frmGobbler::frmGobbler(Platform& platform)
    : picGame(kBackBufferWidth, kBackBufferHeight),
      picBG(kBackBufferWidth, kBackBufferHeight),
      platform_(platform),
      appPath_(platform.AppPath()) {
  picBG.textColor = kBackBufferTextColor;
  picBG.font = platform_.BackBufferFont();
  platform_.ShowGameArea(&picGame);
}

void frmGobbler::Form_Activate() {
  Start_Up();
  Game_Loop();
}

void frmGobbler::Start_Up() {
  const std::string sheetPath = appPath_ + std::string(kSpriteSheetFile);
  LoadedPicture sheet = platform_.LoadPicture(sheetPath);
  // The size is checked only after a clean load, so a load error is reported unchanged. A 100 by
  // 50 sheet gets a message naming 100 by 50 and the required minimum.
  if (sheet.error.empty() &&
      (sheet.surface.width < SpriteSheet::kMinWidth || sheet.surface.height < SpriteSheet::kMinHeight)) {
    sheet.error = "it is " + std::to_string(sheet.surface.width) + " by " + std::to_string(sheet.surface.height) +
                  " pixels, smaller than " + std::to_string(SpriteSheet::kMinWidth) + " by " +
                  std::to_string(SpriteSheet::kMinHeight);
  }
  if (!sheet.error.empty()) {
    // Without its pictures the game cannot draw anything: say which file and why, then stop.
    const std::string text = "Cannot load the sprite sheet " + Platform::NativePath(sheetPath) + ": " + sheet.error;
    platform_.LogError(text);
    platform_.MsgBox(text, std::string(kApplicationTitle));
    platform_.End(1);
  }
  // Bmps is assigned only after both checks have run.
  Bmps = std::move(sheet.surface);

  bInPlay = False;
  globals.gScreenWidth = kStartScreenSize.width;
  globals.gScreenHeight = kStartScreenSize.height;
  Apply_ScreenSize();
  bPaused = False;
  platform_.SetMenuChecked(MenuItem::mnuPause, false);
  platform_.SetMenuChecked(kStartScreenSize.item, true);
  platform_.SetMenuChecked(RulesOf(Difficulty).item, true);
  bSoundOn = True;
  globals.gGameRunning = True;
}

void frmGobbler::Form_Unload() {
  Play_Cue(Cue::StopAll);
  globals.gGameRunning = False;
  platform_.End(0);
}

void frmGobbler::mnuQuit_Click() { platform_.End(0); }

std::size_t frmGobbler::Snapshot::Bytes() const {
  // Counts each container's capacity rather than its size, because reserved heap memory is held
  // even when unused.
  return sizeof(*this) + variables.Ghosts.capacity() * sizeof(CGhosts) +
         variables.SpecialFoods.capacity() * sizeof(CellXY) + variables.globals.gLevelPath.capacity() +
         variables.globals.gLevelFile.capacity() + picGame.RunBytes() + picBG.RunBytes();
}

frmGobbler::Snapshot frmGobbler::TakeSnapshot() const { return {*this, PackedSurface(picGame), PackedSurface(picBG)}; }

void frmGobbler::Restore(const Snapshot& snapshot) {
  // Assigning through the base class copies only FormVariables, so the surfaces, platform_,
  // appPath_ and cuePath_ are not touched here.
  static_cast<FormVariables&>(*this) = snapshot.variables;
  snapshot.picGame.UnpackInto(picGame);
  snapshot.picBG.UnpackInto(picBG);
  // Drawn again from the restored maze at the next frame.
  mazeLayer_.reset();
}

CGobbler& frmGobbler::Hero() {
  if (!Gobbler) Gobbler.emplace();
  return *Gobbler;
}

CGhosts& frmGobbler::Ghost(Integer i) {
  const auto index = static_cast<std::size_t>(i);
  // Asking for ghost 5 when three exist resizes to six, default-constructing ghosts 3 to 5.
  if (index >= Ghosts.size()) Ghosts.resize(index + 1);
  return Ghosts[index];
}

void frmGobbler::Play_Cue(const SoundCue& cue) {
  if (cue.onlyWithSoundOn && bSoundOn != True) return;
  cuePath_.clear();
  // A cue with an empty file name passes an empty path to sndPlaySoundA.
  if (!cue.file.empty()) cuePath_.append(appPath_).append(cue.file);
  platform_.sndPlaySoundA(cuePath_, cue.flags);
}
