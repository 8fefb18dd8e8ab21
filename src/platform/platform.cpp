/*
 * Implements the part of Platform that every platform shares. Input queued by a platform is handed
 * to the game one message at a time, and each served message and each new frame is reported to the
 * session watcher. The time of day is read once per frame, and the seeded generator gives the game
 * its draws. Text files are read from disk, except that a level set in advance stands in for every
 * file of the level folder. The file also holds the screen copy that ShownGameArea keeps and the
 * conversions between clock rates.
 */
#include "platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>

void WriteErrorLine(const std::string& text) { std::cerr << "gobbler: " << text << std::endl; }

std::uint64_t MakeSeed() {
  std::random_device device;
  const auto now = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  // The first entropy draw goes into the upper bits and the second into the lower ones; the clock
  // count is mixed over both.
  return (std::uint64_t{device()} << 32) ^ device() ^ now;
}

void Platform::LogError(const std::string& text) { WriteErrorLine(text); }

void Platform::End(int exitCode) { throw ProgramEnded{exitCode}; }

void Platform::BeginFrame() {
  ++frame_;
  // frame_ starts at -1, so the first frame reported is 0.
  if (watcher_) watcher_->FrameBegins(frame_);
}

std::optional<Message> Platform::NextMessage() {
  if (queue_.empty()) return std::nullopt;
  const Message message = queue_.front();
  queue_.pop_front();
  // A message is reported when it is served, not when it is queued, so the frame it carries is the
  // one that handed it to the game.
  if (watcher_) watcher_->MessageServed(frame_, message);
  return message;
}

bool Platform::CloseQueued() const {
  return std::any_of(queue_.begin(), queue_.end(),
                     [](const Message& message) { return message.kind == Message::Kind::Close; });
}

Platform::Snapshot Platform::TakeSnapshot() const {
  // The fields are listed in the order Snapshot declares them. The seed, the level, the watcher
  // and the shown surface are left out.
  return {random_, queue_, frame_, timeOfDay_, checked_, status_, gameAreaWidth_, gameAreaHeight_, input_};
}

void Platform::Restore(const Snapshot& snapshot) {
  random_ = snapshot.random;
  queue_ = snapshot.queue;
  frame_ = snapshot.frame;
  timeOfDay_ = snapshot.timeOfDay;
  checked_ = snapshot.checked;
  status_ = snapshot.status;
  gameAreaWidth_ = snapshot.gameAreaWidth;
  gameAreaHeight_ = snapshot.gameAreaHeight;
  input_ = snapshot.input;
}

// menu.h asserts that each item is numbered below kMenuItemCount, so the item's number is a valid
// index.
void Platform::SetMenuChecked(MenuItem item, bool checked) { checked_[static_cast<std::size_t>(item)] = checked; }

void Platform::SetGameAreaSize(int widthPixels, int heightPixels) {
  gameAreaWidth_ = std::max(0, widthPixels);
  gameAreaHeight_ = std::max(0, heightPixels);
}

int Platform::VisibleGameAreaWidth() const {
  // Taking the smaller of the set size and the surface's own size keeps every read inside the
  // surface.
  return gameArea_ == nullptr ? 0 : std::min(gameAreaWidth_, gameArea_->width);
}

int Platform::VisibleGameAreaHeight() const {
  return gameArea_ == nullptr ? 0 : std::min(gameAreaHeight_, gameArea_->height);
}

bool ShownGameArea::Update(const Platform& platform) {
  const Surface* gameArea = platform.GameArea();
  const int width = platform.VisibleGameAreaWidth();
  const int height = platform.VisibleGameAreaHeight();
  // The game area's rows as shown: its surface may be wider than the area.
  const auto row = [&](int y) { return gameArea->pixels.begin() + static_cast<std::ptrdiff_t>(y) * gameArea->width; };
  const auto shownRow = [&](int y) { return picture_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width; };
  bool same = width == picture_.width && height == picture_.height;
  for (int y = 0; same && y < height; ++y) same = std::equal(row(y), row(y) + width, shownRow(y));
  // While no game area is shown, both sizes are 0, so the loops above never reach the null
  // surface.
  if (same) return false;
  if (width != picture_.width || height != picture_.height) picture_ = Surface(width, height);
  for (int y = 0; y < height; ++y) std::copy(row(y), row(y) + width, shownRow(y));
  return true;
}

LoadedPicture Platform::LoadPicture(const std::string& gamePath) const { return LoadBmpFile(NativePath(gamePath)); }

