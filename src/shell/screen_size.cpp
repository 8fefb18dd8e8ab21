#include "actors/sprite_sheet.h"
#include "shell/frmGobbler.h"

namespace {

// The window is this much larger than its game area, in pixels: frame, caption and menu bar.
constexpr Long kWindowExtraWidth = 5;
constexpr Long kWindowExtraHeight = 48;

}  // namespace

void frmGobbler::Size_GameArea(int width, int height) {
  picGame = Surface(width, height);
  platform_.SetGameAreaSize(width, height);
}

void frmGobbler::Apply_ScreenSize() {
  const Long tx = platform_.TwipsPerPixelX();
  const Long ty = platform_.TwipsPerPixelY();
  Size_GameArea(globals.gScreenWidth, globals.gScreenHeight);
  platform_.SetWindowSize(globals.gScreenWidth * tx + tx * kWindowExtraWidth,
                          globals.gScreenHeight * ty + ty * kWindowExtraHeight);
  if (bInPlay == False) Show_Title();
  DoEvents();
}

void frmGobbler::Show_Title() {
  const SpriteSheet::Region& title = SpriteSheet::kTitle;
  StretchBlt(picGame, 0, 0, globals.gScreenWidth, globals.gScreenHeight, Bmps, title.x, title.y, title.width,
             title.height, RasterOp::SRCCOPY);
  if (bSoundOn == True && BeginningPlayed == 0) {
    Play_Cue(Cue::GameBeginning);
    BeginningPlayed = 1;
  }
}
