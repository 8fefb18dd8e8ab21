#include "headless_platform.h"

#include <iostream>

namespace {

// The font is the same for every headless game of a process; load it once.
std::shared_ptr<const GlyphFont> SharedFont() {
  static const std::shared_ptr<const GlyphFont> font = [] {
    std::string error;
    std::shared_ptr<const GlyphFont> loaded = GlyphFont::Load(GlyphFont::kPixelSize, error);
    if (!loaded) std::cerr << "gobbler: " << error << "; text is not drawn" << std::endl;
    return loaded;
  }();
  return font;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(Options options)
    : Platform(options.seed), options_(std::move(options)), font_(SharedFont()) {}

void HeadlessPlatform::AdvanceMilliseconds(std::int64_t milliseconds) {
  counter_ += milliseconds * options_.counterFrequency / 1000;
}

bool HeadlessPlatform::QueryPerformanceFrequency(std::int64_t& frequency) {
  if (!options_.hasCounter) return false;
  frequency = options_.counterFrequency;
  return true;
}

std::uint32_t HeadlessPlatform::timeGetTime() {
  const auto elapsed = static_cast<std::uint64_t>(counter_ * 1000 / options_.counterFrequency);
  return static_cast<std::uint32_t>(options_.millisecondStart + elapsed);
}

void HeadlessPlatform::Sleep(std::uint32_t milliseconds) {
  events.push_back({Event::Kind::Sleep, "", "", milliseconds});
  if (duringSleep) duringSleep(milliseconds);
  AdvanceMilliseconds(milliseconds);
}

void HeadlessPlatform::WaitForMessages(std::int64_t ticks, std::int64_t ticksPerSecond) {
  // Every wait runs to its end: scripted input is already queued. Round up to whole counts.
  if (ticks <= 0) ticks = 1;
  counter_ += (ticks * options_.counterFrequency + ticksPerSecond - 1) / ticksPerSecond;
}

void HeadlessPlatform::sndPlaySoundA(const std::string& name, std::uint32_t flags) {
  std::string literal = name;
  if (literal.rfind(options_.programFolder, 0) == 0) literal.erase(0, options_.programFolder.size());
  events.push_back({Event::Kind::Sound, literal, "", flags});
}

std::optional<Message> HeadlessPlatform::NextMessage() {
  if (queue_.empty()) return std::nullopt;
  Message message = queue_.front();
  queue_.pop_front();
  return message;
}

void HeadlessPlatform::SetMenuChecked(MenuItem item, bool checked) { checked_[static_cast<std::size_t>(item)] = checked; }

bool HeadlessPlatform::MenuChecked(MenuItem item) const { return checked_[static_cast<std::size_t>(item)]; }

void HeadlessPlatform::MsgBox(const std::string& text, const std::string& title) {
  events.push_back({Event::Kind::MessageBox, text, title, 0});
}

void HeadlessPlatform::SetGameAreaSize(int widthPixels, int heightPixels) {
  gameAreaWidth_ = widthPixels;
  gameAreaHeight_ = heightPixels;
}

void HeadlessPlatform::SetWindowSize(std::int32_t widthTwips, std::int32_t heightTwips) {
  windowWidthTwips_ = widthTwips;
  windowHeightTwips_ = heightTwips;
}

LoadedPicture HeadlessPlatform::LoadPicture(const std::string& gamePath) const {
  return LoadBmpFile(NativePath(gamePath));
}

void HeadlessPlatform::LogError(const std::string& text) {
  loggedErrors_.push_back(text);
  Platform::LogError(text);
}

void HeadlessPlatform::End(int exitCode) {
  events.push_back({Event::Kind::End, "", "", exitCode});
  Platform::End(exitCode);
}
