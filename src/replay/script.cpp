// The input script and the replay: one message a line, each served in its frame, and a replay's
// header lines.
#include <algorithm>
#include <array>
#include <charconv>
#include <istream>

#include "replay/replay.h"

namespace replay {

namespace {

// The key names of the input script, and the letters of a keys line; any other key is given by
// its decimal code on a line of its own.
struct KeyName {
  // The word a "key" line names the key by, as in "12 key Left", and as AppendEvent writes it
  // back.
  std::string_view name;
  // The one-letter form a "keys" line uses for this key; ParseKeys matches it and AppendEvents
  // writes it.
  std::string_view letter;
  // Compared with Message::keyCode, both when reading and when writing a named key.
  int code;
};
constexpr std::array<KeyName, 5> kKeyNames = {{
    {"Left", "L", KeyCode::Left},
    {"Right", "R", KeyCode::Right},
    {"Up", "U", KeyCode::Up},
    {"Down", "D", KeyCode::Down},
    {"Enter", "E", KeyCode::Enter},
}};
// The largest decimal code a "key" line may give, so "key 13" is read but "key 300" is refused.
constexpr int kLastKeyCode = 255;  // key codes are one byte

// An event's frame: start-up's message step, before frame 0.
constexpr std::string_view kStartUp = "start";
// The verbs of an event line, after its frame number.
constexpr std::string_view kKey = "key";
constexpr std::string_view kMenu = "menu";
constexpr std::string_view kClose = "close";
constexpr std::string_view kFocusLost = "focus-lost";
// A line of keys: "keys 57 L +6 U +4 R D".
constexpr std::string_view kKeys = "keys";
// A replay's keys lines hold this many keys at most, so that they read well.
constexpr std::size_t kKeysPerLine = 32;

// The named key of a key message, or null.
const KeyName* NamedKey(const Message& message) {
  // Only KeyDown messages can match, so a message of another kind gives null even if its keyCode
  // equals a named code.
  const auto named = std::find_if(kKeyNames.begin(), kKeyNames.end(), [&](const KeyName& key) {
    return message.kind == Message::Kind::KeyDown && key.code == message.keyCode;
  });
  return named != kKeyNames.end() ? &*named : nullptr;
}

void AppendNumber(std::string& out, int value) {
  // Sixteen chars hold any int, at most 11 with its sign, so to_chars always fits and its status
  // goes unread.
  char number[16];
  const auto [end, status] = std::to_chars(number, number + sizeof number, value);
  out.append(number, end);
}

// Start-up's frame, kStartUpFrame, is written as "start", which ParseFrame reads back as
// kStartUpFrame.
void AppendFrame(std::string& out, int frame) {
  if (frame == kStartUpFrame)
    out += kStartUp;
  else
    AppendNumber(out, frame);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Splits on spaces and tabs only, and runs of blanks give no empty words: "  5  key  Left " gives
// 5, key, Left. The views point into `line`, so they must not outlive it.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    // The last word has no blank after it: find_first_of gives npos, and min cuts it to the line's
    // end.
    const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// Lists the name of each entry that has an item, comma-separated, for an unknown-item message.
std::string MenuItemNames() {
  std::string names;
  for (const MenuEntry& entry : kMenuBar) {
    if (!entry.item) continue;
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  return names;
}

// An event's frame: a frame number, or start.
int ParseFrame(std::string_view word, const std::string& where) {
  // ParseWholeNumber refuses signs, so "-1" is an error and only the word start gives
  // kStartUpFrame; the kMaxFrame limit keeps the cast to int in range.
  const std::optional<std::uint64_t> frame = ParseWholeNumber(word, kMaxFrame);
  if (!frame && word != kStartUp)
    throw InputError(where + ": expected a frame number (a whole number from 0, or start), found " + Quoted(word));
  return frame ? static_cast<int>(*frame) : kStartUpFrame;
}

// One event line; `where` names the file and line.
ScriptEvent ParseEvent(const std::vector<std::string_view>& words, const std::string& where) {
  ScriptEvent event;
  event.frame = ParseFrame(words[0], where);
  // words[0] exists because ParseScript skips blank lines before calling.
  if (words.size() < 2) throw InputError(where + ": expected key, menu, close or focus-lost after the frame number");
  const std::string_view verb = words[1];
  if (verb != kKey && verb != kMenu && verb != kClose && verb != kFocusLost)
    throw InputError(where + ": unknown event " + Quoted(verb) + " (expected key, menu, close or focus-lost)");
  // key and menu take one argument and close and focus-lost none, so "3 close" has two words and
  // "3 key Left" three.
  const std::size_t wanted = verb == kKey || verb == kMenu ? 3 : 2;
  if (words.size() != wanted)
    throw InputError(where + ": expected FRAME " + std::string(verb) +
                     (wanted == 3 ? verb == kKey ? " NAME" : " ITEM" : ""));

  if (verb == kClose) {
    event.message = Message::CloseRequest();
  } else if (verb == kFocusLost) {
    event.message = Message::FocusLost();
  } else if (verb == kMenu) {
    const std::optional<MenuItem> item = FindMenuItem(words[2]);
    if (!item)
      throw InputError(where + ": unknown menu item " + Quoted(words[2]) + " (one of " + MenuItemNames() + ")");
    event.message = Message::Menu(*item);
  } else {
    // Names are tried before numbers: "Left" gives KeyCode::Left, and otherwise a decimal code
    // from 0 to kLastKeyCode, as in "key 13".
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

// A keys line, "keys FRAME" and then the keys by their letters in the order served, each "+N"
// moving on N frames: its events, each of line `line`, appended to `events`.
void ParseKeys(const std::vector<std::string_view>& words, int line, const std::string& where,
               std::vector<ScriptEvent>& events) {
  if (words.size() < 3)
    throw InputError(where + ": expected keys, the frame it starts in and the keys by their letters (keys 12 L +3 U)");
  // Held in 64 bits so that adding a +N of up to kMaxFrame cannot overflow before the check
  // against kMaxFrame.
  std::int64_t frame = ParseFrame(words[1], where);
  for (std::size_t i = 2; i < words.size(); ++i) {
    const std::string_view word = words[i];
    // front() is never taken on an empty word, since Words yields none; a lone "+" leaves an empty
    // number, which ParseWholeNumber refuses.
    if (word.front() == '+') {
      const std::optional<std::uint64_t> moves = ParseWholeNumber(word.substr(1), kMaxFrame);
      if (!moves) throw InputError(where + ": expected +N, a number of frames to move on, found " + Quoted(word));
      frame += static_cast<std::int64_t>(*moves);
      if (frame > static_cast<std::int64_t>(kMaxFrame))
        throw InputError(where + ": " + Quoted(word) + " moves on past the last frame there can be");
      // A +N with no key after it would move on to nothing, so it is refused.
      if (i + 1 == words.size())
        throw InputError(where + ": expected a key after " + Quoted(word) + " (was the line cut short?)");
      continue;
    }
    const auto key =
        std::find_if(kKeyNames.begin(), kKeyNames.end(), [&](const KeyName& k) { return k.letter == word; });
    if (key == kKeyNames.end())
      throw InputError(where + ": unknown key " + Quoted(word) +
                       " in a keys line (L, R, U, D or E for Left, Right, Up, Down and Enter; +N moves on N frames)");
    // Every event of one keys line carries that line's number, which the frame-range check in
    // ParseScript reports.
    events.push_back({static_cast<int>(frame), Message::Key(key->code), line});
  }
}

// What a replay's header lines have said so far.
struct HeaderLines {
  // The flags let ParseHeaderLine refuse a second seed, levels or frames line, and let ParseScript
  // refuse a replay lacking one.
  ReplayHeader header;
  // Set by the first line of any kind after the maze's lines, even a blank or a comment; a maze
  // line after that is refused.
  bool mazeEnded = false;  // a line came after the maze's lines
  bool seed = false;
  bool levels = false;
  bool frames = false;
};

// The time of day in ticks, absolute ("5529600") or a change from the value before ("+26").
std::int32_t ParseTimeTicks(std::string_view word, const std::vector<std::int32_t>& before, const std::string& where) {
  // A change needs a value before it: "+26" after 5529600 gives 5529626, but as the first time of
  // day it is refused.
  const bool change = !word.empty() && (word.front() == '+' || word.front() == '-');
  if (change && before.empty())
    throw InputError(where + ": the first time of day must be whole ticks since midnight, found " + Quoted(word));
  const std::optional<std::uint64_t> amount =
      ParseWholeNumber(change ? word.substr(1) : word, static_cast<std::uint64_t>(kTimeOfDayTicks - 1));
  // -1 marks an unreadable word, for the range check below; a change that falls below 0 or reaches
  // a whole day is refused the same way.
  const std::int64_t ticks = !amount          ? -1
                             : !change        ? static_cast<std::int64_t>(*amount)
                             : word[0] == '+' ? before.back() + static_cast<std::int64_t>(*amount)
                                              : before.back() - static_cast<std::int64_t>(*amount);
  if (ticks < 0 || ticks >= kTimeOfDayTicks)
    throw InputError(where + ": expected a time of day from 0 to " + std::to_string(kTimeOfDayTicks - 1) +
                     " ticks of 1/" + std::to_string(kTimeOfDayTicksPerSecond) + " s, found " + Quoted(word));
  return static_cast<std::int32_t>(ticks);
}

// A header line of a replay.
void ParseHeaderLine(const std::vector<std::string_view>& words, HeaderLines& lines, const std::string& where) {
  const std::string_view name = words[0];
  // The flag is set before the value count is checked, and either failure throws.
  const auto once = [&](bool& said) {
    if (said) throw InputError(where + ": a second " + std::string(name) + " line");
    said = true;
    if (words.size() != 2) throw InputError(where + ": expected " + std::string(name) + " and one value");
  };
  if (name == "seed") {
    once(lines.seed);
    const std::optional<std::uint64_t> seed = ParseWholeNumber(words[1], std::numeric_limits<std::uint64_t>::max());
    if (!seed) throw InputError(where + ": expected a whole number for the seed, found " + Quoted(words[1]));
    lines.header.seed = *seed;
  } else if (name == "levels") {
    once(lines.levels);
    const std::string_view digest = words[1];
    // Only lowercase hex is taken, 16 digits exactly.
    if (digest.size() != 16 || digest.find_first_not_of("0123456789abcdef") != std::string_view::npos)
      throw InputError(where + ": expected the levels' digest, 16 hex digits, found " + Quoted(digest));
    lines.header.levelsDigest = digest;
  } else if (name == "time") {
    // Time lines may repeat: each appends, and a change counts from the last value, even one on an
    // earlier line.
    if (words.size() < 2) throw InputError(where + ": expected time and one or more times of day");
    for (std::size_t i = 1; i < words.size(); ++i)
      lines.header.timeTicks.push_back(ParseTimeTicks(words[i], lines.header.timeTicks, where));
  } else if (name == "frames") {
    once(lines.frames);
    const std::optional<std::uint64_t> frames = ParseWholeNumber(words[1], kMaxReplayFrames);
    if (!frames)
      throw InputError(where + ": expected a frame count from 0 to " + std::to_string(kMaxReplayFrames) + ", found " +
                       Quoted(words[1]));
    lines.header.frames = static_cast<int>(*frames);
  } else {
    throw InputError(where + ": unknown line " + Quoted(name) + " (an event starts with its frame number, or keys)");
  }
}

}  // namespace

// Digits only, so a sign, a blank or a "0x" gives nullopt: "007" gives 7, and "" gives nullopt.
// from_chars reports a value past 64 bits as an error, and `max` bounds the rest.
std::optional<std::uint64_t> ParseWholeNumber(std::string_view text, std::uint64_t max) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

Script ParseScript(std::istream& in, const std::string& source) {
  Script script;
  std::optional<HeaderLines> replay;
  std::string line;
  int number = 0;
  // `number` counts from 0; every message and event line names number + 1.
  for (; std::getline(in, line); ++number) {
    const std::string where = source + ", line " + std::to_string(number + 1);
    // A replay's cut last line: the program ended while writing it.
    if (replay && in.eof()) break;
    // Drops a CR, so files with CR LF line ends read as with LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A maze's line is taken as it stands, blanks and all.
    if (replay && (line == "maze" || line.starts_with("maze "))) {
      if (replay->mazeEnded) throw InputError(where + ": the maze's lines must stand together");
      if (!replay->header.maze) replay->header.maze.emplace();
      *replay->header.maze += line.substr(std::min<std::size_t>(line.size(), 5)) + "\r\n";
      continue;
    }
    if (replay && replay->header.maze) replay->mazeEnded = true;
    const std::vector<std::string_view> words = Words(line);
    // A comment is any line whose first word starts with #.
    if (words.empty() || words[0].front() == '#') continue;
    // Once the frames line has come, every later line but blanks and comments is refused.
    if (replay && replay->frames) throw InputError(where + ": the frames line must be the replay's last");
    if (words[0] == "replay") {
      // A second replay line, or one after any event, is refused.
      if (replay || !script.events.empty()) throw InputError(where + ": the replay line must come first");
      const std::optional<std::uint64_t> version =
          words.size() == 2 ? ParseWholeNumber(words[1], 1'000'000) : std::nullopt;
      if (!version) throw InputError(where + ": expected replay and its version number");
      if (*version != kReplayVersion)
        throw InputError(source + ": a replay of another version of the game's rules (replay " + std::string(words[1]) +
                         "; this game plays replay " + std::to_string(kReplayVersion) + ")");
      replay.emplace();
      continue;
    }
    if (words[0] == kKeys) {
      ParseKeys(words, number + 1, where, script.events);
      continue;
    }
    // In a plain script every other line is an event; in a replay only a line starting with start
    // or a number is, and the rest go to ParseHeaderLine.
    if (!replay || words[0] == kStartUp || ParseWholeNumber(words[0], std::numeric_limits<std::uint64_t>::max())) {
      ScriptEvent event = ParseEvent(words, where);
      event.line = number + 1;
      script.events.push_back(event);
      continue;
    }
    ParseHeaderLine(words, *replay, where);
  }
  // A plain script has no header to check.
  if (!replay) return script;

  const auto missing = [&](bool said, const char* what) {
    if (!said) throw InputError(source + ": the replay has no " + what + " line (was it cut short?)");
  };
  missing(replay->seed, "seed");
  missing(replay->levels, "levels");
  missing(replay->frames, "frames");
  // Each event must fall before the frames line's count; start-up's events, at kStartUpFrame,
  // always do.
  for (const ScriptEvent& event : script.events)
    if (event.frame >= replay->header.frames)
      throw InputError(source + ", line " + std::to_string(event.line) + ": an event in frame " +
                       std::to_string(event.frame) + ", beyond the replay's " + std::to_string(replay->header.frames) +
                       " frames");
  script.replay = std::move(replay->header);
  return script;
}

// A key with no name is written as its code, which ParseEvent reads back through its decimal path.
void AppendEvent(std::string& out, int frame, const Message& message) {
  AppendFrame(out, frame);
  out += ' ';
  switch (message.kind) {
    case Message::Kind::KeyDown: {
      out += kKey;
      out += ' ';
      if (const KeyName* named = NamedKey(message))
        out += named->name;
      else
        AppendNumber(out, message.keyCode);
      break;
    }
    case Message::Kind::MenuCommand:
      out += kMenu;
      out += ' ';
      out += MenuItemName(message.item);
      break;
    case Message::Kind::Close:
      out += kClose;
      break;
    case Message::Kind::LostFocus:
      out += kFocusLost;
      break;
  }
}

void AppendEvents(std::string& out, std::span<const ScriptEvent> events) {
  // These two describe the keys line still open, which has no line end yet.
  std::size_t keys = 0;  // in the keys line being written; 0 when none is
  int frame = 0;         // of that line's last key
  for (const ScriptEvent& event : events) {
    const KeyName* key = NamedKey(event.message);
    // A line goes on forward only: a script's lines may go back in frames.
    const bool goesOn = key && keys > 0 && keys < kKeysPerLine && event.frame >= frame;
    if (keys > 0 && !goesOn) {
      out += '\n';
      keys = 0;
    }
    // Any other event closes the open keys line first and then takes a line of its own, so the
    // order read back is unchanged.
    if (!key) {
      AppendEvent(out, event.frame, event.message);
      out += '\n';
      continue;
    }
    if (keys == 0) {
      out += kKeys;
      out += ' ';
      AppendFrame(out, event.frame);
    } else if (event.frame > frame) {
      out += " +";
      AppendNumber(out, event.frame - frame);
    }
    out += ' ';
    out += key->letter;
    frame = event.frame;
    ++keys;
  }
  // Ends the last keys line, which no event after it closed.
  if (keys > 0) out += '\n';
}

std::string FormatEvent(int frame, const Message& message) {
  std::string line;
  AppendEvent(line, frame, message);
  return line;
}

// A stable sort keeps each frame's events in script order, with start-up's, at kStartUpFrame,
// first.
EventFeed::EventFeed(std::vector<ScriptEvent> events) : events_(std::move(events)) {
  std::stable_sort(events_.begin(), events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
}

// Unserved events of frames before `frame` are passed over: with events at 2, 2 and 5 and none
// served, Pending(5) gives only the one at 5.
std::span<const ScriptEvent> EventFeed::Pending(int frame) const {
  std::size_t first = next_;
  while (first < events_.size() && events_[first].frame < frame) ++first;
  std::size_t end = first;
  while (end < events_.size() && events_[end].frame == frame) ++end;
  return std::span<const ScriptEvent>(events_).subspan(first, end - first);
}

// events_ is sorted by frame, so lower_bound finds the first event of `frame` or later.
void EventFeed::ServeFrom(int frame) {
  next_ = static_cast<std::size_t>(
      std::lower_bound(events_.begin(), events_.end(), frame,
                       [](const ScriptEvent& event, int value) { return event.frame < value; }) -
      events_.begin());
}

std::span<const ScriptEvent> EventFeed::Serve(int frame) {
  const std::span<const ScriptEvent> due = Pending(frame);
  // An empty span still points where frame's events would start, so next_ moves past any skipped
  // earlier frames even when none are served.
  next_ = static_cast<std::size_t>(due.data() - events_.data()) + due.size();
  return due;
}

}  // namespace replay
