// The command line and the --png-frames list.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "sim.h"

namespace sim {

const char* const kUsage =
    "usage: gobbler-sim [--data DIR] [--seed N] [--frames N] [--input FILE] [--trace FILE|-] [--png DIR] "
    "[--png-frames LIST]";

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

int FrameNumber(std::string_view text, const std::string& what) {
  // The value is capped at replay::kMaxFrame. Any text ParseWholeNumber rejects becomes a
  // UsageError that names the option and quotes the text.
  const std::optional<std::uint64_t> value = replay::ParseWholeNumber(text, replay::kMaxFrame);
  if (!value) throw UsageError(what + ": expected a frame number (a whole number from 0), found " + Quoted(text));
  return static_cast<int>(*value);
}

}  // namespace

bool FrameSet::Contains(int frame) const {
  // ParseFrameList adds at least one range or throws, so only a default-made FrameSet is empty and
  // matches every frame.
  if (ranges.empty()) return true;
  for (const auto& [first, last] : ranges)
    if (frame >= first && frame <= last) return true;
  return false;
}

FrameSet ParseFrameList(std::string_view list) {
  const std::string what = "--png-frames " + Quoted(list);
  FrameSet set;
  std::size_t at = 0;
  while (true) {
    // find gives npos when there is no further comma, and min clamps it to the size, so the last
    // item runs to the end. For "0,5,10-20" the items are "0", "5" and "10-20", giving (0,0),
    // (5,5) and (10,20).
    const std::size_t comma = std::min(list.find(',', at), list.size());
    const std::string_view item = list.substr(at, comma - at);
    const std::size_t dash = item.find('-');
    // substr(0, npos) yields the whole item when it has no dash. An empty item, as from "1,,2", or
    // an empty side as in "5-", reaches FrameNumber as empty text.
    const int first = FrameNumber(item.substr(0, dash), what);
    const int last = dash == std::string_view::npos ? first : FrameNumber(item.substr(dash + 1), what);
    // Ranges may overlap or come in any order; Contains simply scans them all.
    if (last < first) throw UsageError(what + ": the range " + Quoted(item) + " runs backwards");
    set.ranges.emplace_back(first, last);
    if (comma == list.size()) break;
    at = comma + 1;
  }
  return set;
}

Options ParseArguments(const std::vector<std::string>& args, const std::string& defaultDataDir) {
  Options options;
  options.dataDir = defaultDataDir;
  bool pngFramesGiven = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    // Apart from -h, anything not starting with "--" is refused, so the program takes no
    // positional arguments.
    if (name.rfind("--", 0) != 0) throw UsageError("unexpected argument " + Quoted(name));
    // In "--name=value" the split is at the first '=', so "--data=a=b" gives the folder "a=b".
    if (const std::size_t equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.erase(equals);
    }
    constexpr std::array<std::string_view, 7> kValued = {"--data",  "--seed", "--frames",    "--input",
                                                         "--trace", "--png",  "--png-frames"};
    if (std::find(kValued.begin(), kValued.end(), name) == kValued.end())
      throw UsageError("unknown option " + Quoted(name));
    // Otherwise the next argument is taken as the value even if it starts with "--": "--trace
    // --seed" names the trace file "--seed".
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      value = args[++i];
    }
    // An empty value is refused in both forms, "--data=" and "--data" followed by an empty
    // argument.
    if (value->empty()) throw UsageError(name + " needs a value");

    if (name == "--data") {
      // The game appends "\gb.bmp" and the like to the folder, so it ends without a separator.
      std::string dir = *value;
      while (!dir.empty() && dir.back() == '/') dir.pop_back();
      options.dataDir = dir;
    } else if (name == "--seed") {
      // The seed may be any 64-bit whole number, unlike the frame counts.
      const std::optional<std::uint64_t> seed =
          replay::ParseWholeNumber(*value, std::numeric_limits<std::uint64_t>::max());
      if (!seed) throw UsageError("--seed: expected a whole number from 0, found " + Quoted(*value));
      options.seed = *seed;
    } else if (name == "--frames") {
      const std::optional<std::uint64_t> frames = replay::ParseWholeNumber(*value, replay::kMaxFrame);
      if (!frames) throw UsageError("--frames: expected a whole number from 0, found " + Quoted(*value));
      options.frames = static_cast<int>(*frames);
      // Main uses framesGiven to keep this count in place of a replay's own.
      options.framesGiven = true;
    } else if (name == "--input") {
      options.inputFile = *value;
    } else if (name == "--trace") {
      options.traceFile = *value;
    } else if (name == "--png") {
      options.pngDir = *value;
    } else {
      // Only --png-frames reaches this branch, since the name passed the kValued check. A repeated
      // option overwrites its earlier value.
      options.pngFrames = ParseFrameList(*value);
      pngFramesGiven = true;
    }
  }
  // This is checked after the loop, so --png and --png-frames may come in either order.
  if (pngFramesGiven && options.pngDir.empty()) throw UsageError("--png-frames needs --png DIR");
  return options;
}

}  // namespace sim
