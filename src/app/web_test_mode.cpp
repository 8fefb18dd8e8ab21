// The page's test mode (web_test_mode.h): its options read from the page's address and judged,
// the input script fetched and read, and the game run headless as gobbler-sim runs it, or
// through the browser's own platform (src/platform/web/). The page's side is
// src/platform/web/site/test_hooks.js; what a path inside the site is and how a refused value
// is shown are the page's rules (site_rules.js), asked for here.
#include "app/web_test_mode.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "level/maze_types.h"
#include "platform/regular_file.h"
#include "platform/web/web_platform.h"
#include "replay/replay.h"

namespace {

constexpr int kMaxTestFrames = 1'000'000;
constexpr std::size_t kMaxTraceBytes = 64u << 20;
// Every trace line holds the foods, a character for each cell of the maze: no line is shorter.
constexpr std::size_t kShortestTraceLine = std::size_t{kMazeRows} * kMazeColumns;
// A longer value of the page's address is refused unread.
constexpr std::size_t kLongestValueBytes = 160;
// Where the input script is put for reading.
constexpr const char* kInputFile = "/test/input.txt";
// The longest input script: a line for every one of a million frames fits.
constexpr std::size_t kMaxInputBytes = 32u << 20;
// The test mode hands the browser back about this often, so the page stays live.
constexpr double kYieldMs = 50;
// The time of day of a test run, as gobbler-sim's.
constexpr double kTestTimeOfDay = HeadlessPlatform::kFixedTimeOfDay;

// A value of the page's address, cut to `size` - 1 bytes: its whole length in bytes, or -1 when
// the address has none.
EM_JS(int, page_param, (const char* name, char* buffer, int size), {
  const value = GobblerPage.param(UTF8ToString(name));
  if (value === null) return -1;
  stringToUTF8(value, buffer, size);
  return lengthBytesUTF8(value);
});
// The value of the page's address as the page's messages show it, in at most `size` - 1 bytes.
EM_JS(void, page_shown_param, (const char* name, char* buffer, int size), {
  stringToUTF8(GobblerPage.shownParam(UTF8ToString(name)), buffer, size);
});
EM_JS(int, page_inside_the_site, (const char* path), { return GobblerPage.insideTheSite(UTF8ToString(path)) ? 1 : 0; });
// Fetches a file of the site of at most maxBytes into the file system; an empty text, or what
// went wrong.
EM_ASYNC_JS(int, page_fetch_to_file, (const char* url, const char* path, double maxBytes, char* error, int size), {
  const problem = await GobblerPage.fetchToFile(UTF8ToString(url), UTF8ToString(path), maxBytes);
  stringToUTF8(problem, error, size);
  return problem.length === 0 ? 1 : 0;
});
EM_JS(void, page_test_started, (), { GobblerPage.testStarted(); });
EM_JS(void, page_test_cue, (const char* name, int flags), { GobblerPage.recordCue(UTF8ToString(name), flags); });
EM_JS(void, page_test_done, (const char* trace, int frames, int exitCode), {
  GobblerPage.testDone(UTF8ToString(trace), frames, exitCode);
});
EM_JS(void, page_problem, (const char* text), { GobblerPage.problem(UTF8ToString(text)); });
// Before each frame of a run through the page: the browser tests may hold it there to act as a
// player would.
EM_ASYNC_JS(void, page_test_before_frame, (int frame), { await GobblerPage.beforeTestFrame(frame); });

// A refused option; the message is shown on the page.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PageValue {
  std::string text;  // at most kLongestValueBytes of it
  bool cut = false;  // the value was longer
};

std::optional<PageValue> Param(const char* name) {
  char buffer[kLongestValueBytes + 1];
  const int length = page_param(name, buffer, static_cast<int>(sizeof buffer));
  if (length < 0) return std::nullopt;
  return PageValue{buffer, static_cast<std::size_t>(length) >= sizeof buffer};
}

// The value of the page's address as a message shows it: quoted, cut when long.
std::string Shown(const char* name) {
  char buffer[256];
  page_shown_param(name, buffer, static_cast<int>(sizeof buffer));
  return buffer;
}

std::uint64_t Number(const char* name, std::uint64_t fallback, std::uint64_t max) {
  const std::optional<PageValue> value = Param(name);
  if (!value) return fallback;
  const std::optional<std::uint64_t> number =
      value->cut ? std::nullopt : replay::ParseWholeNumber(value->text, max);
  if (!number)
    throw Refusal(std::string(name) + ": expected a whole number from 0 to " + std::to_string(max) + ", found " +
                  Shown(name));
  return *number;
}

bool Flag(const char* name) {
  const std::optional<PageValue> value = Param(name);
  if (!value) return false;
  if (value->text != "1" || value->cut) throw Refusal(std::string(name) + ": expected 1, found " + Shown(name));
  return true;
}

struct TestOptions {
  std::uint64_t seed = 1;
  int frames = 100;
  std::string input;  // empty: no input script
  bool trace = false;
  bool throughPage = false;  // platform=web
};

