// The replay core: the real game on the headless platform, frame by frame, driven by an input
// script, with a JSON Lines trace of its state. gobbler-sim, the page's test mode, the tests and
// the benchmarks all run games through here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "shell/frmGobbler.h"

namespace replay {

// A bad line of an input script; the message names the script and the line.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a run plays: the program folder, the seed and how many frames.
struct RunOptions {
  std::string dataDir;     // the program folder, without a trailing separator
  std::uint64_t seed = 1;  // the random generator's seed, with a fixed time of day
  int frames = 100;        // main-loop frames to run
  // The time of day of each frame that reads the clock, in order (a recorded game's); the
  // fixed time once they run out.
  std::vector<double> timesOfDay;
};

// The frame of what start-up serves, before the first frame of the main loop.
inline constexpr int kStartUpFrame = -1;

// One line of the input script: a message served when frame `frame` processes messages.
struct ScriptEvent {
  int frame = 0;
  Message message;
  int line = 0;  // in the input file, from 1
};

// The largest frame number a script or a run may name.
inline constexpr std::uint64_t kMaxFrame = std::numeric_limits<int>::max();

// A whole decimal number of digits only, at most `max`; nullopt otherwise.
std::optional<std::uint64_t> ParseWholeNumber(std::string_view text, std::uint64_t max);

// --- Replays ---
// A replay is an input script with header lines that say what the game was played on, so that
// it plays back exactly or is refused:
//   replay VERSION     first: the rules it was played under (kReplayVersion)
//   seed N             the generator's seed
//   levels DIGEST      the levels it was played on (LevelsDigest), 16 hex digits
//   time T T ...       the time of day of each frame that read the clock, in order, in whole
//                      1/128 s since midnight; +N and -N are changes from the value before
//   frames N           how many frames it holds, at most kMaxReplayFrames; last
// and its events, which must fall within those frames. A replay's last line without its line end
// was cut short by the program's end and is left out.

// Raised whenever a rule of play changes, so that a replay of other rules is known.
inline constexpr int kReplayVersion = 1;
inline constexpr int kMaxReplayFrames = 1'000'000;

struct ReplayHeader {
  int version = kReplayVersion;
  std::uint64_t seed = 0;
  std::string levelsDigest;
  std::vector<std::int32_t> timeTicks;  // 1/128 s since midnight
  int frames = 0;
};

// An input script as read: its events, and its header when it is a replay.
struct Script {
  std::vector<ScriptEvent> events;
  std::optional<ReplayHeader> replay;
};

// Reads an input script or a replay: "FRAME key NAME", "FRAME menu ITEM", "FRAME close" or
// "FRAME focus-lost" a line (FRAME is "start" for start-up's own message step), blank lines and
// # comments skipped, and a replay's header lines; `source` names it in messages. Throws
// InputError naming the line.
Script ParseScript(std::istream& in, const std::string& source);

// One event as its script line, without the line end, appended to `out` or made anew.
void AppendEvent(std::string& out, int frame, const Message& message);
std::string FormatEvent(int frame, const Message& message);

// The digest of the levels a game plays on: every levelN.gob of the program folder's leveldata/,
// by name and content. Empty when the folder holds none.
std::string LevelsDigest(const std::string& programFolder);
// Throws InputError when the replay was played on other levels than the program folder's.
void CheckPlayedOn(const ReplayHeader& replay, const std::string& programFolder, const std::string& source);
// What RunFrames needs to play the replay on the program folder: its seed, frames and clock.
RunOptions ReplayRun(const ReplayHeader& replay, const std::string& programFolder);

// Keeps the session of a platform as a replay, from the moment it starts to watch: in memory
// always, and in a file as it goes when asked (a crash or a kill leaves the replay of every
// whole frame). A frame costs it no allocation for hours of play, input or none.
class Recorder : public SessionWatcher {
 public:
  // Watches `platform` (which must outlive the recording) from now on; its seed and the levels
  // of its program folder head the replay.
  explicit Recorder(Platform& platform);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Writes the replay so far to `path` and every frame from now on; false (with the reason in
  // `error`) when the file cannot be written.
  bool WriteAlongTo(const std::string& path, std::string& error);
  // The platform is done (the program ended in the frame in progress); the recorder stops watching.
  void Finish();
  // The replay of every frame begun so far, the one in progress with what it has served so far.
  std::string Text() const;
  int Frames() const;

  // --- SessionWatcher ---
  void FrameBegins(int frame) override;
  void MessageServed(int frame, const Message& message) override;
  void TimeMixedIn(int frame, double secondsSinceMidnight) override;

 private:
  struct Served {
    int frame;
    Message message;
  };
  std::string HeaderText() const;
  // Brings the file up to date: what was recorded since it was last written, then the frames line.
  void FlushFile(int frames);

  Platform* platform_;
  ReplayHeader header_;
  std::vector<Served> served_;
  int frame_ = -1;  // the frame in progress
  bool finished_ = false;
  int lastTimeFrame_ = -1;  // the last frame whose time of day is kept
  // The file written along, and how much of the session it holds.
  std::FILE* file_ = nullptr;
  long framesLineAt_ = 0;  // where its frames line starts
  std::size_t fileTimes_ = 0;
  std::size_t fileServed_ = 0;
  std::string pending_;  // lines on their way to the file; its memory is kept
};

// Makes the trace's lines. It keeps one document from line to line and changes only its values,
// which makes a line several times cheaper than building it afresh.
class TraceWriter {
 public:
  TraceWriter();
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // One line, without its line end: the form's state after `frame` and what the frame asked
  // of the platform, in order.
  std::string Line(int frame, const frmGobbler& form, std::span<const HeadlessPlatform::Event> events);

 private:
  struct Document;
  std::unique_ptr<Document> document_;
};

// Called after each frame that ran to its end, once its trace line is written, before the
// frame's platform events are dropped. Input it queues on the platform is served in the next
// frame, before that frame's script lines.
using FrameObserver = std::function<void(int frame, const frmGobbler& form, HeadlessPlatform& platform)>;

// Start-up, then options.frames frames with the script's messages served in their frames.
// Writes a trace line per frame to `trace` (if given). Returns 0 after the last frame, or the
// game's exit code when the game ended itself.
int RunFrames(const RunOptions& options, const std::vector<ScriptEvent>& script, std::ostream* trace,
              const FrameObserver& observer = {});

}  // namespace replay
