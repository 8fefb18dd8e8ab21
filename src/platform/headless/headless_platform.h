// The platform of the tests and the simulator: no window and no real time. The clock is
// virtual and moves only when the game waits or pauses or a test advances it; input is
// scripted; sounds, message boxes, pauses and the end of the program are recorded in order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/platform.h"

class HeadlessPlatform : public Platform {
 public:
  // The time of day of a game that is not given one: noon, as every test and gobbler-sim play.
  static constexpr double kFixedTimeOfDay = 12 * 3600.0;

  struct Options {
    std::string programFolder;           // where gb.bmp, leveldata/ and sounds/ lie
    std::uint64_t seed = 1;              // the random generator's seed
    double timeOfDay = kFixedTimeOfDay;  // seconds since midnight, fixed
    // The clock of a recorded game: the time of day of each frame that reads it, in order; the
    // fixed time once they run out.
    std::vector<double> timesOfDay;
    bool hasCounter = true;  // false: only the millisecond clock
    std::int64_t counterFrequency = 10'000'000;
    std::uint32_t millisecondStart = 0;  // timeGetTime at counter 0
    int twipsPerPixel = 15;
  };

  // What the game asked of the platform, in order.
  struct Event {
    enum class Kind { Sound, MessageBox, Sleep, End };
    Kind kind;
    std::string text;         // Sound: the name after the program folder ("" for the stop call); MessageBox: its text
    std::string title;        // MessageBox: its title
    std::int64_t number = 0;  // Sound: flags; Sleep: milliseconds; End: exit code
  };

  explicit HeadlessPlatform(Options options);

  // --- Scripting ---
  void AdvanceCounter(std::int64_t ticks) { counter_ += ticks; }
  void AdvanceMilliseconds(std::int64_t milliseconds);
  std::int64_t Counter() const { return counter_; }
  void PushMessage(const Message& message) { Queue(message); }
  void PushKey(int code) { PushMessage(Message::Key(code)); }
  void PushMenu(MenuItem item) { PushMessage(Message::Menu(item)); }
  void PushClose() { PushMessage(Message::CloseRequest()); }
  using Platform::QueuedMessages;
  // Runs during every pause, before the clock moves on: what the player does meanwhile.
  std::function<void(std::uint32_t milliseconds)> duringSleep;
  // Runs while a message box is open, with its text and title.
  std::function<void(const std::string& text, const std::string& title)> duringBox;

  // --- Snapshots ---
  // The platform's part of a game in progress, with the clocks and the records of this one.
  struct Snapshot {
    Platform::Snapshot platform;
    std::int64_t counter;
    std::size_t timesRead;
    std::int32_t windowWidthTwips;
    std::int32_t windowHeightTwips;
    std::vector<std::string> loggedErrors;
    std::vector<Event> events;
  };
  Snapshot TakeSnapshot() const;
  // Takes up the game of a snapshot of this platform, or of one made with the same options.
  void Restore(const Snapshot& snapshot);

  // --- Records ---
  std::vector<Event> events;
  std::int32_t WindowWidthTwips() const { return windowWidthTwips_; }
  std::int32_t WindowHeightTwips() const { return windowHeightTwips_; }
  const std::vector<std::string>& LoggedErrors() const { return loggedErrors_; }

  // --- Platform ---
  bool QueryPerformanceFrequency(std::int64_t& frequency) override;
  std::int64_t QueryPerformanceCounter() override { return counter_; }
  std::uint32_t timeGetTime() override;
  void Sleep(std::uint32_t milliseconds) override;
  void WaitForMessages(std::int64_t ticks, std::int64_t ticksPerSecond) override;
  void sndPlaySoundA(const std::string& name, std::uint32_t flags) override;
  void MsgBox(const std::string& text, const std::string& title) override;
  int TwipsPerPixelX() const override { return options_.twipsPerPixel; }
  int TwipsPerPixelY() const override { return options_.twipsPerPixel; }
  void SetWindowSize(std::int32_t widthTwips, std::int32_t heightTwips) override;
  std::string AppPath() const override { return options_.programFolder; }
  double ClockTimeOfDay() const override;
  const GlyphFont* BackBufferFont() const override { return font_.get(); }
  void LogError(const std::string& text) override;
  [[noreturn]] void End(int exitCode) override;

 private:
  Options options_;
  std::int64_t counter_ = 0;
  std::int32_t windowWidthTwips_ = 0;
  std::int32_t windowHeightTwips_ = 0;
  std::vector<std::string> loggedErrors_;
  std::shared_ptr<const GlyphFont> font_;
  mutable std::size_t timesRead_ = 0;  // of options_.timesOfDay
};
