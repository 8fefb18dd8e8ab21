// The back buffer's font: glyphs rendered once, without anti-aliasing, and reused for every
// text the game writes, so drawing text allocates nothing. The desktop renders them from the
// system's font; the browser reads the same glyphs baked into it at build time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct Surface;

class GlyphFont {
 public:
  // The game asks for "MS Sans Serif" and takes the sans fallback fontconfig offers.
  static constexpr const char* kFamily = "MS Sans Serif";
  // The score line's size: 8.25 points is 11 pixels at 96 dots per inch, but the sans fallback
  // is wider than the game's font, so one pixel less keeps "Score" before x 35, five digits
  // from x 35 before x 70 and "Lives" from x 70 before its digit at x 100.
  static constexpr int kPixelSize = 10;

  // The printable ASCII glyphs of the font fontconfig matches for kFamily, rendered here on the
  // desktop, or as they were baked at build time in the browser. Returns nullptr with a reason
  // in `error` when no font can be opened.
  static std::unique_ptr<GlyphFont> Load(int pixelSize, std::string& error);

  // The glyphs as bytes, for a platform that cannot render the font itself.
  std::vector<std::uint8_t> Bake() const;
  // Reads what Bake wrote; nullptr with a reason in `error` when the bytes are damaged or hold
  // another pixel size.
  static std::unique_ptr<GlyphFont> FromBaked(std::span<const std::uint8_t> bytes, int pixelSize, std::string& error);

  // Draws count characters with their top-left corner at (x, y); characters outside printable
  // ASCII are skipped.
  void Draw(Surface& dst, int x, int y, const char* text, int count, std::uint32_t color) const;

  // The pixel width of the first count characters.
  int Width(const char* text, int count) const;

 private:
  struct Glyph {
    int advance = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> mask;  // 1 where the glyph is inked, row by row
  };
  static constexpr int kFirst = 32;
  static constexpr int kLast = 126;
  const Glyph* Find(char c) const;

  int pixelSize_ = 0;
  std::array<Glyph, kLast - kFirst + 1> glyphs_{};
};
