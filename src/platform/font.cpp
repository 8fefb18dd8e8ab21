/*
 * Draws and measures text with a fixed table of glyph masks for codes kFirst to kLast, and writes
 * that table to bytes and reads it back. Find maps a character to its table slot. Draw clips every
 * inked pixel to the surface and moves a pen by each glyph's advance. Width sums the same advances
 * with the same skipping rules. Bake and FromBaked mirror each other field for field, and
 * FromBaked accepts only bytes holding exactly one full table at the requested pixel size.
 */
#include "font.h"

#include <algorithm>
#include <iterator>

#include "surface.h"

const GlyphFont::Glyph* GlyphFont::Find(char c) const {
  // Going through unsigned char turns bytes above 127 into codes above kLast, even where char is
  // signed, so they are rejected rather than indexing below the table.
  const int code = static_cast<unsigned char>(c);
  if (code < kFirst || code > kLast) return nullptr;
  return &glyphs_[static_cast<std::size_t>(code - kFirst)];
}

void GlyphFont::Draw(Surface& dst, int x, int y, const char* text, int count, std::uint32_t color) const {
  // The pen and pixel positions are 64-bit and are clipped pixel by pixel, so text may start or
  // run off any edge of the surface.
  long long penX = x;
  for (int i = 0; i < count && text[i] != '\0'; ++i) {
    const Glyph* glyph = Find(text[i]);
    // A skipped character does not move the pen, matching Width.
    if (glyph == nullptr) continue;
    for (int row = 0; row < glyph->height; ++row) {
      const long long py = static_cast<long long>(y) + row;
      if (py < 0 || py >= dst.height) continue;
      for (int col = 0; col < glyph->width; ++col) {
        const long long px = penX + col;
        if (px < 0 || px >= dst.width) continue;
        if (glyph->mask[static_cast<std::size_t>(row * glyph->width + col)] != 0)
          dst.pixels[static_cast<std::size_t>(py * dst.width + px)] = color;
      }
    }
    // Advances are read as signed from baked bytes, so the pen may move left.
    penX += glyph->advance;
  }
}

int GlyphFont::Width(const char* text, int count) const {
  int width = 0;
  for (int i = 0; i < count && text[i] != '\0'; ++i)
    if (const Glyph* glyph = Find(text[i])) width += glyph->advance;
  return width;
}

namespace {

// The baked form: the magic, the pixel size, then per glyph from kFirst to kLast its advance
// (signed), width and height, each 16 bits little-endian, and its mask as bits, first pixel in
// the highest bit, rows running on without padding.
constexpr std::uint8_t kBakedMagic[] = {'G', 'B', 'G', 'F'};
// Bounds the width and height read from baked bytes, so one mask holds at most 65536 pixels.
constexpr int kLargestGlyphSide = 256;  // pixels; the score line's glyphs are about ten

// Negative values are written as two's complement, for example -1 as FF FF; Int16 reads them back
// as signed.
void PutInt16(std::vector<std::uint8_t>& out, int value) {
  const auto bits = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
  out.push_back(static_cast<std::uint8_t>(bits >> 8));
}

// Reads the baked bytes front to back; every read past the end leaves `failed` set.
struct BakedReader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  bool failed = false;

  std::span<const std::uint8_t> Take(std::size_t count) {
    // Once failed, every later Take returns an empty span. The position only grows by counts
    // already checked, so the subtraction never wraps.
    if (failed || bytes.size() - at < count) {
      failed = true;
      return {};
    }
    const auto taken = bytes.subspan(at, count);
    at += count;
    return taken;
  }
  int Int16() {
    const auto two = Take(2);
    if (two.empty()) return 0;
    // For example, bytes FF FF give 0xFFFF, which reads as -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(two[0] | two[1] << 8));
  }
};

}  // namespace

std::vector<std::uint8_t> GlyphFont::Bake() const {
  std::vector<std::uint8_t> out(std::begin(kBakedMagic), std::end(kBakedMagic));
  PutInt16(out, pixelSize_);
  for (const Glyph& glyph : glyphs_) {
    PutInt16(out, glyph.advance);
    PutInt16(out, glyph.width);
    PutInt16(out, glyph.height);
    std::uint8_t bits = 0;
    std::size_t count = 0;
    for (const std::uint8_t inked : glyph.mask) {
      // Packs bits with the first pixel ending in the highest bit of each byte.
      bits = static_cast<std::uint8_t>(bits << 1 | (inked != 0 ? 1 : 0));
      if (++count % 8 == 0) {
        out.push_back(bits);
        bits = 0;
      }
    }
    // Left-aligns the leftover bits and pads with zeros. For example, a 10-pixel mask makes one
    // full byte plus a byte holding 2 bits shifted up by 6; FromBaked takes (10 + 7) / 8 = 2
    // bytes.
    if (count % 8 != 0) out.push_back(static_cast<std::uint8_t>(bits << (8 - count % 8)));
  }
  return out;
}

std::unique_ptr<GlyphFont> GlyphFont::FromBaked(std::span<const std::uint8_t> bytes, int pixelSize,
                                                std::string& error) {
  BakedReader in{bytes};
  const auto magic = in.Take(sizeof kBakedMagic);
  if (in.failed || !std::equal(magic.begin(), magic.end(), std::begin(kBakedMagic))) {
    error = "the baked glyphs are not a glyph file";
    return nullptr;
  }
  const int bakedSize = in.Int16();
  // If the size could not be read, the glyph loop fails at once and "end early" is reported
  // instead.
  if (!in.failed && bakedSize != pixelSize) {
    error = "the glyphs were baked at " + std::to_string(bakedSize) + " pixels, not " + std::to_string(pixelSize);
    return nullptr;
  }
  auto font = std::unique_ptr<GlyphFont>(new GlyphFont);
  font->pixelSize_ = pixelSize;
  for (Glyph& glyph : font->glyphs_) {
    glyph.advance = in.Int16();
    glyph.width = in.Int16();
    glyph.height = in.Int16();
    if (in.failed) break;
    // Negative or oversized sides are rejected before they are multiplied into a mask size.
    if (glyph.width < 0 || glyph.height < 0 || glyph.width > kLargestGlyphSide || glyph.height > kLargestGlyphSide) {
      error = "the baked glyphs hold a glyph of " + std::to_string(glyph.width) + " by " +
              std::to_string(glyph.height) + " pixels";
      return nullptr;
    }
    const auto pixels = static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height);
    const auto packed = in.Take((pixels + 7) / 8);
    if (in.failed) break;
    glyph.mask.resize(pixels);
    // Reads bit 7 - i % 8 of byte i / 8, the inverse of Bake's packing.
    for (std::size_t i = 0; i < pixels; ++i) glyph.mask[i] = (packed[i / 8] >> (7 - i % 8)) & 1;
  }
  if (in.failed) {
    error = "the baked glyphs end early";
    return nullptr;
  }
  // Trailing bytes are refused, so only the exact output of Bake is accepted.
  if (in.at != bytes.size()) {
    error = "the baked glyphs have " + std::to_string(bytes.size() - in.at) + " bytes too many";
    return nullptr;
  }
  return font;
}
