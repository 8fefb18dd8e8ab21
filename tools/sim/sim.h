// gobbler-sim: the replay core (src/replay) as a program, with a command line and PNG pictures.
// main() is a thin wrapper around Main(); the tests and the benchmarks call the pieces
// in-process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "replay/replay.h"

namespace sim {

// The exit status for a bad command line, a bad input line or output that cannot be written.
inline constexpr int kUsageExit = 2;

// A bad argument, or an output file that cannot be written. The message says what; Main
// prints it and exits with kUsageExit, as for a bad input line.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The frames of --png-frames: "0,5,10-20". An empty set means every frame.
struct FrameSet {
  std::vector<std::pair<int, int>> ranges;  // first and last frame, both included
  bool Contains(int frame) const;
};

// The command line: what to run, and where its input, trace and pictures are.
struct Options : replay::RunOptions {
  std::string inputFile;   // empty: no input
  std::string traceFile;   // empty: no trace; "-": standard output
  std::string pngDir;      // empty: no pictures
  FrameSet pngFrames;      // which frames get a picture; empty: every frame
  bool help = false;       // --help: print the usage and do nothing else
  bool framesGiven = false;  // --frames was given: a replay plays that many frames, not its own
};

// The usage line printed by --help and after a bad argument.
extern const char* const kUsage;

// Reads the arguments after the program's name; throws UsageError.
Options ParseArguments(const std::vector<std::string>& args, const std::string& defaultDataDir);
// Reads "0,5,10-20"; throws UsageError.
FrameSet ParseFrameList(std::string_view list);

// Writes the picture as a PNG file; throws UsageError when it cannot.
void SavePng(const Surface& picture, const std::filesystem::path& file);
// DIR/frame-NNNNN.png
std::filesystem::path PngPath(const std::filesystem::path& dir, int frame);

// replay::RunFrames, writing the pictures options.pngDir asks for after each frame's trace line
// and before the observer.
int RunGame(const Options& options, const std::vector<replay::ScriptEvent>& script, std::ostream* trace,
            const replay::FrameObserver& observer = {});

// The whole program: arguments to exit status. A trace to "-" goes to `out`; messages to `err`.
int Main(const std::vector<std::string>& args, const std::string& defaultDataDir, std::ostream& out, std::ostream& err);

}  // namespace sim
