// The replay core: the real game on the headless platform, frame by frame, driven by an input
// script, with a JSON Lines trace of its state. gobbler-sim, the page's test mode, the tests and
// the benchmarks all run games through here.
#pragma once

#include <cstdint>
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
};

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

// Reads an input script: "FRAME key NAME", "FRAME menu ITEM" or "FRAME close" a line, blank
// lines and # comments skipped; `source` names it in messages. Throws InputError naming the line.
std::vector<ScriptEvent> ParseInput(std::istream& in, const std::string& source);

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
