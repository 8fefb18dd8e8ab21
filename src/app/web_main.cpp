// The page's program: the gesture screen, then the game on the web platform until the player
// quits, then the ended screen, whose button starts the game again. With ?seed=N the page runs
// the replay core's headless game instead (the test mode, see RunTestMode).
#include <emscripten.h>

#include <fstream>
#include <sstream>

#include "actors/sprite_sheet.h"
#include "app/run_form.h"
#include "platform/bitmap.h"
#include "platform/web/web_platform.h"
#include "replay/replay.h"

namespace {

// Where the page puts the test mode's input script.
constexpr const char* kTestInputFile = "/test-input.txt";
// The test mode hands the browser back about this often, so the page stays live.
constexpr double kTestYieldMs = 50;

EM_JS(int, page_test_mode, (), { return GobblerPage.test ? 1 : 0; });
EM_JS(double, page_test_seed, (), { return GobblerPage.test.seed; });
EM_JS(int, page_test_frames, (), { return GobblerPage.test.frames; });
EM_JS(int, page_test_traced, (), { return GobblerPage.test.trace ? 1 : 0; });
EM_JS(int, page_test_has_input, (), { return GobblerPage.test.input ? 1 : 0; });
EM_JS(void, page_test_cue, (const char* name, int flags), { GobblerPage.recordCue(UTF8ToString(name), flags); });
EM_JS(void, page_test_done, (const char* trace, int frames, int exitCode), {
  GobblerPage.testDone(UTF8ToString(trace), frames, exitCode);
});
EM_JS(void, page_problem, (const char* text), { GobblerPage.problem(UTF8ToString(text)); });
EM_JS(void, page_show_picture, (const std::uint32_t* pixels, int width, int height), {
  GobblerPage.present(HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height), width, height);
});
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
  page_show_picture(picture.pixels.data(), picture.width, picture.height);
}

// The replay core's run on the page's data: virtual clock, seeded generator, fixed time of day, no
// sound. Each frame is shown on the canvas; the trace and the cues asked for go to the page.
void RunTestMode() {
  replay::RunOptions options;
  options.dataDir = kWebProgramFolder;
  options.seed = static_cast<std::uint64_t>(page_test_seed());
  options.frames = page_test_frames();
  try {
    std::vector<replay::ScriptEvent> script;
    if (page_test_has_input() != 0) {
      std::ifstream input(kTestInputFile);
      script = replay::ParseInput(input, "input");
    }
    std::ostringstream trace;
    int framesRun = 0;
    double lastYield = emscripten_get_now();
    const auto show = [&](int frame, const frmGobbler& form, HeadlessPlatform& platform) {
      framesRun = frame + 1;
      for (const HeadlessPlatform::Event& event : platform.events)
        if (event.kind == HeadlessPlatform::Event::Kind::Sound)
          page_test_cue(event.text.c_str(), static_cast<int>(event.number));
      page_show_picture(form.picGame.pixels.data(), form.picGame.width, form.picGame.height);
      if (emscripten_get_now() - lastYield >= kTestYieldMs) {
        emscripten_sleep(0);
        lastYield = emscripten_get_now();
      }
    };
    const int exitCode = replay::RunFrames(options, script, page_test_traced() != 0 ? &trace : nullptr, show);
    page_test_done(trace.str().c_str(), framesRun, exitCode);
  } catch (const replay::InputError& error) {
    page_problem(error.what());
  }
}

}  // namespace

int main() {
  if (page_test_mode() != 0) {
    RunTestMode();
    return 0;
  }
  WebPlatform::ShowMenuBar();
  ShowTitleBehindGesture();
  page_wait_for_gesture();
  for (;;) page_wait_for_restart(RunForm<WebPlatform>());
}
