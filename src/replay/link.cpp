// Links that carry a replay or a maze in their fragment: the text deflated (raw, as the browsers'
// CompressionStream("deflate-raw") makes it) in base64url. Bounded before and after inflating.
#include "replay/link.h"

#include <zlib.h>

#include <array>
#include <sstream>

#include "level/level_file.h"
#include "platform/regular_file.h"
#include "replay/replay.h"

namespace replay {

namespace {

// The 64 digits of base64url in order of value, so a character's index is the six bits it stands
// for; the reverse table in FromBase64Url is built from this same string.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

struct KindName {
  LinkKind kind;
  std::string_view fragment;  // what the fragment starts with
  std::size_t maxText;        // the most its text may inflate to
};
// Both kinds of link, in the order NameOf indexes them: a replay may unpack to
// kMaxReplayTextBytes, a maze to no more than a level file may hold.
constexpr std::array<KindName, 2> kKinds = {{
    {LinkKind::Replay, "replay=", kMaxReplayTextBytes},
    {LinkKind::Maze, "maze=", static_cast<std::size_t>(kLevelFileMaxBytes)},
}};

const KindName& NameOf(LinkKind kind) { return kind == LinkKind::Replay ? kKinds[0] : kKinds[1]; }

// Emits a character for each six bits as they fill up and writes no '=' padding: 1 byte gives 2
// characters, 2 give 3, 3 give 4, which is what the reserve of (n * 4 + 2) / 3 makes room for.
std::string Base64Url(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char byte : bytes) {
    bits = (bits << 8) | static_cast<std::uint8_t>(byte);
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += kAlphabet[(bits >> count) & 63];
    }
  }
  // The leftover 2 or 4 bits, moved to the top of a last character with zeros below them.
  if (count > 0) text += kAlphabet[(bits << (6 - count)) & 63];
  return text;
}

// Reads padding-free base64url back to bytes; a byte is emitted whenever eight bits have gathered,
// and the low bits left over at the end are the zero fill that Base64Url added, so they are
// dropped.
std::string FromBase64Url(std::string_view text) {
  std::array<int, 256> value{};
  value.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    value[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<int>(i);
  // A length of 4k+1 leaves one lone character, only 6 bits, which no encoder makes from whole
  // bytes; lengths of 4k+2 and 4k+3 end in 1 or 2 whole bytes.
  if (text.size() % 4 == 1) throw LinkError("the link is cut short or damaged (its base64url ends mid-byte)");
  std::string bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int v = value[static_cast<std::uint8_t>(c)];
    if (v < 0) throw LinkError("the link is damaged: it holds a character that is not base64url");
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

std::string Deflate(std::string_view text) {
  z_stream stream{};
  // Raw deflate: no header, as "deflate-raw" in the browsers.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw LinkError("cannot compress");
  // deflateBound gives room for the whole output, so a single Z_FINISH call is enough; the string
  // is then cut to what was written.
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw LinkError("cannot compress");
  return out;
}

// Inflates chunk by chunk and checks the running size before appending, so a small link that
// expands hugely stops at maxText instead of being held in memory.
std::string Inflate(std::string_view bytes, std::size_t maxText, std::string_view what) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) throw LinkError("cannot decompress");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string text;
  std::array<char, 16384> chunk;
  int status = Z_OK;
  // The loop ends on Z_STREAM_END, on an error, or on Z_BUF_ERROR when the input runs out before
  // the stream ends.
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = chunk.size() - stream.avail_out;
    if (text.size() + made > maxText) {
      inflateEnd(&stream);
      throw LinkError("the link's " + std::string(what) + " is larger than " + std::to_string(maxText / 1024) +
                      " KiB once unpacked");
    }
    text.append(chunk.data(), made);
  }
  // Whole only when the deflate stream ended and used every input byte; trailing bytes or a
  // truncated stream are both reported as damage.
  const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!whole) throw LinkError("the link is cut short or damaged (its " + std::string(what) + " does not unpack)");
  return text;
}

}  // namespace

std::string EncodeLink(std::string_view site, LinkKind kind, std::string_view text) {
  return std::string(site) + "#" + std::string(NameOf(kind).fragment) + Base64Url(Deflate(text));
}

bool IsLink(std::string_view text) {
  for (const KindName& kind : kKinds)
    if (text.find("#" + std::string(kind.fragment)) != std::string_view::npos) return true;
  return false;
}

// The length is checked first, before any decoding; with no '#', the whole text is taken as the
// fragment.
Link DecodeLink(std::string_view link) {
  if (link.size() > kMaxLinkBytes)
    throw LinkError("the link is longer than " + std::to_string(kMaxLinkBytes / 1024) + " KiB");
  const std::size_t hash = link.find('#');
  const std::string_view fragment = hash == std::string_view::npos ? link : link.substr(hash + 1);
  for (const KindName& kind : kKinds) {
    if (!fragment.starts_with(kind.fragment)) continue;
    const std::string_view what = kind.kind == LinkKind::Replay ? "replay" : "maze";
    return {kind.kind, Inflate(FromBase64Url(fragment.substr(kind.fragment.size())), kind.maxText, what)};
  }
  throw LinkError("not a link to a replay or a maze (its fragment starts with neither #replay= nor #maze=)");
}

// Only text holding "#replay=" or "#maze=" is taken as a link; anything else, a bare fragment
// included, is read as a file's name. LinkError becomes InputError prefixed "the link: ".
Script ReadScript(const std::string& fileOrLink) {
  if (IsLink(fileOrLink)) {
    Link link;
    try {
      link = DecodeLink(fileOrLink);
    } catch (const LinkError& error) {
      throw InputError(std::string("the link: ") + error.what());
    }
    // A maze link decodes without error but carries a level file, not a script.
    if (link.kind != LinkKind::Replay) throw InputError("the link: a link to a maze, not to a replay");
    std::istringstream in(link.text);
    return ParseScript(in, "the link");
  }
  const FileContents file = ReadRegularFile(fileOrLink, kMaxScriptFileBytes);
  if (file.problem != FileProblem::None) throw InputError("cannot read " + fileOrLink);
  std::istringstream in(std::string(file.bytes.begin(), file.bytes.end()));
  return ParseScript(in, fileOrLink);
}

}  // namespace replay
