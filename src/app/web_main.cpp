// The page's program: the gesture screen, then the game on the web platform until the player
// quits, then the ended screen, whose button starts the game again. With ?test=1 the page runs
// the test mode instead (web_test_mode.h). The platform is src/platform/web/; the page's side
// of these calls is GobblerPage (src/platform/web/site/page.js).
#include <emscripten.h>

#include "actors/sprite_sheet.h"
#include "app/run_form.h"
#include "app/web_editor.h"
#include "app/web_test_mode.h"
#include "platform/bitmap.h"
#include "platform/items.h"
#include "platform/web/web_platform.h"

namespace {

// Writes what the page fetched into the program folder; false when the page could not fetch
// what the game needs first (it says so).
EM_ASYNC_JS(int, page_load_data, (const char* folder), { return await GobblerPage.loadData(UTF8ToString(folder)) ? 1 : 0; });
EM_ASYNC_JS(void, page_wait_for_gesture, (), { await GobblerPage.waitForGesture(); });
EM_ASYNC_JS(void, page_wait_for_restart, (int exitCode), { await GobblerPage.waitForRestart(exitCode); });
EM_JS(void, page_session_replay, (const char* text), { GobblerPage.sessionReplay(UTF8ToString(text)); });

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

// Each run of the game, kept in memory only.
std::optional<replay::Recorder> session;
// The maze the page last asked to play, and the new game the next run starts with.
std::optional<std::string> pageMaze;
std::optional<MenuItem> nextRunCommand;

}  // namespace

extern "C" {

// Plays the level in the editor's file at once, on the difficulty checked in the menu: the run
// that goes on ends, and a new one starts a game on that maze. 0 when the file cannot be read
// (the editor checked it just before, so only a page that lost it gets here).
EMSCRIPTEN_KEEPALIVE int gobbler_play_maze() {
  std::string problem;
  std::optional<ItemReader> file = ItemReader::Open(kEditorLevelFile, kLevelFileMaxBytes, problem);
  if (!file) return 0;
  pageMaze = file->Text();
  MenuItem newGame = MenuItem::mnuEasy;
  if (const WebPlatform* running = WebPlatform::Active())
    for (MenuItem difficulty : {MenuItem::mnuEasy, MenuItem::mnuNormal, MenuItem::mnuHard})
      if (running->MenuChecked(difficulty)) newGame = difficulty;
  nextRunCommand = newGame;
  WebPlatform::EndRun();
  return 1;
}

// The replay of the session so far, for the browser tests.
EMSCRIPTEN_KEEPALIVE void gobbler_session_replay() { page_session_replay(session ? session->Text().c_str() : ""); }

}  // extern "C"

int main() {
  if (page_load_data(kWebProgramFolder) == 0) return 0;
  if (TestModeAsked()) {
    RunTestMode();
    return 0;
  }
  WebPlatform::BuildWindow();
  ShowTitleBehindGesture();
  page_wait_for_gesture();
  for (;;) {
    RunOptions options;
    options.levelText = pageMaze;
    WebPlatform::Options platform;
    platform.firstCommand = std::exchange(nextRunCommand, std::nullopt);
    const int exitCode = RunForm<WebPlatform>(options, session, platform);
    if (exitCode != WebPlatform::kEndedForAnotherRun) page_wait_for_restart(exitCode);
  }
}
