// Picture surfaces and the block transfers between them. The same code runs on every
// platform, so a headless frame is pixel for pixel the real frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GlyphFont;

// Pixels are 0x00RRGGBB.
constexpr std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

struct Surface {
  Surface() = default;
  Surface(int width, int height, std::uint32_t fill = 0);

  std::uint32_t Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  std::uint32_t& Pixel(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }

  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // row by row from the top
  std::uint32_t backColor = 0;        // what Clear fills with
  std::uint32_t textColor = 0;        // colour of TextOutA's glyphs
  const GlyphFont* font = nullptr;    // TextOutA draws nothing without one
};

enum class RasterOp : std::uint32_t {
  SRCCOPY,   // the source replaces the destination
  SRCPAINT,  // the source is ORed into the destination
};

// Copies a w by h block from (srcX, srcY) of src to (x, y) of dst. Both rectangles are
// clipped to their surfaces: nothing outside either surface is read or written.
void BitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int srcX, int srcY, RasterOp op);

// Scales the source rectangle onto the destination rectangle, nearest pixel, no smoothing
// (at half size every other row and column is dropped). Clipped like BitBlt.
void StretchBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int srcX, int srcY, int srcW, int srcH,
                RasterOp op);

// A surface kept small while it waits to be shown again: each row as runs of one colour, a row
// that repeats the one above it (as every row of a picture stretched to a whole multiple does)
// as a single mark.
class PackedSurface {
 public:
  PackedSurface() = default;
  explicit PackedSurface(const Surface& surface);
  // The surface as it was packed, into `surface`, whose memory is reused when it fits.
  void UnpackInto(Surface& surface) const;
  // The memory its runs take, in bytes.
  std::size_t RunBytes() const { return runs_.capacity() * sizeof(Run); }

 private:
  struct Run {
    std::uint32_t length;  // pixels; 0: the row repeats the row above
    std::uint32_t color;
  };
  Surface shape_;  // the surface without its pixels
  std::vector<Run> runs_;
};

// Fills the whole surface with its background colour.
void Clear(Surface& surface);

// Draws the first count characters of text with their top-left corner at (x, y) in the
// surface's font and text colour; only the glyphs' own pixels change.
void TextOutA(Surface& dst, int x, int y, const char* text, int count);
