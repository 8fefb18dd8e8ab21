#include "bitmap.h"

#include <algorithm>
#include <vector>

#include "regular_file.h"

namespace {

constexpr std::int64_t kLargestSide = 16384;  // pixels; our sheet is a few hundred
constexpr std::uint32_t kRgb = 0;             // compression: rows as they are
constexpr std::uint32_t kRle8 = 1;            // runs of 8-bit palette indices
constexpr std::uint32_t kRle4 = 2;            // runs of 4-bit palette indices
constexpr std::uint32_t kBitFields = 3;       // rows as they are, with colour masks
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kCoreHeaderBytes = 12;  // the oldest header: 16-bit sizes, no compression
constexpr std::size_t kInfoHeaderBytes = 40;

std::uint32_t Le(const std::uint8_t* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

LoadedPicture Refuse(std::string why) {
  LoadedPicture result;
  result.error = std::move(why);
  return result;
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;  // of the mask's lowest bit
  int bits = 0;   // set bits in the mask

  explicit Channel(std::uint32_t m) : mask(m) {
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u) != 0) ++bits;
  }
  std::uint32_t Of(std::uint32_t pixel) const {
    if (bits == 0) return 0;
    const std::uint32_t value = (pixel & mask) >> shift;
    const std::uint32_t top = (std::uint32_t{1} << std::min(bits, 31)) - 1;
    return (std::min(value, top) * 255 + top / 2) / top;
  }
};

// What the header says, once it has been checked against the file's length.
struct Layout {
  std::int64_t width = 0;
  std::int64_t rows = 0;
  bool topDown = false;
  int bits = 0;
  std::uint32_t compression = kRgb;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue for 16 and 32 bits
  std::size_t pixelsAt = 0;            // offset of the pixel data in the file
};

// Reads and checks the file and info headers; an error says why the picture cannot come from
// these bytes. Every size is checked before anything is made, so damaged bytes never have the
// game ask for gigabytes.
std::string ReadLayout(const std::uint8_t* data, std::size_t size, Layout& layout) {
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return "it is not a BMP file";
  if (size < kFileHeaderBytes + 4) return "the file ends inside its header";
  const std::size_t headerBytes = Le(data + kFileHeaderBytes, 4);
  const bool core = headerBytes == kCoreHeaderBytes;
  if (!core && headerBytes < kInfoHeaderBytes)
    return "its header has an unknown size of " + std::to_string(headerBytes);
  // The sizes first: they say most plainly what is wrong with a damaged header.
  const std::uint8_t* info = data + kFileHeaderBytes;
  if (size < kFileHeaderBytes + (core ? 12 : 20)) return "the file ends inside its header";
  std::int64_t height = 0;
  if (core) {
    layout.width = Le(info + 4, 2);
    height = Le(info + 6, 2);
  } else {
    layout.width = static_cast<std::int32_t>(Le(info + 4, 4));
    height = static_cast<std::int32_t>(Le(info + 8, 4));
  }
  layout.topDown = height < 0;
  layout.rows = height < 0 ? -height : height;
  if (layout.width > kLargestSide || layout.rows > kLargestSide)
    return "its header claims " + std::to_string(layout.width) + " by " + std::to_string(layout.rows) + " pixels";
  if (size - kFileHeaderBytes < (core ? kCoreHeaderBytes : kInfoHeaderBytes)) return "the file ends inside its header";
  if (core) {
    layout.bits = static_cast<int>(Le(info + 10, 2));
  } else {
    layout.bits = static_cast<int>(Le(info + 14, 2));
    layout.compression = Le(info + 16, 4);
  }
  if (layout.width <= 0 || layout.rows == 0) return "it has no pixels";

  const bool rle = layout.compression == kRle8 || layout.compression == kRle4;
  const bool known = (layout.compression == kRgb && (layout.bits == 1 || layout.bits == 4 || layout.bits == 8 ||
                                                     layout.bits == 16 || layout.bits == 24 || layout.bits == 32)) ||
                     (layout.compression == kBitFields && (layout.bits == 16 || layout.bits == 32)) ||
                     (layout.compression == kRle8 && layout.bits == 8) ||
                     (layout.compression == kRle4 && layout.bits == 4);
  if (!known)
    return "its pixels are of a kind the game does not read (" + std::to_string(layout.bits) + " bits, compression " +
           std::to_string(layout.compression) + ")";
  if (rle && layout.topDown) return "its runs of pixels are stored top down, which a BMP cannot be";

  // Colour masks follow a 40-byte header; later headers hold them inside.
  std::size_t after = kFileHeaderBytes + headerBytes;
  if (layout.compression == kBitFields) {
    if (headerBytes == kInfoHeaderBytes) after += 12;
    if (size < kFileHeaderBytes + kInfoHeaderBytes + 12) return "the file ends inside its header";
    for (int i = 0; i < 3; ++i) layout.masks[i] = Le(info + 40 + 4 * i, 4);
  } else if (layout.bits == 16) {
    layout.masks[0] = 0x7C00;
    layout.masks[1] = 0x03E0;
    layout.masks[2] = 0x001F;
  } else if (layout.bits == 32) {
    layout.masks[0] = 0x00FF0000;
    layout.masks[1] = 0x0000FF00;
    layout.masks[2] = 0x000000FF;
  }
  if (after > size) return "the file ends inside its header";

  if (layout.bits <= 8) {
    const std::size_t entryBytes = core ? 3 : 4;
    std::size_t colours = core ? 0 : Le(info + 32, 4);
    const std::size_t most = std::size_t{1} << layout.bits;
    if (colours == 0 || colours > most) colours = most;
    if ((size - after) / entryBytes < colours) return "the file ends inside its colour table";
    layout.palette.resize(most, 0);
    for (std::size_t i = 0; i < colours; ++i) {
      const std::uint8_t* entry = data + after + i * entryBytes;
      layout.palette[i] = Rgb(entry[2], entry[1], entry[0]);
    }
  }

  layout.pixelsAt = Le(data + 10, 4);
  if (layout.pixelsAt > size) return "its pixels would start past the end of the file";
  if (!rle) {
    const std::int64_t rowBytes = (layout.width * layout.bits + 31) / 32 * 4;
    if (rowBytes * layout.rows > static_cast<std::int64_t>(size - layout.pixelsAt))
      return "the file is too short for the " + std::to_string(layout.width) + " by " + std::to_string(layout.rows) +
             " pixels its header claims";
  }
  return "";
}

