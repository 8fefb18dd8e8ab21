// The replay core: the real game on the headless platform, frame by frame, driven by an input
// script, with a JSON Lines trace of its state. gobbler-sim, the page's test mode, the tests and
// the benchmarks all run games through here.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <limits>
#include <map>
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
  // The maze every game plays in place of the program's levels (a replay's own), if any.
  std::optional<std::string> maze;
};

// The frame of what start-up serves, before the first frame of the main loop.
inline constexpr int kStartUpFrame = -1;

// One line of the input script: a message served when frame `frame` processes messages.
struct ScriptEvent {
  int frame = 0;
  Message message;
  int line = 0;  // in the input file, from 1 (0: served by a live game)
};

// A script's events as the game is served them: start-up's first, then each frame's in turn, and
// within a frame in the script's order. Every loop that plays a script serves it through one.
class EventFeed {
 public:
  explicit EventFeed(std::vector<ScriptEvent> events);

  // The events of `frame` not served yet, now counted as served. Frames are asked for in rising
  // order, from kStartUpFrame.
  std::span<const ScriptEvent> Serve(int frame);
  // What Serve(frame) would give, left unserved.
  std::span<const ScriptEvent> Pending(int frame) const;
  // Serves again from the start.
  void Rewind() { next_ = 0; }
  // Serves from frame `frame` on, as though every frame before it had been served.
  void ServeFrom(int frame);
  const std::vector<ScriptEvent>& Events() const { return events_; }

 private:
  std::vector<ScriptEvent> events_;  // by frame, start-up's first
  std::size_t next_ = 0;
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
//   maze LINE          a line of the maze it was played on, when that was not the program's
//                      levels (gobbler --level, a maze drawn in the page); one a line, in order
//   time T T ...       the time of day of each frame that read the clock, in order, in whole
//                      1/128 s since midnight; +N and -N are changes from the value before
//   frames N           how many frames it holds, at most kMaxReplayFrames; last
// and its events, which must fall within those frames. A replay's last line without its line end
// was cut short by the program's end and is left out.

// What a replay's maze is called where its file's name would stand.
inline constexpr const char* kReplayMazeName = "the replay's maze";

// Raised whenever a rule of play changes, so that a replay of other rules is known.
inline constexpr int kReplayVersion = 1;
inline constexpr int kMaxReplayFrames = 1'000'000;

struct ReplayHeader {
  int version = kReplayVersion;
  std::uint64_t seed = 0;
  std::string levelsDigest;
  std::optional<std::string> maze;      // the level every game played, its lines ending in CR LF
  std::vector<std::int32_t> timeTicks;  // 1/128 s since midnight
  int frames = 0;
};

// An input script as read: its events, and its header when it is a replay.
struct Script {
  std::vector<ScriptEvent> events;
  std::optional<ReplayHeader> replay;
};

// Reads an input script or a replay: "FRAME key NAME", "FRAME menu ITEM", "FRAME close" or
// "FRAME focus-lost" a line (FRAME is "start" for start-up's own message step), or many keys a
// line, "keys FRAME" and their letters, each "+N" moving on N frames ("keys 57 L +6 U +4 R D":
// Left in frame 57, Up in 63, Right and Down in 67); blank lines and # comments skipped, and a
// replay's header lines; `source` names it in messages. Throws InputError naming the line.
Script ParseScript(std::istream& in, const std::string& source);

// The most an input script or a replay file may hold: over a million frames of play.
inline constexpr std::size_t kMaxScriptFileBytes = 64 << 20;
// Reads the input script or replay in the file at `path` (kMaxScriptFileBytes at most), or the
// replay a link carries (a whole link to the site, #replay=...). Throws InputError, naming the
// file or "the link".
Script ReadScript(const std::string& fileOrLink);

// One event as its script line, without the line end, appended to `out` or made anew.
void AppendEvent(std::string& out, int frame, const Message& message);
std::string FormatEvent(int frame, const Message& message);
// Events as a replay holds them, each line with its line end: the keys that have letters in keys
// lines, every other event on a line of its own. They read back as the same events in the same
// order.
void AppendEvents(std::string& out, std::span<const ScriptEvent> events);

// The digest of the levels a game plays on: every levelN.gob of the program folder's leveldata/,
// by name and content (empty when the folder holds none); or of the one maze it plays.
std::string LevelsDigest(const std::string& programFolder);
std::string MazeDigest(const std::string& maze);
// Throws InputError when the replay was played on other levels than the program folder's, or
// holds a maze that is not the one it was played on.
void CheckPlayedOn(const ReplayHeader& replay, const std::string& programFolder, const std::string& source);
// What RunFrames needs to play the replay on the program folder: its seed, frames and clock.
RunOptions ReplayRun(const ReplayHeader& replay, const std::string& programFolder);

// Keeps the session of a platform as a replay, from the moment it starts to watch: in memory
// always, and in a file as it goes when asked (a crash or a kill leaves the replay of every
// whole frame). A frame costs it no allocation for hours of play, input or none.
class Recorder : public SessionWatcher {
 public:
  // Watches `platform` (which must outlive the recording) from now on; its seed and the levels
  // of its program folder (or the maze it plays in their place, whole) head the replay.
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
  std::string HeaderText() const;
  // Brings the file up to date: what was recorded since it was last written, then the frames line.
  void FlushFile(int frames);