double Platform::Timer() {
  // The clock is read only on the first call of each frame; later calls in that frame return the
  // cached value.
  if (!timeOfDay_ || timeOfDay_->first != frame_) {
    const double clock = ClockTimeOfDay();
    // Whole ticks within the day; a clock gone wrong (not a number) reads as midnight.
    const double ticks = std::isfinite(clock) ? std::floor(clock * kTimeOfDayTicksPerSecond) : 0;
    // A clock reading of 3600.5049 s gives 460864 ticks, which is 3600.5 s. The clamp keeps a
    // reading of 86400 s or more at the day's last tick.
    const auto whole = static_cast<std::int64_t>(std::clamp(ticks, 0.0, static_cast<double>(kTimeOfDayTicks - 1)));
    timeOfDay_.emplace(frame_, static_cast<double>(whole) / kTimeOfDayTicksPerSecond);
  }
  return timeOfDay_->second;
}

void Platform::Randomize(double secondsSinceMidnight) {
  if (watcher_) watcher_->TimeMixedIn(frame_, secondsSinceMidnight);
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof secondsSinceMidnight);
  std::memcpy(&bits, &secondsSinceMidnight, sizeof bits);
  // The generator's own next output is mixed with the time's bit pattern, so the new seed depends
  // on the state so far as well as on the time.
  random_.seed(random_() ^ bits);
}

double Platform::Rnd() {
  // 53 random bits scaled by 2^-53: exactly representable, so never 1.0.
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

std::string Platform::NativePath(const std::string& gamePath) {
  std::string path = gamePath;
  // The literal \leveldata\level3.gob becomes /leveldata/level3.gob.
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

namespace {

bool InLevelFolder(const std::string& gamePath, const std::string& programFolder) {
  return gamePath.starts_with(programFolder + std::string(kLevelFolder));
}

}  // namespace

std::optional<ItemReader> Platform::OpenTextFile(const std::string& gamePath, std::uintmax_t maxBytes,
                                                 std::string& error) const {
  // With no level set, or for a path outside the level folder, the file is read from disk on each
  // call.
  if (!level_ || !InLevelFolder(gamePath, AppPath())) return ItemReader::Open(NativePath(gamePath), maxBytes, error);
  if (!level_->text) {
    error = level_->problem;
    return std::nullopt;
  }
  // The size is checked again here because SetLevelText sets no limit and maxBytes may differ from
  // the one SetLevelFile used.
  if (level_->text->size() > maxBytes) {
    error = level_->name + " is larger than " + std::to_string(maxBytes) + " bytes";
    return std::nullopt;
  }
  return ItemReader(*level_->text);
}

void Platform::SetLevelFile(const std::string& path, std::uintmax_t maxBytes) {
  LevelOverride level{path, std::nullopt, ""};
  // When the read fails, text stays empty and problem keeps the reason; each later OpenTextFile of
  // a level returns that reason.
  if (std::optional<ItemReader> file = ItemReader::Open(path, maxBytes, level.problem)) level.text = file->Text();
  level_ = std::move(level);
}

void Platform::SetLevelText(std::string name, std::string text) {
  level_ = LevelOverride{std::move(name), std::move(text), ""};
}

const std::string* Platform::LevelText() const { return level_ && level_->text ? &*level_->text : nullptr; }

std::string Platform::TextFilePath(const std::string& gamePath) const {
  // The rule here matches OpenTextFile's, so messages name the file that was actually read.
  if (level_ && InLevelFolder(gamePath, AppPath())) return level_->name;
  return NativePath(gamePath);
}

std::uint64_t ConvertTicks(std::uint64_t ticks, std::uint64_t ticksPerSecond, std::uint64_t frequency) {
  // Whole seconds apart from the rest, so that nothing overflows for clocks up to 2^32 a second.
  const std::uint64_t whole = ticks / ticksPerSecond;
  const std::uint64_t rest = ticks % ticksPerSecond;
  // For 1500 ticks at 1000 per second converted to 3 per second: the whole second gives 3, and the
  // rest 500 gives (1500 + 999) / 1000 = 2, so the result is 5, which is 4.5 rounded up.
  return whole * frequency + (rest * frequency + ticksPerSecond - 1) / ticksPerSecond;
}

int CeilMilliseconds(std::uint64_t ticks, std::uint64_t frequency) {
  // Zero ticks still gives 1 ms, and the upper bound keeps the result within int.
  const std::uint64_t ms = ConvertTicks(ticks, frequency, 1000);
  return static_cast<int>(std::clamp<std::uint64_t>(ms, 1, 1'000'000'000));
}
