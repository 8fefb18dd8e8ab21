// The command line, the --png-frames list and the input script.
#include <algorithm>
#include <array>
#include <charconv>
#include <istream>
#include <limits>
#include <optional>

#include "sim.h"

namespace sim {

const char* const kUsage =
    "usage: gobbler-sim [--data DIR] [--seed N] [--frames N] [--input FILE] [--trace FILE|-] [--png DIR] "
    "[--png-frames LIST]";

namespace {

// The key names of the input script; any other key is given by its decimal code.
struct KeyName {
  std::string_view name;
  int code;
};
constexpr std::array<KeyName, 5> kKeyNames = {{
    {"Left", KeyCode::Left},
    {"Right", KeyCode::Right},
    {"Up", KeyCode::Up},
    {"Down", KeyCode::Down},
    {"Enter", KeyCode::Enter},
}};
constexpr int kLastKeyCode = 255;  // key codes are one byte

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A whole decimal number of digits only, at most `max`; nullopt otherwise.
std::optional<std::uint64_t> Decimal(std::string_view text, std::uint64_t max) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

constexpr std::uint64_t kMaxFrame = std::numeric_limits<int>::max();

int FrameNumber(std::string_view text, const std::string& what) {
  const std::optional<std::uint64_t> value = Decimal(text, kMaxFrame);
  if (!value) throw UsageError(what + ": expected a frame number (a whole number from 0), found " + Quoted(text));
  return static_cast<int>(*value);
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string MenuItemNames() {
  std::string names;
  for (const MenuEntry& entry : kMenuBar) {
    if (!entry.item) continue;
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  return names;
}

// One non-blank, non-comment line of the script; `where` names the file and line.
ScriptEvent ParseEvent(const std::vector<std::string_view>& words, const std::string& where) {
  ScriptEvent event;
  event.frame = FrameNumber(words[0], where);
  if (words.size() < 2) throw UsageError(where + ": expected key, menu or close after the frame number");
  const std::string_view verb = words[1];
  const std::size_t wanted = verb == "close" ? 2 : 3;
  if (verb != "key" && verb != "menu" && verb != "close")
    throw UsageError(where + ": unknown event " + Quoted(verb) + " (expected key, menu or close)");
  if (words.size() != wanted) {
    const char* form = verb == "key" ? "FRAME key NAME" : verb == "menu" ? "FRAME menu ITEM" : "FRAME close";
    throw UsageError(where + ": expected " + form);
  }

  if (verb == "close") {
    event.message = Message::CloseRequest();
  } else if (verb == "menu") {
    const std::optional<MenuItem> item = FindMenuItem(words[2]);
    if (!item)
      throw UsageError(where + ": unknown menu item " + Quoted(words[2]) + " (one of " + MenuItemNames() + ")");
    event.message = Message::Menu(*item);
  } else {
    std::optional<int> code;
    for (const KeyName& key : kKeyNames)
      if (key.name == words[2]) code = key.code;
    if (!code) {
      if (const std::optional<std::uint64_t> number = Decimal(words[2], kLastKeyCode)) code = static_cast<int>(*number);
    }
    if (!code)
      throw UsageError(where + ": unknown key " + Quoted(words[2]) +
                       " (Left, Right, Up, Down, Enter or a key code from 0 to " + std::to_string(kLastKeyCode) + ")");
    event.message = Message::Key(*code);
  }
  return event;
}

}  // namespace

bool FrameSet::Contains(int frame) const {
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
    const std::size_t comma = std::min(list.find(',', at), list.size());
    const std::string_view item = list.substr(at, comma - at);
    const std::size_t dash = item.find('-');
    const int first = FrameNumber(item.substr(0, dash), what);
    const int last = dash == std::string_view::npos ? first : FrameNumber(item.substr(dash + 1), what);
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
    if (name.rfind("--", 0) != 0) throw UsageError("unexpected argument " + Quoted(name));
    if (const std::size_t equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.erase(equals);
    }
    constexpr std::array<std::string_view, 7> kValued = {"--data",  "--seed", "--frames",    "--input",
                                                         "--trace", "--png",  "--png-frames"};
    if (std::find(kValued.begin(), kValued.end(), name) == kValued.end())
      throw UsageError("unknown option " + Quoted(name));
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      value = args[++i];
    }
    if (value->empty()) throw UsageError(name + " needs a value");

    if (name == "--data") {
      // The game appends "\gb.bmp" and the like to the folder, so it ends without a separator.
      std::string dir = *value;
      while (!dir.empty() && dir.back() == '/') dir.pop_back();
      options.dataDir = dir;
    } else if (name == "--seed") {
      const std::optional<std::uint64_t> seed = Decimal(*value, std::numeric_limits<std::uint64_t>::max());
      if (!seed) throw UsageError("--seed: expected a whole number from 0, found " + Quoted(*value));
      options.seed = *seed;
    } else if (name == "--frames") {
      const std::optional<std::uint64_t> frames = Decimal(*value, kMaxFrame);
      if (!frames) throw UsageError("--frames: expected a whole number from 0, found " + Quoted(*value));
      options.frames = static_cast<int>(*frames);
    } else if (name == "--input") {
      options.inputFile = *value;
    } else if (name == "--trace") {
      options.traceFile = *value;
    } else if (name == "--png") {
      options.pngDir = *value;
    } else {
      options.pngFrames = ParseFrameList(*value);
      pngFramesGiven = true;
    }
  }
  if (pngFramesGiven && options.pngDir.empty()) throw UsageError("--png-frames needs --png DIR");
  return options;
}

std::vector<ScriptEvent> ParseInput(std::istream& in, const std::string& source) {
  std::vector<ScriptEvent> script;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0].front() == '#') continue;
    ScriptEvent event = ParseEvent(words, source + ", line " + std::to_string(number));
    event.line = number;
    script.push_back(event);
  }
  return script;
}

}  // namespace sim
