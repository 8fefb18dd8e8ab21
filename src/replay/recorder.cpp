// The replay of a live game: what its platform served, kept as it happens, and the levels it was
// played on.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "level/level_file.h"
#include "platform/regular_file.h"
#include "replay/replay.h"

namespace replay {

namespace {

// FNV-1a, 64 bits: enough to tell one set of levels from another.
constexpr std::uint64_t kDigestStart = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kDigestPrime = 0x100000001b3ULL;

std::uint64_t Digest(std::uint64_t digest, const std::uint8_t* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * kDigestPrime;
  return digest;
}

std::uint64_t Digest(std::uint64_t digest, std::string_view text) {
  return Digest(digest, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// "level" and digits ".gob": the files the game may load.
bool IsLevelFileName(std::string_view name) {
  constexpr std::string_view kPrefix = "level";
  constexpr std::string_view kSuffix = ".gob";
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
    return false;
  const std::string_view number = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  return number.find_first_not_of("0123456789") == std::string_view::npos;
}

// The time of day in whole ticks; the platform reads it so, so nothing is lost.
std::int32_t Ticks(double secondsSinceMidnight) {
  const double ticks = std::round(secondsSinceMidnight * kTimeOfDayTicksPerSecond);
  return static_cast<std::int32_t>(std::clamp(ticks, 0.0, static_cast<double>(kTimeOfDayTicks - 1)));
}

// Appends the time of day as a replay writes it: the first absolute, the rest as changes.
void AppendTime(std::string& out, const std::vector<std::int32_t>& ticks, std::size_t i) {
  char text[24];
  if (i == 0)
    std::snprintf(text, sizeof text, " %d", static_cast<int>(ticks[0]));
  else
    std::snprintf(text, sizeof text, " %+d", static_cast<int>(ticks[i] - ticks[i - 1]));
  out += text;
}

// What a recording keeps room for from the start: a time of day for three hours of frames that
// read the clock, and a message for each of thousands of frames with input.
constexpr std::size_t kRoomForTimes = 1 << 16;
constexpr std::size_t kRoomForMessages = 1 << 12;

// A level's text as a replay holds it: its lines, each ending in CR LF as the level files' do
// (the reader reads LF and CR LF alike, so the game plays it the same).
std::string MazeLines(std::string_view text) {
  std::string lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines += std::string(line) + "\r\n";
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// Time lines hold this many values at most, so that a replay reads well.
constexpr std::size_t kTimesPerLine = 32;

}  // namespace

std::string LevelsDigest(const std::string& programFolder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(programFolder + "/leveldata", error))
    if (IsLevelFileName(entry.path().filename().string())) names.push_back(entry.path().filename().string());
  if (names.empty()) return "";
  std::sort(names.begin(), names.end());
  std::uint64_t digest = kDigestStart;
  for (const std::string& name : names) {
    const FileContents file = ReadRegularFile(programFolder + "/leveldata/" + name, kLevelFileMaxBytes);
    digest = Digest(digest, name);
    digest = Digest(digest, std::string_view("\0", 1));
    // A level the game could not read decides play as much as one it can: its problem counts.
    if (file.problem != FileProblem::None) digest = Digest(digest, std::to_string(static_cast<int>(file.problem)));
    digest = Digest(digest, file.bytes.data(), file.bytes.size());
    digest = Digest(digest, std::string_view("\0", 1));
  }
  return Hex(digest);
}

std::string MazeDigest(const std::string& maze) {
  std::uint64_t digest = Digest(kDigestStart, std::string_view("maze\0", 5));
  return Hex(Digest(digest, maze));
}

void CheckPlayedOn(const ReplayHeader& replay, const std::string& programFolder, const std::string& source) {
  if (replay.maze) {
    if (MazeDigest(*replay.maze) != replay.levelsDigest)
      throw InputError(source + ": the replay's maze is not the one it was played on (damaged?)");
    return;
  }
  const std::string here = LevelsDigest(programFolder);
  if (here != replay.levelsDigest)
    throw InputError(source + ": a replay of a game on other levels (levels " + replay.levelsDigest +
                     "; the levels in " + programFolder + "/leveldata are " + (here.empty() ? "missing" : here) + ")");
}

RunOptions ReplayRun(const ReplayHeader& replay, const std::string& programFolder) {
  RunOptions run;
  run.dataDir = programFolder;
  run.seed = replay.seed;
  run.frames = replay.frames;
  run.maze = replay.maze;
  run.timesOfDay.reserve(replay.timeTicks.size());
  for (const std::int32_t ticks : replay.timeTicks)
    run.timesOfDay.push_back(static_cast<double>(ticks) / kTimeOfDayTicksPerSecond);
  return run;
}

// --- Recorder ---

Recorder::Recorder(Platform& platform) : platform_(&platform) {
  header_.seed = platform.Seed();
  if (const std::string* maze = platform.LevelText()) {
    header_.maze = MazeLines(*maze);
    header_.levelsDigest = MazeDigest(*header_.maze);
  } else {
    header_.levelsDigest = LevelsDigest(platform.AppPath());
  }
  // Room for hours of play: a frame's time and input cost no allocation.
  header_.timeTicks.reserve(kRoomForTimes);
  served_.reserve(kRoomForMessages);
  platform.Watch(this);
}

Recorder::~Recorder() {
  if (platform_) platform_->Unwatch(this);
  if (file_) std::fclose(file_);
}

void Recorder::FrameBegins(int frame) {
  frame_ = frame;
  // Everything before belongs to the frames before this one.
  if (file_) FlushFile(frame);
}

void Recorder::MessageServed(int frame, const Message& message) { served_.push_back({frame, message, 0}); }

void Recorder::TimeMixedIn(int frame, double secondsSinceMidnight) {
  // The platform reads the clock once a frame: one time a frame tells it all.
  if (frame == lastTimeFrame_) return;
  lastTimeFrame_ = frame;
  header_.timeTicks.push_back(Ticks(secondsSinceMidnight));
}

void Recorder::Finish() {
  if (finished_) return;
  finished_ = true;
  if (file_) FlushFile(frame_ + 1);
  if (platform_) platform_->Unwatch(this);
  platform_ = nullptr;
}

int Recorder::Frames() const { return frame_ + 1; }

std::string Recorder::HeaderText() const {
  std::string text = "# A Gobbler replay: gobbler-sim --input FILE plays it, gobbler --replay FILE shows it.\nreplay " +
                     std::to_string(header_.version) + "\nseed " + std::to_string(header_.seed) + "\nlevels " +
                     header_.levelsDigest + "\n";
  if (header_.maze) {
    std::string_view maze = *header_.maze;
    while (!maze.empty()) {
      const std::size_t end = maze.find("\r\n");
      text += "maze " + std::string(maze.substr(0, end)) + "\n";
      maze.remove_prefix(end + 2);
    }
  }
  return text;
}

std::string Recorder::Text() const {
  std::string text = HeaderText();
  for (std::size_t i = 0; i < header_.timeTicks.size(); ++i) {
    text += i % kTimesPerLine == 0 ? (i == 0 ? "time" : "\ntime") : "";
    AppendTime(text, header_.timeTicks, i);
  }
  if (!header_.timeTicks.empty()) text += "\n";
  AppendEvents(text, served_);
  text += "frames " + std::to_string(Frames()) + "\n";
  return text;
}

bool Recorder::WriteAlongTo(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  if (file_) std::fclose(file_);
  file_ = file;
  const std::string header = HeaderText();
  std::fwrite(header.data(), 1, header.size(), file_);
  framesLineAt_ = static_cast<long>(header.size());
  fileTimes_ = 0;
  fileServed_ = 0;
  pending_.reserve(1024);
  FlushFile(std::max(frame_, 0));
  if (std::ferror(file_)) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

// What was recorded since the file was last written, then the frames line, written over the
// old frames line at once: the file always ends with the count of the frames it holds.
void Recorder::FlushFile(int frames) {
  pending_.clear();
  for (; fileTimes_ < header_.timeTicks.size(); ++fileTimes_) {
    pending_ += "time";
    AppendTime(pending_, header_.timeTicks, fileTimes_);
    pending_ += "\n";
  }
  for (; fileServed_ < served_.size(); ++fileServed_) {
    AppendEvent(pending_, served_[fileServed_].frame, served_[fileServed_].message);
    pending_ += '\n';
  }
  const long linesAt = framesLineAt_;
  framesLineAt_ += static_cast<long>(pending_.size());
  char line[32];
  const int length = std::snprintf(line, sizeof line, "frames %d\n", frames);
  pending_.append(line, static_cast<std::size_t>(length));
  std::fseek(file_, linesAt, SEEK_SET);
  std::fwrite(pending_.data(), 1, pending_.size(), file_);
  std::fflush(file_);
}

}  // namespace replay
