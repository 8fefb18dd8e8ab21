// The game loop in a real window: how much processor it takes and how close to due each frame
// starts. Runs the real form (Form_Activate, then Game_Loop on the title) for 10 seconds on the
// SDL platform; bench/game_loop.sh runs it under Xvfb.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "shell/frmGobbler.h"

namespace {

constexpr double kRunSeconds = 10.0;
constexpr double kCpuAimPercent = 1.0;    // of one core
constexpr double kLatenessAimMs = 2.0;    // 99th percentile of frame start minus due
constexpr std::int64_t kFramesPerSecond = 5;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The SDL platform with the program folder of the build and a stopwatch on the frames. A
// frame starts with the first NextMessage after the counter reading that was past due.
class TimedPlatform : public SdlPlatform {
 public:
  TimedPlatform() {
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

  std::optional<Message> NextMessage() override {
    // Start-up may serve messages before the loop reads the counter: the stopwatch waits for it.
    if (lastReading_ == 0) return SdlPlatform::NextMessage();
    if (!started_) {
      started_ = true;
      startReading_ = frameReading_ = lastReading_;
      startCpu_ = CpuSeconds();
    } else if (lastReading_ > frameReading_ + period_) {
      latenessMs_.push_back(static_cast<double>(lastReading_ - (frameReading_ + period_)) * 1000.0 /
                            static_cast<double>(frequency_));
      frameReading_ = lastReading_;
    }
    const std::int64_t now = SdlPlatform::QueryPerformanceCounter();
    if (static_cast<double>(now - startReading_) >= kRunSeconds * static_cast<double>(frequency_)) {
      runSeconds_ = static_cast<double>(now - startReading_) / static_cast<double>(frequency_);
      cpuSeconds_ = CpuSeconds() - startCpu_;
      End(0);
    }
    return SdlPlatform::NextMessage();
  }

  void Report() const {
    if (latenessMs_.empty() || runSeconds_ <= 0.0) {
      std::printf("game loop: no frames were timed\n");
      return;
    }
    std::vector<double> sorted = latenessMs_;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double fraction) {
      const auto index = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size()))) - 1;
      return sorted[std::min(index, sorted.size() - 1)];
    };
    const double cpuPercent = 100.0 * cpuSeconds_ / runSeconds_;
    const double p99 = at(0.99);
    std::printf("game loop on the title, %.1f s in a real window, %zu frames timed\n", runSeconds_,
                sorted.size());
    std::printf("  processor: %.2f %% of one core (aim: under %.0f %%): %s\n", cpuPercent, kCpuAimPercent,
                cpuPercent < kCpuAimPercent ? "met" : "NOT met");
    std::printf("  frame start after due: median %.3f ms, 99th percentile %.3f ms, maximum %.3f ms, minimum %.3f ms\n",
                at(0.5), p99, sorted.back(), sorted.front());
    std::printf("  (aim: 99th percentile within %.0f ms): %s\n", kLatenessAimMs, p99 <= kLatenessAimMs ? "met" : "NOT met");
  }

 private:
  std::int64_t frequency_ = 1;
  std::int64_t period_ = 1;
  std::int64_t lastReading_ = 0;
  std::int64_t frameReading_ = 0;
  std::int64_t startReading_ = 0;
  bool started_ = false;
  double startCpu_ = 0.0;
  double cpuSeconds_ = 0.0;
  double runSeconds_ = 0.0;
  std::vector<double> latenessMs_;
};

}  // namespace

int main() {
  try {
    TimedPlatform platform;
    try {
      frmGobbler form(platform);
      form.Form_Activate();
    } catch (const ProgramEnded& ended) {
      if (ended.exitCode != 0) return ended.exitCode;
    }
    platform.Report();
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;  // no window could be opened
  }
  return 0;
}