  Platform* platform_;
  ReplayHeader header_;
  std::vector<ScriptEvent> served_;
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

// A replay played back for watching, one frame at a time or straight to any frame, on the
// headless platform: the picture, the sounds and boxes of each frame, and the check marks are
// there for a window to show. As it plays it keeps the game every so many frames, so that a jump,
// forwards or back, takes up the kept game nearest before its frame and plays only the frames
// after it, with no picture shown and no pause kept (tens of thousands of frames a second).
class Player {
 public:
  // Called during each pause of a frame (the death scene, a level's end) with the picture so far,
  // and for each message box with its words: a window shows it for that long.
  using PauseShower = std::function<void(std::uint32_t milliseconds, const Surface& picture, std::string_view words)>;
  // How long a replay shows a message box that its player closed.
  static constexpr std::uint32_t kBoxShownMs = 1500;

  // How often a player keeps the game: every this many frames, from the first. A game kept takes
  // tens of kilobytes (a little more at the larger screen sizes), and a jump plays at most this
  // many frames less one.
  static constexpr int kKeepEvery = 100;

  // The replay must have been checked against the program folder (CheckPlayedOn).
  Player(Script script, std::string programFolder, int keepEvery = kKeepEvery);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  int Frames() const { return replay_.frames; }
  // The frame Step plays next; Frames() once every frame has been played.
  int Next() const { return next_; }
  // Every frame played, or the game ended itself (Quit, the close button, a faulty file).
  bool Ended() const { return next_ >= replay_.frames || exitCode_.has_value(); }
  std::optional<int> ExitCode() const { return exitCode_; }

  // Plays the next frame, unless Ended(); its pauses are shown through `pauses` if given.
  void Step(const PauseShower& pauses = {});
  // Plays on, or from the kept game nearest before it, until `frame` is the next to play (at
  // most Frames()).
  void Seek(int frame);
  // A seek's first move, which plays nothing: to the kept game nearest before `frame`, unless the
  // player stands between that game and `frame` already. Stepping on to `frame` is what remains.
  void JumpNear(int frame);
  // The memory the games kept so far take, in bytes, and how many there are.
  std::size_t KeptBytes() const;
  std::size_t KeptCount() const { return kept_->byFrame.size(); }
  // The frames at which a game starts (Enter on the title, or a New Game command), in order.
  std::vector<int> GameStarts() const;
  // The events the next frame is served.
  std::span<const ScriptEvent> NextFrameEvents() const { return feed_.Pending(next_); }

  // The game as the last frame left it: its picture, and what it asked of the platform then.
  const frmGobbler& Form() const { return *form_; }
  const HeadlessPlatform& Game() const { return *platform_; }
  std::span<const HeadlessPlatform::Event> FrameEvents() const { return platform_->events; }

