#include "actors/sprite_sheet.h"
#include "shell/frmGobbler.h"

void frmGobbler::Size_GameArea(int width, int height) {
  picGame = Surface(width, height);
  platform_.SetGameAreaSize(width, height);
}

void frmGobbler::Apply_ScreenSize() {
  const Long tx = platform_.TwipsPerPixelX();
  const Long ty = platform_.TwipsPerPixelY();
  Size_GameArea(globals.gScreenWidth, globals.gScreenHeight);
  platform_.SetWindowSize(globals.gScreenWidth * tx + tx * kWindowFrameWidth,
                          globals.gScreenHeight * ty + ty * kWindowFrameHeight);
  if (bInPlay == False) Show_Title();
  // Message processing is re-entered on purpose, as a window's resize does: what is queued behind
  // this size (another size, a close) is served here, inside the handler that chose it.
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
