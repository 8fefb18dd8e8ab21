// The game loop in a real window: how much processor it takes, how close to due each frame
// starts, how soon the first title frame is on screen and how much memory the game holds.
// Runs the real form (Form_Activate, then Game_Loop) on the SDL platform: the first frame shows
// the title, the second starts a game, the third pauses it, and the paused game, which composes
// and shows its whole picture every frame, is timed for 10 seconds. bench/run.sh runs it under Xvfb.
//
//   game_loop_bench          the game as it is
//   game_loop_bench --spin   the same loop spinning on the clock between frames, as a naive
//                            loop would, for comparison
//   game_loop_bench --full-screen   the game as it is, switched to full screen on its first
//                            frame, so the paused game fills the display at a whole multiple
//
// Prints one JSON object. The launch time (for start-up) is read from GOBBLER_BENCH_LAUNCH_NS,
// nanoseconds of the real-time clock taken just before the program was started; without it,
// start-up is counted from the start of main.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "shell/frmGobbler.h"

namespace {

constexpr double kRunSeconds = 10.0;
constexpr std::int64_t kFramesPerSecond = 5;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double PeakMemoryMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux counts it in kilobytes
}

std::int64_t RealTimeNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The SDL platform with the program folder of the build and a stopwatch on the frames. A
// frame starts with the first NextMessage after a counter reading past due (the game's frames
// are due a period after the reading that started the frame before).
class TimedPlatform : public SdlPlatform {
 public:
  TimedPlatform(bool spin, bool fullScreen, std::int64_t launchNs)
      : spin_(spin), fullScreen_(fullScreen), launchNs_(launchNs) {
    std::int64_t frequency = 0;
    SdlPlatform::QueryPerformanceFrequency(frequency);
    frequency_ = frequency;
    period_ = (frequency * 2 + kFramesPerSecond) / (2 * kFramesPerSecond);  // as the game rounds it
  }

  std::string AppPath() const override { return GOBBLER_PROGRAM_DIR; }

  std::int64_t QueryPerformanceCounter() override {
    lastReading_ = SdlPlatform::QueryPerformanceCounter();
    return lastReading_;
  }

  // A naive loop reads the clock again at once; the game's gives the processor away.
  void WaitForMessages(std::int64_t ticks, std::int64_t ticksPerSecond) override {
    if (!spin_) SdlPlatform::WaitForMessages(ticks, ticksPerSecond);
  }

  // The first picture shown once the loop has started is the first title frame.
  void Paint() override {
    SdlPlatform::Paint();
    if (frame_ >= 1 && firstFrameMs_ < 0.0) firstFrameMs_ = static_cast<double>(RealTimeNs() - launchNs_) / 1e6;
  }

  std::optional<Message> NextMessage() override {
    // Start-up may serve messages before the loop reads the counter.
    if (lastReading_ == 0) return SdlPlatform::NextMessage();
    if (frame_ == 0 || lastReading_ > frameReading_ + period_) StartFrame();
    // The second frame starts a game, the third pauses it, as a player would from the menu;
    // one pass of play in between puts the actors' pictures on.
    if (frame_ == 2 && injected_ == 0) return ++injected_, Message::Menu(MenuItem::mnuEasy);
    if (frame_ == 3 && injected_ == 1) return ++injected_, Message::Menu(MenuItem::mnuPause);
    return SdlPlatform::NextMessage();
  }

  nlohmann::json Report() const {
    nlohmann::json report = {{"mode", spin_ ? "spinning" : "game"},
                             {"full_screen", FullScreen()},
                             {"game_area_shown", {shown_.w, shown_.h}},
                             {"run_seconds", runSeconds_},
                             {"frames_timed", latenessMs_.size()},
                             {"first_title_frame_ms", firstFrameMs_},
                             {"peak_memory_mb", PeakMemoryMegabytes()}};
    if (latenessMs_.empty() || runSeconds_ <= 0.0) return report;
    std::vector<double> sorted = latenessMs_;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double fraction) {
      const auto index = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size()))) - 1;
      return sorted[std::min(index, sorted.size() - 1)];
    };
    report["cpu_percent"] = 100.0 * cpuSeconds_ / runSeconds_;
    report["late_median_ms"] = at(0.5);
    report["late_p99_ms"] = at(0.99);
    report["late_max_ms"] = sorted.back();
    return report;
  }

 private:
  // Called at the first message of a frame, whose start is the latest counter reading.
  void StartFrame() {
    const std::int64_t start = lastReading_;
    ++frame_;
    if (frame_ == 1 && fullScreen_) ToggleFullScreen();
    shown_ = GameAreaPlace();
    if (frame_ == kFirstTimedFrame) {
      timedFrom_ = start;
      startCpu_ = CpuSeconds();
    } else if (frame_ > kFirstTimedFrame) {
      latenessMs_.push_back(static_cast<double>(start - (frameReading_ + period_)) * 1000.0 /
                            static_cast<double>(frequency_));
      if (static_cast<double>(start - timedFrom_) >= kRunSeconds * static_cast<double>(frequency_)) {
        runSeconds_ = static_cast<double>(start - timedFrom_) / static_cast<double>(frequency_);
        cpuSeconds_ = CpuSeconds() - startCpu_;
        End(0);
      }
    }
    frameReading_ = start;
  }

  static constexpr int kFirstTimedFrame = 4;  // the first frame of the paused game
  bool spin_;
  bool fullScreen_;
  std::int64_t launchNs_;
  std::int64_t frequency_ = 1;
  std::int64_t period_ = 1;
  std::int64_t lastReading_ = 0;
  std::int64_t frameReading_ = 0;
  std::int64_t timedFrom_ = 0;
  int frame_ = 0;
  int injected_ = 0;
  SDL_Rect shown_{};  // where the game area was shown at the latest frame
  double firstFrameMs_ = -1.0;
  double startCpu_ = 0.0;
  double cpuSeconds_ = 0.0;
  double runSeconds_ = 0.0;
  std::vector<double> latenessMs_;
};

}  // namespace

int main(int argc, char** argv) {
  std::int64_t launchNs = RealTimeNs();
  if (const char* launch = std::getenv("GOBBLER_BENCH_LAUNCH_NS")) launchNs = std::strtoll(launch, nullptr, 10);
  bool spin = false;
  bool fullScreen = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--spin") == 0) {
      spin = true;
    } else if (std::strcmp(argv[i], "--full-screen") == 0) {
      fullScreen = true;
    } else {
      std::cerr << "usage: game_loop_bench [--spin] [--full-screen]\n";
      return 2;
    }
  }
  try {
    TimedPlatform platform(spin, fullScreen, launchNs);
    try {
      frmGobbler form(platform);
      form.Form_Activate();
    } catch (const ProgramEnded& ended) {
      if (ended.exitCode != 0) return ended.exitCode;
    }
    std::cout << platform.Report().dump() << "\n";
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;  // no window could be opened
  }
  return 0;
}
