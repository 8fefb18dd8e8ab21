// The page's program: the gesture screen, then the replay of the link that opened the page if
// any, then the game on the web platform until the player quits, then the ended screen, whose
// button starts the game again; "Watch the last game" shows its replay between runs
// (web_replays.h), and the maze editor's Play ends the run for one on its maze (web_editor.h).
// With ?test=1 the page runs the test mode instead (web_test_mode.h). The platform is
// src/platform/web/; the page's side of these calls is GobblerPage (src/platform/web/site/page.js).
#include <emscripten.h>

#include "actors/sprite_sheet.h"
#include "app/run_form.h"
#include "app/web_editor.h"
#include "app/web_replays.h"
#include "app/web_test_mode.h"
#include "platform/bitmap.h"
#include "platform/items.h"
#include "platform/web/web_platform.h"

namespace {

// Writes what the page fetched into the program folder; false when the page could not fetch
// what the game needs first (it says so).
EM_ASYNC_JS(int, page_load_data, (const char* folder), { return await GobblerPage.loadData(UTF8ToString(folder)) ? 1 : 0; });
EM_ASYNC_JS(void, page_wait_for_gesture, (), { await GobblerPage.waitForGesture(); });
// After a run: 1 when the player chose to watch the last game, 0 to play again.
EM_ASYNC_JS(int, page_wait_for_restart, (int exitCode), { return await GobblerPage.waitForRestart(exitCode); });
// The browser tests' record of the live game, when they ask for one (window.gobblerLiveTrace):
// the trace line of every frame as gobbler-sim writes it, without the platform's events (the
// page's platform keeps none).
EM_JS(int, page_live_trace_wanted, (), { return GobblerPage.liveTraceWanted() ? 1 : 0; });
EM_JS(void, page_live_trace_line, (const char* line), { GobblerPage.liveTraceLine(UTF8ToString(line)); });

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
  WebPlatform::EndRun(WebPlatform::kEndedForAnotherRun);
  return 1;
}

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
  WatchPageLink();
  const frmGobbler* form = nullptr;
  int frame = 0;
  replay::TraceWriter trace;
  const bool liveTrace = page_live_trace_wanted() != 0;
  for (;;) {
    RunOptions options;
    if (pageMaze) options.heldLevel = HeldLevel{kPageMazeName, *pageMaze};
    WebPlatform::Options platformOptions;
    platformOptions.firstCommand = std::exchange(nextRunCommand, std::nullopt);
    if (liveTrace) {
      options.formMade = [&](const frmGobbler& made) {
        form = &made;
        frame = 0;
      };
      platformOptions.frameShown = [&] { page_live_trace_line(trace.Line(frame++, *form, {}).c_str()); };
    }
    // Each run of the game is recorded, in memory only.
    const int exitCode = RunForm<WebPlatform>(options, PageSession(), platformOptions);
    if (exitCode == WebPlatform::kEndedForAnotherRun) continue;  // a maze to play at once
    if (page_wait_for_restart(exitCode) == 1 && PageSession())
      WatchOnPage(PageSession()->Text(), "the last game", true);
  }
}
