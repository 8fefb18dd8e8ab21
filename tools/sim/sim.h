// gobbler-sim: the real game on the headless platform, frame by frame, driven by an input script,
// writing a JSON Lines trace and PNG pictures. main() is a thin wrapper around Main(); the tests
// and the benchmark call the pieces in-process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "shell/frmGobbler.h"

namespace sim {

// The exit status for a bad command line, a bad input line or output that cannot be written.
inline constexpr int kUsageExit = 2;

// A bad argument or input line, or an output file that cannot be written. The message says
// what and where (the input's line number); Main prints it and exits with kUsageExit.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The frames of --png-frames: "0,5,10-20". An empty set means every frame.
struct FrameSet {
  std::vector<std::pair<int, int>> ranges;  // first and last frame, both included
  bool Contains(int frame) const;
};

// The command line.
struct Options {
  std::string dataDir;     // the program folder, without a trailing separator
  std::uint64_t seed = 1;  // the random generator's seed
  int frames = 100;        // main-loop frames to run
  std::string inputFile;   // empty: no input
  std::string traceFile;   // empty: no trace; "-": standard output
  std::string pngDir;      // empty: no pictures
  FrameSet pngFrames;      // which frames get a picture; empty: every frame
  bool help = false;       // --help: print the usage and do nothing else
};

// One line of the input script: a message served when frame `frame` processes messages.
struct ScriptEvent {
  int frame = 0;
  Message message;
  int line = 0;  // in the input file, from 1
};

// The usage line printed by --help and after a bad argument.
extern const char* const kUsage;

// Reads the arguments after the program's name; throws UsageError.
Options ParseArguments(const std::vector<std::string>& args, const std::string& defaultDataDir);
// Reads "0,5,10-20"; throws UsageError.
FrameSet ParseFrameList(std::string_view list);
// Reads an input script; `source` names it in messages. Throws UsageError naming the line.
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

// Writes the picture as a PNG file; throws UsageError when it cannot.
void SavePng(const Surface& picture, const std::filesystem::path& file);
// DIR/frame-NNNNN.png
std::filesystem::path PngPath(const std::filesystem::path& dir, int frame);

// Called after each frame that ran to its end, once its trace line and picture are written,
// before the frame's platform events are dropped. Input it queues on the platform is served in
// the next frame, before that frame's script lines.
using FrameObserver = std::function<void(int frame, const frmGobbler& form, HeadlessPlatform& platform)>;

// Start-up, then options.frames frames with the script's messages served in their frames.
// Writes a trace line per frame to `trace` (if given) and the pictures options.pngDir asks for.
// Returns 0 after the last frame, or the game's exit code when the game ended itself.
int RunGame(const Options& options, const std::vector<ScriptEvent>& script, std::ostream* trace,
            const FrameObserver& observer = {});
// RunGame without the pictures, so without a picture library: the browser's test mode runs it.
int RunFrames(const Options& options, const std::vector<ScriptEvent>& script, std::ostream* trace,
              const FrameObserver& observer = {});

// The whole program: arguments to exit status. A trace to "-" goes to `out`; messages to `err`.
int Main(const std::vector<std::string>& args, const std::string& defaultDataDir, std::ostream& out, std::ostream& err);

}  // namespace sim