TestOptions ReadOptions() {
  TestOptions options;
  options.seed = Number("seed", 1, std::numeric_limits<std::uint64_t>::max());
  options.frames = static_cast<int>(Number("frames", 100, kMaxTestFrames));
  options.trace = Flag("trace");
  if (const std::optional<PageValue> input = Param("input")) {
    if (input->cut || page_inside_the_site(input->text.c_str()) == 0)
      throw Refusal("input: expected a relative path inside the site, found " + Shown("input"));
    options.input = input->text;
  }
  if (const std::optional<PageValue> platform = Param("platform")) {
    if (platform->text != "web" || platform->cut)
      throw Refusal("platform: expected web, found " + Shown("platform"));
    options.throughPage = true;
  }
  return options;
}

std::vector<replay::ScriptEvent> ReadScript(const TestOptions& options) {
  if (options.input.empty()) return {};
  char error[256];
  if (page_fetch_to_file(options.input.c_str(), kInputFile, static_cast<double>(kMaxInputBytes), error,
                         static_cast<int>(sizeof error)) == 0)
    throw Refusal("The input script could not be loaded (" + std::string(error) + ").");
  const FileContents file = ReadRegularFile(kInputFile, kMaxInputBytes);
  if (file.problem != FileProblem::None) throw Refusal("The input script could not be read.");
  std::istringstream input(std::string(file.bytes.begin(), file.bytes.end()));
  try {
    return replay::ParseScript(input, "input").events;
  } catch (const replay::InputError& bad) {
    throw Refusal(bad.what());
  }
}

void RefuseLongTrace(std::size_t bytes) {
  if (bytes > kMaxTraceBytes)
    throw Refusal("The trace would pass " + std::to_string(kMaxTraceBytes >> 20) +
                  " MB: ask for fewer frames, or for no trace.");
}

// The replay core's headless game on the page's data, as gobbler-sim runs it: each frame is
// shown on the canvas; the trace and the cues asked for go to the page.
void RunHeadless(const TestOptions& options, const std::vector<replay::ScriptEvent>& script) {
  replay::RunOptions run;
  run.dataDir = kWebProgramFolder;
  run.seed = options.seed;
  run.frames = options.frames;
  std::ostringstream trace;
  int framesRun = 0;
  double lastYield = emscripten_get_now();
  const auto show = [&](int frame, const frmGobbler& form, HeadlessPlatform& platform) {
    framesRun = frame + 1;
    RefuseLongTrace(static_cast<std::size_t>(trace.tellp()));
    for (const HeadlessPlatform::Event& event : platform.events)
      if (event.kind == HeadlessPlatform::Event::Kind::Sound)
        page_test_cue(event.text.c_str(), static_cast<int>(event.number));
    WebPlatform::Present(form.picGame);
    if (emscripten_get_now() - lastYield >= kYieldMs) {
      emscripten_sleep(0);
      lastYield = emscripten_get_now();
    }
  };
  const int exitCode = replay::RunFrames(run, script, options.trace ? &trace : nullptr, show);
  page_test_done(trace.str().c_str(), framesRun, exitCode);
}

// The same game through the browser's own platform: its input policy and queue, its waits and
// its canvas. The script's lines arrive as the page's input does, before their frame; the
// trace has the state alone (the platform records no events).
void RunThroughPage(const TestOptions& options, const std::vector<replay::ScriptEvent>& script) {
  WebPlatform::Options platformOptions;
  platformOptions.seed = options.seed;
  platformOptions.timeOfDay = kTestTimeOfDay;
  WebPlatform platform(platformOptions);
  frmGobbler form(platform);
  replay::EventFeed feed(script);
  std::string trace;
  replay::TraceWriter writer;
  int frame = 0;
  int exitCode = 0;
  try {
    for (const replay::ScriptEvent& event : feed.Serve(replay::kStartUpFrame)) platform.Play(event.message);
    form.Start_Up();
    for (; frame < options.frames; ++frame) {
      page_test_before_frame(frame);
      for (const replay::ScriptEvent& event : feed.Serve(frame)) platform.Play(event.message);
      form.Game_Frame();
      platform.WaitForMessages(0, 1);  // paints, as the wait between frames does
      if (options.trace) {
        trace += writer.Line(frame, form, {});
        trace += '\n';
        RefuseLongTrace(trace.size());
      }
    }
  } catch (const ProgramEnded& ended) {
    exitCode = ended.exitCode;
    // As gobbler-sim's: the frame in which the game ended (start-up's, frame 0) has its line.
    if (options.trace) trace += writer.Line(frame, form, {}) + '\n';
  }
  page_test_done(trace.c_str(), frame, exitCode);
}

}  // namespace

bool TestModeAsked() { return Param("test").has_value(); }

void RunTestMode() {
  try {
    if (!Flag("test")) return;
    const TestOptions options = ReadOptions();
    // A run sure to pass the trace's bound is refused at once rather than after seconds of play;
    // one that may fit is refused, if it must be, as its trace passes the bound.
    if (options.trace) RefuseLongTrace(static_cast<std::size_t>(options.frames) * kShortestTraceLine);
    page_test_started();
    const std::vector<replay::ScriptEvent> script = ReadScript(options);
    if (options.throughPage)
      RunThroughPage(options, script);
    else
      RunHeadless(options, script);
  } catch (const Refusal& refusal) {
    page_problem(refusal.what());
  }
}
