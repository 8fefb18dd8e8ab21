// Links that carry a replay or a maze: SITE#replay=DATA or SITE#maze=DATA, DATA the text
// deflated (raw) in base64url, as the page makes them with the browser's CompressionStream. The
// desktop's programs read them here; the page reads them with the browser's own.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace replay {

// A link that cannot be read; the message says why.
struct LinkError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class LinkKind { Replay, Maze };

struct Link {
  LinkKind kind;
  std::string text;  // the replay or the level file
};

// The longest link read, and the most a replay may unpack to (a maze, as much as a level file).
inline constexpr std::size_t kMaxLinkBytes = 256 * 1024;
inline constexpr std::size_t kMaxReplayTextBytes = 1 << 20;

// The link to `text` on the site at `site` (its address, without a fragment).
std::string EncodeLink(std::string_view site, LinkKind kind, std::string_view text);
// The replay or maze a link carries (the whole link, or its fragment alone); throws LinkError.
Link DecodeLink(std::string_view link);

// True when `text` is a link to a replay or a maze rather than a file's name.
bool IsLink(std::string_view text);

}  // namespace replay
