/*
 * Drives the game loop on a headless platform whose clock moves only when told, and checks the
 * clock reading at which each frame begins. TimingPlatform records a reading at each frame's
 * message step, adds that frame's work and each wait to the clock, and clears gGameRunning once
 * enough frames have started. RunLoop connects one case to the platform and returns what was
 * recorded. The cases pin down the loop's rule: the first frame runs at once, and each later frame
 * runs at the first reading strictly more than one period past the previous frame's start.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

constexpr std::int64_t kFrequency = 10'000'000;   // counts per second
// The expected starts fall at kPeriod + 1 and not at kPeriod, because a frame starts only once the
// reading is strictly past due.
constexpr std::int64_t kPeriod = kFrequency / 5;  // 200 ms

// A headless platform that marks the start of each frame (its message step) with the clock
// reading that started it, can make frames take time, and stops the loop after some frames.
class TimingPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;

  std::optional<Message> NextMessage() override {
    // The reading comes from the clock the case uses, so millisecond-only runs record timeGetTime
    // values.
    const std::int64_t reading = usesCounter ? Counter() : timeGetTime();
    frameStarts.push_back(reading);
    const std::size_t frame = frameStarts.size() - 1;
    if (frame < frameWork.size()) AdvanceCounter(frameWork[frame]);
    // Clearing the flag here lets the loop finish this frame and stop, so the loop records exactly
    // framesToRun starts.
    if (frameStarts.size() == framesToRun) form->globals.gGameRunning = False;
    return std::nullopt;
  }
  void WaitForMessages(std::int64_t ticks, std::int64_t ticksPerSecond) override {
    ++waits;
    // A fixed step makes each poll move the clock by a known amount, so the waits can be counted;
    // otherwise the base platform's wait is used.
    if (fixedWaitStep > 0)
      AdvanceCounter(fixedWaitStep);
    else
      HeadlessPlatform::WaitForMessages(ticks, ticksPerSecond);
  }

  frmGobbler* form = nullptr;
  bool usesCounter = true;
  std::size_t framesToRun = 5;
  std::vector<std::int64_t> frameWork;  // counts each frame's work takes, by frame
  std::int64_t fixedWaitStep = 0;       // when set, every wait moves the clock by this much
  std::vector<std::int64_t> frameStarts;
  int waits = 0;
};

struct TimingCase {
  const char* name;
  HeadlessPlatform::Options options;
  std::int64_t counterStart;
  std::vector<std::int64_t> frameWork;
  std::int64_t fixedWaitStep;
  std::vector<std::int64_t> expectedStarts;
};

std::vector<std::int64_t> RunLoop(const TimingCase& c) {
  TempProgramFolder folder;
  HeadlessPlatform::Options options = c.options;
  options.programFolder = folder.Path().string();
  TimingPlatform platform(options);
  frmGobbler form(platform);
  platform.form = &form;
  platform.usesCounter = options.hasCounter;
  platform.framesToRun = c.expectedStarts.size();
  platform.frameWork = c.frameWork;
  platform.fixedWaitStep = c.fixedWaitStep;
  // The counter is moved to the case's start before the loop runs, so the first recorded reading
  // equals counterStart.
  platform.AdvanceCounter(c.counterStart);
  form.globals.gGameRunning = True;
  form.Game_Loop();
  return platform.frameStarts;
}

HeadlessPlatform::Options WithCounter() { return {}; }
HeadlessPlatform::Options MillisecondsOnly(std::uint32_t start) {
  HeadlessPlatform::Options options;
  options.hasCounter = false;
  options.millisecondStart = start;
  return options;
}

TEST(FrameTiming, FramesStartAsTheClockRules) {
  const std::int64_t ms = kFrequency / 1000;
  // Trace of the second case: each wait adds kPeriod/4. After the start at 0, the polls read 1/4,
  // 2/4, 3/4 and 4/4 of a period, and 4/4 is not past due. The frame starts at 5/4, and due then
  // counts from there. In the fourth case the frame that takes 3000 ms ends long past due, so the
  // next frame starts at once with no extra frames. In the wrap case each gap is 201 ms, which is
  // 0xC9, and 0xFFFFFFC9 + 0xC9 overflows to 0x92.
  const TimingCase cases[] = {
      {"the first frame runs at once, whatever the clock reads", WithCounter(), 123'456'789, {}, 0,
       {123'456'789, 123'456'789 + kPeriod + 1}},
      {"a frame starts only at a reading strictly past due", WithCounter(), 0, {}, kPeriod / 4,
       {0, 5 * kPeriod / 4, 10 * kPeriod / 4, 15 * kPeriod / 4}},
      {"due counts from the frame's start, not its end", WithCounter(), 0, {50 * ms, 50 * ms, 50 * ms}, 0,
       {0, kPeriod + 1, 2 * (kPeriod + 1)}},
      {"no catching up after a frame that took seconds", WithCounter(), 0, {0, 3000 * ms, 0, 0}, 0,
       {0, kPeriod + 1, kPeriod + 1 + 3000 * ms, kPeriod + 1 + 3000 * ms + kPeriod + 1}},
      {"the millisecond clock runs frames 200 ms apart", MillisecondsOnly(5'000), 0, {}, 0,
       {5'000, 5'201, 5'402, 5'603}},
      {"the millisecond clock keeps its rhythm across its wrap", MillisecondsOnly(0xFFFF'FF00u), 0, {}, 0,
       {0xFFFF'FF00u, 0xFFFF'FFC9u, 0x0000'0092u, 0x0000'015Bu, 0x0000'0224u}},
  };
  // A fresh folder, platform and form for each case, so no clock state carries over between cases.
  for (const TimingCase& c : cases) EXPECT_EQ(RunLoop(c), c.expectedStarts) << c.name;
}

TEST(FrameTiming, WaitsGiveTheProcessorAwayAndServeNoMessages) {
  TempProgramFolder folder;
  HeadlessPlatform::Options options;
  options.programFolder = folder.Path().string();
  TimingPlatform platform(options);
  frmGobbler form(platform);
  platform.form = &form;
  platform.framesToRun = 3;
  platform.fixedWaitStep = kPeriod / 100;
  form.globals.gGameRunning = True;
  form.Game_Loop();
  EXPECT_EQ(platform.frameStarts.size(), 3u) << "messages are served once per frame, never while waiting";
  // Each gap needs 101 steps of kPeriod/100 to pass kPeriod strictly. Three frames have two gaps,
  // and the last frame ends the loop before any wait.
  EXPECT_EQ(platform.waits, 2 * 101) << "every poll before due waits instead of spinning";
}

TEST(FrameTiming, TheLoopEndsWhenTheGameStopsRunning) {
  HeadlessGame game;
  game.form->globals.gGameRunning = False;
  game.form->Game_Loop();
  // With gGameRunning already False, the loop runs no frame, so the platform records no events.
  EXPECT_TRUE(game.platform->events.empty());
}

}  // namespace
