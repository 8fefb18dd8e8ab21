/*
 * Runs the headless platform on a virtual counter that ticks at options_.counterFrequency. Only
 * the scripting calls, Sleep and WaitForMessages move the counter, and timeGetTime derives
 * milliseconds from it. Sounds, message boxes, sleeps and End are appended to events in call
 * order. TakeSnapshot and Restore carry the counter, records, window size and position in
 * timesOfDay along with the base platform's state. The font is loaded once per process and shared
 * by every instance.
 */
#include "headless_platform.h"

#include <mutex>

namespace {

// The font is the same for every headless game of a process; load it once.
struct SharedFont {
  std::shared_ptr<const GlyphFont> font;
  std::string error;  // why there is none
};
const SharedFont& TheSharedFont() {
  // A function-local static is initialized once even with concurrent callers; a failed load keeps
  // its reason, so every instance sees the same one.
  static const SharedFont shared = [] {
    SharedFont loaded;
    loaded.font = GlyphFont::Load(GlyphFont::kPixelSize, loaded.error);
    return loaded;
  }();
  return shared;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(Options options)
    : Platform(options.seed), options_(std::move(options)), font_(TheSharedFont().font) {
  // Said once a process, by the first game that finds no font.
  static std::once_flag reported;
  // The qualified call bypasses this class's LogError, so the message is not added to
  // loggedErrors_.
  if (!font_) std::call_once(reported, [this] { Platform::LogError(TheSharedFont().error + "; text is not drawn"); });
}

void HeadlessPlatform::AdvanceMilliseconds(std::int64_t milliseconds) {
  // Multiplies before dividing so whole milliseconds convert exactly: 16 ms at 10,000,000 Hz gives
  // 160,000 ticks.
  counter_ += milliseconds * options_.counterFrequency / 1000;
}

HeadlessPlatform::Snapshot HeadlessPlatform::TakeSnapshot() const {
  return {Platform::TakeSnapshot(), counter_, timesRead_, windowWidthTwips_, windowHeightTwips_, loggedErrors_, events};
}

void HeadlessPlatform::Restore(const Snapshot& snapshot) {
  Platform::Restore(snapshot.platform);
  counter_ = snapshot.counter;
  timesRead_ = snapshot.timesRead;
  windowWidthTwips_ = snapshot.windowWidthTwips;
  windowHeightTwips_ = snapshot.windowHeightTwips;
  loggedErrors_ = snapshot.loggedErrors;
  events = snapshot.events;
}

bool HeadlessPlatform::QueryPerformanceFrequency(std::int64_t& frequency) {
  if (!options_.hasCounter) return false;
  frequency = options_.counterFrequency;
  return true;
}

std::uint32_t HeadlessPlatform::timeGetTime() {
  // For example, counter 25,000,000 at 10 MHz is 2500 ms past millisecondStart; the sum wraps
  // modulo 2^32.
  const auto elapsed = static_cast<std::uint64_t>(counter_ * 1000 / options_.counterFrequency);
  return static_cast<std::uint32_t>(options_.millisecondStart + elapsed);
}

void HeadlessPlatform::Sleep(std::uint32_t milliseconds) {
  events.push_back({Event::Kind::Sleep, "", "", milliseconds});
  // Runs before the clock moves, so whatever it queues happens at the pre-sleep time.
  if (duringSleep) duringSleep(milliseconds);
  AdvanceMilliseconds(milliseconds);
}

void HeadlessPlatform::WaitForMessages(std::int64_t ticks, std::int64_t ticksPerSecond) {
  // Every wait runs to its end: scripted input is already queued. Round up to whole counts.
  if (ticks <= 0) ticks = 1;
  counter_ += static_cast<std::int64_t>(ConvertTicks(static_cast<std::uint64_t>(ticks),
                                                     static_cast<std::uint64_t>(ticksPerSecond),
                                                     static_cast<std::uint64_t>(options_.counterFrequency)));
}

void HeadlessPlatform::sndPlaySoundA(const std::string& name, std::uint32_t flags) {
  std::string literal = name;
  // Strips the program folder prefix, so recorded names do not depend on where the folder lies.
  if (literal.rfind(options_.programFolder, 0) == 0) literal.erase(0, options_.programFolder.size());
  events.push_back({Event::Kind::Sound, literal, "", flags});
}

void HeadlessPlatform::MsgBox(const std::string& text, const std::string& title) {
  events.push_back({Event::Kind::MessageBox, text, title, 0});
  if (duringBox) duringBox(text, title);
}

void HeadlessPlatform::SetWindowSize(std::int32_t widthTwips, std::int32_t heightTwips) {
  windowWidthTwips_ = widthTwips;
  windowHeightTwips_ = heightTwips;
}

double HeadlessPlatform::ClockTimeOfDay() const {
  // Each call uses up the next recorded time; timesRead_ is mutable because this method is const.
  return timesRead_ < options_.timesOfDay.size() ? options_.timesOfDay[timesRead_++] : options_.timeOfDay;
}

void HeadlessPlatform::LogError(const std::string& text) {
  loggedErrors_.push_back(text);
  Platform::LogError(text);
}

void HeadlessPlatform::End(int exitCode) {
  events.push_back({Event::Kind::End, "", "", exitCode});
  Platform::End(exitCode);
}
