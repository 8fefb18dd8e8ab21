// The input script: one message a line, each served in its frame.
#include <algorithm>
#include <array>
#include <charconv>
#include <istream>

#include "replay/replay.h"

namespace replay {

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
  const std::optional<std::uint64_t> frame = ParseWholeNumber(words[0], kMaxFrame);
  if (!frame)
    throw InputError(where + ": expected a frame number (a whole number from 0), found " + Quoted(words[0]));
  event.frame = static_cast<int>(*frame);
  if (words.size() < 2) throw InputError(where + ": expected key, menu or close after the frame number");
  const std::string_view verb = words[1];
  const std::size_t wanted = verb == "close" ? 2 : 3;
  if (verb != "key" && verb != "menu" && verb != "close")
    throw InputError(where + ": unknown event " + Quoted(verb) + " (expected key, menu or close)");
  if (words.size() != wanted) {
    const char* form = verb == "key" ? "FRAME key NAME" : verb == "menu" ? "FRAME menu ITEM" : "FRAME close";
    throw InputError(where + ": expected " + form);
  }

  if (verb == "close") {
    event.message = Message::CloseRequest();
  } else if (verb == "menu") {
    const std::optional<MenuItem> item = FindMenuItem(words[2]);
    if (!item)
      throw InputError(where + ": unknown menu item " + Quoted(words[2]) + " (one of " + MenuItemNames() + ")");
    event.message = Message::Menu(*item);
  } else {
    std::optional<int> code;
    for (const KeyName& key : kKeyNames)
      if (key.name == words[2]) code = key.code;
    if (!code) {
      if (const std::optional<std::uint64_t> number = ParseWholeNumber(words[2], kLastKeyCode))
        code = static_cast<int>(*number);
    }
    if (!code)
      throw InputError(where + ": unknown key " + Quoted(words[2]) +
                       " (Left, Right, Up, Down, Enter or a key code from 0 to " + std::to_string(kLastKeyCode) + ")");
    event.message = Message::Key(*code);
  }
  return event;
}

}  // namespace

std::optional<std::uint64_t> ParseWholeNumber(std::string_view text, std::uint64_t max) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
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

}  // namespace replay
