// Any bytes as a link, as `gobbler --replay LINK` and gobbler-sim take it: the decoder either
// gives a replay or a maze no larger than its bound, or says why it cannot; a replay it gives is
// read by the replay reader, which either reads it or names what it cannot.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "level/level_file.h"
#include "replay/link.h"
#include "replay/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The bytes as a whole link, and packed into one, so that the inflater sees every stream.
  for (const std::string& link : {bytes, replay::EncodeLink("https://x/", replay::LinkKind::Replay, bytes)}) {
    try {
      const replay::Link decoded = replay::DecodeLink(link);
      const std::size_t bound =
          decoded.kind == replay::LinkKind::Replay ? replay::kMaxReplayTextBytes : std::size_t{kLevelFileMaxBytes};
      if (decoded.text.size() > bound) std::abort();
      if (decoded.kind != replay::LinkKind::Replay) continue;
      std::istringstream in(decoded.text);
      replay::ParseScript(in, "link");
    } catch (const replay::LinkError&) {
    } catch (const replay::InputError& error) {
      if (std::string(error.what()).rfind("link", 0) != 0) std::abort();
    }
  }
  return 0;
}
