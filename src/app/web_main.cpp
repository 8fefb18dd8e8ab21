// The page's program: the gesture screen, then the game on the web platform until the player
// quits, then the ended screen, whose button starts the game again. With ?test=1 the page runs
// the test mode instead (web_test_mode.h). The platform is src/platform/web/; the page's side
// of these calls is GobblerPage (src/platform/web/site/page.js).
#include <emscripten.h>

#include "actors/sprite_sheet.h"
#include "app/run_form.h"
#include "app/web_test_mode.h"
#include "platform/bitmap.h"
#include "platform/web/web_platform.h"

namespace {

// Writes what the page fetched into the program folder; false when the page could not fetch
// what the game needs first (it says so).
EM_ASYNC_JS(int, page_load_data, (const char* folder), { return await GobblerPage.loadData(UTF8ToString(folder)) ? 1 : 0; });
EM_ASYNC_JS(void, page_wait_for_gesture, (), { await GobblerPage.waitForGesture(); });
EM_ASYNC_JS(void, page_wait_for_restart, (int exitCode), { await GobblerPage.waitForRestart(exitCode); });

// The title picture as the game first shows it, behind "Click or press a key to play".
void ShowTitleBehindGesture() {
  LoadedPicture sheet = LoadBmpFile(std::string(kWebProgramFolder) + "/gb.bmp");
  if (!sheet.error.empty()) return;  // the game itself says what is wrong with it
  Surface picture(kBackBufferWidth, kBackBufferHeight);
  const SpriteSheet::Region& title = SpriteSheet::kTitle;
  StretchBlt(picture, 0, 0, picture.width, picture.height, sheet.surface, title.x, title.y, title.width, title.height,
             RasterOp::SRCCOPY);
  WebPlatform::Present(picture);
}

}  // namespace

int main() {
  if (page_load_data(kWebProgramFolder) == 0) return 0;
  if (TestModeAsked()) {
    RunTestMode();
    return 0;
  }
  WebPlatform::BuildWindow();
  ShowTitleBehindGesture();
  page_wait_for_gesture();
  for (;;) page_wait_for_restart(RunForm<WebPlatform>({}));
}
