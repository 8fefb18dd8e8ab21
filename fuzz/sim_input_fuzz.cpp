// Any bytes as an input script of the replay core: the parser either yields events of known kinds,
// frames from 0 and key codes of one byte, each with its line, or names the line it cannot read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "replay/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const std::vector<replay::ScriptEvent> script = replay::ParseInput(in, "input");
    int lastLine = 0;
    for (const replay::ScriptEvent& event : script) {
      if (event.frame < 0 || event.line <= lastLine) std::abort();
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
          break;
        default:
          std::abort();  // the script has no other kind of message
      }
    }
  } catch (const replay::InputError& error) {
    if (std::string(error.what()).rfind("input, line ", 0) != 0) std::abort();
  }
  return 0;
}