 private:
  friend class GameStartFinder;

  // A game as a frame left it.
  struct KeptGame {
    HeadlessPlatform::Snapshot platform;
    frmGobbler::Snapshot form;
  };
  // The games kept along a replay, by the frame next to play, shared by the players of the replay.
  struct KeptGames {
    int every;
    std::map<int, KeptGame> byFrame;
  };

  // A player of `companion`'s replay, from its start, keeping games with it: what either keeps,
  // both jump from.
  struct Companion {};
  Player(Companion, const Player& companion);

  // A new game on a new platform, start-up done: the replay from its beginning.
  void Restart();
  // Keeps the game when the frame next to play is one to keep it at.
  void KeepIfDue();

  ReplayHeader replay_;
  EventFeed feed_;
  std::string programFolder_;
  std::unique_ptr<HeadlessPlatform> platform_;
  std::unique_ptr<frmGobbler> form_;
  int next_ = 0;
  std::optional<int> exitCode_;
  PauseShower pauses_;  // for the frame being played
  std::shared_ptr<KeptGames> kept_;
};

// The frames at which a game starts in a replay, found a frame at a time by playing it through,
// so that a long replay's can be found between other work: where a New Game command is served, or
// where Enter on the title starts one. On its way it keeps games for the jumps of the player
// whose replay it plays.
class GameStartFinder {
 public:
  explicit GameStartFinder(const Player& watched) : probe_(Player::Companion{}, watched) {}

  // Plays one more frame of the replay; false once every frame has been played.
  bool Step();
  const std::vector<int>& Starts() const { return starts_; }

 private:
  Player probe_;
  std::vector<int> starts_;
};

// Watching a replay with a window's controls, the same on every platform: a frame every 200 ms at
// 1x, from 1/2 to 8 times as fast, paused and played, a frame at a time while paused, from the
// start again, or straight to any frame. The window says when it is, and shows what comes.
class Watch {
 public:
  static constexpr std::array<double, 5> kSpeeds = {0.5, 1, 2, 4, 8};

  explicit Watch(Player& player) : player_(player) {}

  // A control used at `nowMs` (a clock of real milliseconds).
  void Command(WatchCommand command, double nowMs);
  // The bar's jump: `frame` is the next to play.
  void JumpTo(int frame, double nowMs);
  // Paused by its control, or at the end of the replay.
  bool Paused() const { return paused_ || player_.Ended(); }
  // End was chosen.
  bool Over() const { return over_; }
  double Speed() const { return kSpeeds[speed_]; }
  // Real milliseconds from `nowMs` until a frame is due; nullopt while none will be.
  std::optional<double> MsUntilDue(double nowMs) const;
  // Plays the frame due at `nowMs`, if one is, its pauses and boxes shown through `shower` for
  // their time at this speed: true when it played one.
  bool Tick(double nowMs, const Player::PauseShower& shower);

 private:
  double PeriodMs() const { return 1000.0 / static_cast<double>(kFramesPerSecond) / Speed(); }

  Player& player_;
  std::size_t speed_ = 1;  // of kSpeeds: 1x
  bool paused_ = false;
  bool over_ = false;
  int stepsAsked_ = 0;  // frames to play one by one, while paused
  double dueMs_ = 0;    // when the next frame is due while playing
};

// What a window shows of a replayed game, on any platform: its picture, its size (the window
// sized as the game sized its own), its check marks, and its sounds.
class WatchScreen {
 public:
  explicit WatchScreen(Platform& window) : window_(window) {}

  void Show(const Player& player);
  // The sounds the frame has asked for since it began or since the last call, as the game asked:
  // by their name in the program folder. A frame's pauses come after its sounds so far.
  void BeginFrame() { played_ = 0; }
  void Sound(const Player& player);

 private:
  Platform& window_;
  std::size_t played_ = 0;  // of the frame's events
};

}  // namespace replay
