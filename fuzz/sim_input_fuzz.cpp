// Any bytes as an input script or a replay of the replay core: the parser either yields events of
// known kinds, frames from 0 and key codes of one byte, each with its line (a keys line holds
// many), and for a replay a header whose frames hold every event and whose times of day lie
// within the day; or it names what it cannot read. What the recorder would write of the events
// reads back as the same events, one by one and all together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "replay/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const replay::Script script = replay::ParseScript(in, "input");
    int lastLine = 0;
    for (const replay::ScriptEvent& event : script.events) {
      if (event.frame < replay::kStartUpFrame || event.line < lastLine) std::abort();
      if (script.replay && event.frame >= script.replay->frames) std::abort();
      lastLine = event.line;
      const Message& m = event.message;
      switch (m.kind) {
        case Message::Kind::KeyDown:
          if (m.keyCode < 0 || m.keyCode > 255) std::abort();
          break;
        case Message::Kind::MenuCommand:
          if (static_cast<int>(m.item) < 0 || static_cast<int>(m.item) >= kMenuItemCount) std::abort();
          break;
        case Message::Kind::Close:
        case Message::Kind::LostFocus:
          break;
        default:
          std::abort();  // the script has no other kind of message
      }
      // What the recorder would write of it reads back as the same event.
      std::istringstream line(replay::FormatEvent(event.frame, m));
      const replay::Script again = replay::ParseScript(line, "again");
      if (again.events.size() != 1 || again.events[0].frame != event.frame || again.events[0].message.kind != m.kind)
        std::abort();
    }
    std::string written;
    replay::AppendEvents(written, script.events);
    std::istringstream writtenIn(written);
    const replay::Script writtenBack = replay::ParseScript(writtenIn, "written");
    if (writtenBack.events.size() != script.events.size()) std::abort();
    for (std::size_t i = 0; i < script.events.size(); ++i) {
      const replay::ScriptEvent& a = script.events[i];
      const replay::ScriptEvent& b = writtenBack.events[i];
      if (a.frame != b.frame || a.message.kind != b.message.kind || a.message.keyCode != b.message.keyCode ||
          a.message.item != b.message.item)
        std::abort();
    }
    if (script.replay) {
      const replay::ReplayHeader& header = *script.replay;
      if (header.frames < 0 || header.frames > replay::kMaxReplayFrames || header.levelsDigest.size() != 16)
        std::abort();
      for (const std::int32_t ticks : header.timeTicks)
        if (ticks < 0 || ticks >= kTimeOfDayTicks) std::abort();
    }
  } catch (const replay::InputError& error) {
    if (std::string(error.what()).rfind("input", 0) != 0) std::abort();
  }
  return 0;
}