void DecodeRows(const std::uint8_t* data, const Layout& layout, Surface& surface) {
  const std::int64_t rowBytes = (layout.width * layout.bits + 31) / 32 * 4;
  const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);
  for (int row = 0; row < surface.height; ++row) {
    const std::int64_t stored = layout.topDown ? row : surface.height - 1 - row;
    const std::uint8_t* line = data + layout.pixelsAt + stored * rowBytes;
    for (int col = 0; col < surface.width; ++col) {
      std::uint32_t colour = 0;
      switch (layout.bits) {
        case 1:
          colour = layout.palette[(line[col / 8] >> (7 - col % 8)) & 1u];
          break;
        case 4:
          colour = layout.palette[(line[col / 2] >> (col % 2 == 0 ? 4 : 0)) & 0xFu];
          break;
        case 8:
          colour = layout.palette[line[col]];
          break;
        case 24:
          colour = Rgb(line[3 * col + 2], line[3 * col + 1], line[3 * col]);
          break;
        default: {  // 16 and 32 bits through their masks
          const std::uint32_t pixel = Le(line + col * (layout.bits / 8), layout.bits / 8);
          colour = Rgb(static_cast<std::uint8_t>(red.Of(pixel)), static_cast<std::uint8_t>(green.Of(pixel)),
                       static_cast<std::uint8_t>(blue.Of(pixel)));
        }
      }
      surface.Pixel(col, row) = colour;
    }
  }
}

// Runs of palette indices, bottom row first. Pixels a run skips keep colour 0 of the palette;
// runs that would leave the picture are cut at its edge.
std::string DecodeRuns(const std::uint8_t* data, std::size_t size, const Layout& layout, Surface& surface) {
  surface.pixels.assign(surface.pixels.size(), layout.palette[0]);
  const bool four = layout.compression == kRle4;
  std::int64_t x = 0;
  std::int64_t y = 0;  // counted from the bottom
  const auto put = [&](std::uint32_t index) {
    if (x < surface.width && y < surface.height)
      surface.Pixel(static_cast<int>(x), static_cast<int>(surface.height - 1 - y)) = layout.palette[index];
    ++x;
  };
  std::size_t at = layout.pixelsAt;
  while (y < surface.height) {
    if (size - at < 2) return "its runs of pixels end before the picture does";
    const std::uint8_t count = data[at];
    const std::uint8_t value = data[at + 1];
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(four ? (i % 2 == 0 ? value >> 4 : value & 0xFu) : value);
      continue;
    }
    if (value == 0) {  // end of the row
      x = 0;
      ++y;
    } else if (value == 1) {  // end of the picture
      return "";
    } else if (value == 2) {  // a jump right and up
      if (size - at < 2) return "its runs of pixels end before the picture does";
      x += data[at];
      y += data[at + 1];
      at += 2;
    } else {  // `value` indices as they are, padded to whole 16-bit words
      const std::size_t bytes = four ? (value + 1u) / 2 : value;
      const std::size_t padded = bytes + (bytes & 1u);
      if (size - at < padded) return "its runs of pixels end before the picture does";
      for (int i = 0; i < value; ++i)
        put(four ? (i % 2 == 0 ? data[at + static_cast<std::size_t>(i / 2)] >> 4
                               : data[at + static_cast<std::size_t>(i / 2)] & 0xFu)
                 : data[at + static_cast<std::size_t>(i)]);
      at += padded;
    }
  }
  return "";
}

}  // namespace

LoadedPicture LoadBmpFile(const std::string& path) {
  const FileContents file = ReadRegularFile(path, kBmpFileMaxBytes);
  if (file.problem != FileProblem::None) return Refuse(DescribeFileProblem(file.problem, kBmpFileMaxBytes));
  return DecodeBmp(file.bytes.data(), file.bytes.size());
}

LoadedPicture DecodeBmp(const std::uint8_t* data, std::size_t size) {
  Layout layout;
  std::string error = ReadLayout(data, size, layout);
  if (!error.empty()) return Refuse(std::move(error));
  LoadedPicture result;
  result.surface = Surface(static_cast<int>(layout.width), static_cast<int>(layout.rows));
  if (layout.compression == kRle8 || layout.compression == kRle4) {
    error = DecodeRuns(data, size, layout, result.surface);
    if (!error.empty()) return Refuse(std::move(error));
  } else {
    DecodeRows(data, layout, result.surface);
  }
  return result;
}
