/*
 * Tests the software drawing routines against reference versions. BitBlt and StretchBlt are
 * compared pixel by pixel with ReferenceBlt and ReferenceStretch, plain per-pixel loops that clip
 * each destination pixel to both surfaces. The rectangles lie across edges, have zero or negative
 * sizes, or reach the limits of int. Destinations start filled with kSentinel, so a write outside
 * the rectangle shows. Text tests check that only glyph pixels change, and that a font baked to
 * bytes and read back draws the same and refuses damaged bytes with a reason.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "fixtures.h"
#include "platform/font.h"
#include "platform/surface.h"

namespace {

// Fill for destination surfaces; a pixel that still holds it was not written.
constexpr std::uint32_t kSentinel = 0x00ABCDEF;

// The transfer as plainly as it can be said: every destination pixel of the rectangle that
// lies in dst and whose source pixel lies in src takes (or ORs in) that source pixel.
Surface ReferenceBlt(Surface dst, long long x, long long y, long long w, long long h, const Surface& src, long long sx,
                     long long sy, RasterOp op) {
  // Copy taken before any write, so SRCPAINT ORs with the destination's value from before the
  // transfer.
  const Surface before = dst;
  for (int dy = 0; dy < dst.height; ++dy)
    for (int dx = 0; dx < dst.width; ++dx) {
      // Arithmetic is in long long because cases pass INT_MAX and INT_MIN. For example, dx = 0
      // with x = INT_MIN gives col = 2147483648, which does not fit in int.
      const long long col = dx - x, row = dy - y;
      if (col < 0 || row < 0 || col >= w || row >= h) continue;
      // The source coordinate is clipped on its own: a destination pixel inside the rectangle
      // stays untouched when its source pixel lies off src.
      const long long fx = sx + col, fy = sy + row;
      if (fx < 0 || fy < 0 || fx >= src.width || fy >= src.height) continue;
      const std::uint32_t in = src.Pixel(static_cast<int>(fx), static_cast<int>(fy));
      dst.Pixel(dx, dy) = op == RasterOp::SRCPAINT ? (before.Pixel(dx, dy) | in) : in;
    }
  return dst;
}

// Sizes first, then pixels in row order; ASSERT stops at the first difference, so a wrong transfer
// reports one pixel rather than thousands.
void ExpectSamePixels(const Surface& expected, const Surface& actual, const std::string& what) {
  ASSERT_EQ(expected.width, actual.width) << what;
  ASSERT_EQ(expected.height, actual.height) << what;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      ASSERT_EQ(expected.Pixel(x, y), actual.Pixel(x, y)) << what << ": first difference at (" << x << ", " << y << ")";
}

// 0x00F00F01 | 0x000F0F10 = 0x00FF0F11: SRCPAINT ORs every bit, while SRCCOPY replaces even with
// black.
TEST(BitBlt, CopyReplacesAndPaintOrs) {
  Surface src(2, 1);
  src.Pixel(0, 0) = 0x00F00F01;
  src.Pixel(1, 0) = 0x00000000;
  Surface dst(2, 1, 0x000F0F10);

  Surface copied = dst;
  BitBlt(copied, 0, 0, 2, 1, src, 0, 0, RasterOp::SRCCOPY);
  EXPECT_EQ(copied.Pixel(0, 0), 0x00F00F01u);
  EXPECT_EQ(copied.Pixel(1, 0), 0x00000000u);

  Surface painted = dst;
  BitBlt(painted, 0, 0, 2, 1, src, 0, 0, RasterOp::SRCPAINT);
  EXPECT_EQ(painted.Pixel(0, 0), 0x00FF0F11u);
  EXPECT_EQ(painted.Pixel(1, 0), 0x000F0F10u) << "black ORed in leaves the destination as it was";
}

// x, y, w, h give the destination rectangle and srcX, srcY its source corner, in the order BitBlt
// takes them.
struct BltCase {
  const char* name;
  int x, y, w, h, srcX, srcY;
};

class BitBltClipping : public testing::TestWithParam<BltCase> {};

// A 41 by 23 patterned source into a 30 by 20 sentinel destination; each case runs once per raster
// op, both from the same untouched dst.
TEST_P(BitBltClipping, TouchesOnlyPixelsInsideBothSurfaces) {
  const BltCase& c = GetParam();
  const Surface src = PatternSurface(41, 23);
  const Surface dst(30, 20, kSentinel);
  for (RasterOp op : {RasterOp::SRCCOPY, RasterOp::SRCPAINT}) {
    Surface actual = dst;
    BitBlt(actual, c.x, c.y, c.w, c.h, src, c.srcX, c.srcY, op);
    ExpectSamePixels(ReferenceBlt(dst, c.x, c.y, c.w, c.h, src, c.srcX, c.srcY, op), actual, c.name);
  }
}

// Each "extreme" case puts INT_MAX or INT_MIN in fields that are added or subtracted, so position
// plus size overflows if done in int. With x = INT_MAX every col is negative, and the reference
// leaves the destination untouched.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, BitBltClipping,
    testing::Values(BltCase{"inside both", 3, 4, 10, 10, 5, 6}, BltCase{"past the right and bottom of dst", 25, 15, 10, 10, 0, 0},
                    BltCase{"past the left and top of dst", -4, -7, 10, 10, 0, 0},
                    BltCase{"past the right and bottom of src", 0, 0, 10, 10, 36, 20},
                    BltCase{"before the left and top of src", 5, 5, 10, 10, -3, -8},
                    BltCase{"wholly outside dst", 30, 0, 10, 10, 0, 0}, BltCase{"wholly outside src", 0, 0, 10, 10, 41, 0},
                    BltCase{"larger than both", -100, -100, 500, 500, -50, -60},
                    BltCase{"zero and negative sizes", 2, 2, 0, -5, 0, 0},
                    BltCase{"extreme positions", INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX},
                    BltCase{"extreme sizes at the origin", 0, 0, INT_MAX, INT_MAX, 0, 0},
                    BltCase{"extreme source offsets", 0, 0, 10, 10, INT_MIN, INT_MIN}),
    [](const testing::TestParamInfo<BltCase>& info) {
      // Other characters become '_', e.g. "inside both" gives "inside_both", so gtest accepts the
      // test names.
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// The destination is factorNumerator / factorDenominator times the 210 by 190 source: 2 and 1
// doubles it, 1 and 2 halves it.
struct StretchCase {
  int width, height, factorNumerator, factorDenominator;
};

class StretchBltSizes : public testing::TestWithParam<StretchCase> {};

TEST_P(StretchBltSizes, EverySourcePixelBecomesABlockOrEveryOtherIsDropped) {
  const StretchCase& c = GetParam();
  // A 210 by 190 source stretched whole onto each screen size, at exact ratios only.
  const Surface src = PatternSurface(210, 190);
  Surface dst(c.width, c.height, kSentinel);
  StretchBlt(dst, 0, 0, c.width, c.height, src, 0, 0, 210, 190, RasterOp::SRCCOPY);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      // At n:1 pixel (x, y) shows source (x / n, y / n); at 1:2 it shows source (2x, 2y).
      const int sx = x * c.factorDenominator / c.factorNumerator;
      // Worked: at 1:2, x = 7 gives 7 * 2 / 1 = 14; at 3:1, x = 7 gives 7 * 1 / 3 = 2, so columns
      // 6 to 8 all show source column 2.
      const int sy = y * c.factorDenominator / c.factorNumerator;
      ASSERT_EQ(dst.Pixel(x, y), src.Pixel(sx, sy)) << "at (" << x << ", " << y << ") of " << c.width << " by " << c.height;
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, StretchBltSizes,
                         testing::Values(StretchCase{105, 95, 1, 2}, StretchCase{210, 190, 1, 1},
                                         StretchCase{420, 380, 2, 1}, StretchCase{630, 570, 3, 1}));

// x, y, w, h give the destination rectangle; srcX, srcY, srcW, srcH the source rectangle it is
// stretched from.
struct StretchRect {
  const char* name;
  int x, y, w, h, srcX, srcY, srcW, srcH;
};

// The stretch as plainly as it can be said: the nearest source pixel for each destination pixel,
// only where both lie inside their surfaces.
Surface ReferenceStretch(const Surface& dst, const Surface& src, const StretchRect& c, RasterOp op) {
  Surface expected = dst;
  // Any size of zero or less draws nothing, so cases such as "negative sizes" must leave every
  // sentinel in place.
  if (c.w <= 0 || c.h <= 0 || c.srcW <= 0 || c.srcH <= 0) return expected;
  for (int y = 0; y < dst.height; ++y)
    for (int x = 0; x < dst.width; ++x) {
      const long long i = static_cast<long long>(x) - c.x, j = static_cast<long long>(y) - c.y;
      if (i < 0 || j < 0 || i >= c.w || j >= c.h) continue;
      // The source offset is i * srcW / w, rounded down. In the halved case, srcW 28 over w 14, i
      // = 3 gives 6. The product is long long, so an INT_MAX size times i does not overflow.
      const long long sx = c.srcX + i * c.srcW / c.w, sy = c.srcY + j * c.srcH / c.h;
      if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
      const std::uint32_t in = src.Pixel(static_cast<int>(sx), static_cast<int>(sy));
      // ORs with dst, not expected, so the op always combines with the original pixel.
      expected.Pixel(x, y) = op == RasterOp::SRCPAINT ? (dst.Pixel(x, y) | in) : in;
    }
  return expected;
}

void ExpectStretchLikeTheReference(const Surface& src, const Surface& dst, const StretchRect& c) {
  for (const RasterOp op : {RasterOp::SRCCOPY, RasterOp::SRCPAINT}) {
    Surface actual = dst;
    StretchBlt(actual, c.x, c.y, c.w, c.h, src, c.srcX, c.srcY, c.srcW, c.srcH, op);
    ExpectSamePixels(ReferenceStretch(dst, src, c, op), actual,
                     std::string(c.name) + (op == RasterOp::SRCPAINT ? ", ORed" : ", copied"));
  }
}

TEST(StretchBlt, ClipsBothRectanglesAndLeavesTheRestAlone) {
  const StretchRect cases[] = {
      {"destination past the corner", 20, 25, 20, 20, 0, 0, 10, 10},
      {"destination before the origin", -10, -10, 20, 20, 0, 0, 10, 10},
      {"source past its surface", 0, 0, 20, 20, 15, 5, 10, 10},
      {"source before its surface", 0, 0, 20, 20, -5, -5, 10, 10},
      {"halved, cut on every side", -3, -2, 14, 9, -4, -3, 28, 18},
      {"uneven ratios", 1, 2, 27, 13, 1, 0, 17, 7},
      {"uneven shrink, cut", -5, 3, 11, 6, 3, -2, 19, 13},
      {"extreme fields", INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {"negative sizes", 0, 0, -20, 20, 0, 0, 10, -10},
  };
  // Every case stretches a 20 by 10 pattern onto a fresh 30 by 30 sentinel surface.
  for (const StretchRect& c : cases) ExpectStretchLikeTheReference(PatternSurface(20, 10), Surface(30, 30, kSentinel), c);
}

TEST(StretchBlt, DestinationsWiderThanItsColumnTableAreDrawnPieceByPiece) {
  // The source columns are tabled a thousand and some at a time: runs that cross, end on and
  // stop short of a piece's edge, and a source that ends within the second piece.
  const StretchRect cases[] = {
      {"3000 columns from 700", 0, 0, 3000, 3, 0, 0, 700, 2},
      {"exactly 2048 columns", 5, 0, 2048, 3, 0, 0, 512, 2},
      {"cut before the origin, ending in the source", -700, 0, 3500, 3, 0, 0, 1000, 2},
      {"the source ends in the second piece", 0, 0, 3000, 3, -100, 0, 1500, 2},
      {"shrinking", 0, 0, 2600, 3, 0, 0, 5200, 2},
  };
  // A 5200 by 2 source holds every case's source rectangle, up to 5200 columns shrunk to 2600; the
  // destination is 3000 columns wide.
  for (const StretchRect& c : cases) ExpectStretchLikeTheReference(PatternSurface(5200, 2), Surface(3000, 3, kSentinel), c);
}

// With backColor 0, every pixel of the pattern must become 0.
TEST(Clear, FillsWithTheBackgroundColour) {
  Surface surface = PatternSurface(7, 5);
  surface.backColor = 0;
  Clear(surface);
  for (std::uint32_t pixel : surface.pixels) ASSERT_EQ(pixel, 0u);
}

// Every changed pixel must be exactly textColor, with no blending. It must also lie left of the
// advance Width reports and within two pixel sizes of the top.
TEST(TextOutA, DrawsOnlyTheGlyphsInTheTextColour) {
  std::string error;
  const auto font = GlyphFont::Load(GlyphFont::kPixelSize, error);
  ASSERT_NE(font, nullptr) << error;

  Surface surface(210, 190, kSentinel);
  surface.font = font.get();
  surface.textColor = Rgb(255, 255, 192);
  TextOutA(surface, 0, 0, "Score", 5);

  const int width = font->Width("Score", 5);
  EXPECT_GT(width, 0);
  EXPECT_LT(width, 35) << "\"Score\" must end before the score's digits at x 35";
  int inked = 0;
  for (int y = 0; y < surface.height; ++y)
    for (int x = 0; x < surface.width; ++x) {
      const std::uint32_t pixel = surface.Pixel(x, y);
      if (pixel == kSentinel) continue;
      ASSERT_EQ(pixel, surface.textColor) << "only glyph pixels change, in the text colour, at (" << x << ", " << y << ")";
      ASSERT_LT(x, width) << "ink beyond the text's advance";
      ASSERT_LT(y, 2 * GlyphFont::kPixelSize) << "ink far below the text's line";
      ++inked;
    }
  EXPECT_GT(inked, 20) << "the five letters leave ink";

  // Passing a count of 3 with "1234" must match drawing "123", so no character beyond the count is
  // drawn.
  Surface counted(60, 20, kSentinel);
  counted.font = font.get();
  counted.textColor = surface.textColor;
  TextOutA(counted, 0, 0, "1234", 3);
  Surface three(60, 20, kSentinel);
  three.font = font.get();
  three.textColor = surface.textColor;
  TextOutA(three, 0, 0, "123", 3);
  ExpectSamePixels(three, counted, "the character count limits the text");
}

TEST(GlyphFont, BakedGlyphsDrawTheRenderedPixels) {
  std::string error;
  const auto rendered = GlyphFont::Load(GlyphFont::kPixelSize, error);
  ASSERT_NE(rendered, nullptr) << error;
  const std::vector<std::uint8_t> bytes = rendered->Bake();
  const auto baked = GlyphFont::FromBaked(bytes, GlyphFont::kPixelSize, error);
  ASSERT_NE(baked, nullptr) << error;

  // Every printable character, in the colour of the score line.
  std::string text;
  // The 95 printable ASCII characters, space to tilde.
  for (char c = ' '; c <= '~'; ++c) text += c;
  const auto draw = [&text](const GlyphFont& font) {
    // Wide enough for all 95 glyphs in one line; drawn at (1, 2), so the offset is compared too.
    Surface surface(1200, 20, kSentinel);
    surface.font = &font;
    surface.textColor = Rgb(255, 255, 192);
    TextOutA(surface, 1, 2, text.c_str(), static_cast<int>(text.size()));
    return surface;
  };
  ExpectSamePixels(draw(*rendered), draw(*baked), "the baked glyphs");
  EXPECT_EQ(baked->Width(text.c_str(), static_cast<int>(text.size())),
            rendered->Width(text.c_str(), static_cast<int>(text.size())));
  // Baking the font read back gives the very same bytes, so the baked format round-trips.
  EXPECT_EQ(baked->Bake(), bytes) << "baking what was read gives the same bytes";
}

TEST(GlyphFont, DamagedBakedGlyphsAreRefusedWithAReason) {
  std::string error;
  const auto rendered = GlyphFont::Load(GlyphFont::kPixelSize, error);
  ASSERT_NE(rendered, nullptr) << error;
  const std::vector<std::uint8_t> good = rendered->Bake();
  // Each damaged case starts from a copy of the good bytes and applies one change.
  const auto changed = [&good](const std::function<void(std::vector<std::uint8_t>&)>& change) {
    std::vector<std::uint8_t> bytes = good;
    change(bytes);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int pixelSize;
    const char* reason;
  };
  // "another size" passes the good bytes unchanged but asks for kPixelSize + 1, which must be
  // refused as baked at a different size.
  const Case cases[] = {
      {"no bytes", {}, GlyphFont::kPixelSize, "not a glyph file"},
      {"another magic", changed([](auto& b) { b[0] = 'X'; }), GlyphFont::kPixelSize, "not a glyph file"},
      {"another size", good, GlyphFont::kPixelSize + 1, "baked at"},
      {"cut in half", changed([](auto& b) { b.resize(b.size() / 2); }), GlyphFont::kPixelSize, "end early"},
      {"cut in the header", changed([](auto& b) { b.resize(5); }), GlyphFont::kPixelSize, "end early"},
      {"a byte too many", changed([](auto& b) { b.push_back(0); }), GlyphFont::kPixelSize, "too many"},
      // The space's width, the first glyph's, is claimed as 0x7FFF pixels.
      {"a huge glyph", changed([](auto& b) { b[8] = 0xFF, b[9] = 0x7F; }), GlyphFont::kPixelSize, "pixels"},
      {"a negative height", changed([](auto& b) { b[11] = 0xFF; }), GlyphFont::kPixelSize, "pixels"},
  };
  for (const Case& c : cases) {
    // Cleared each case, so a reason left by the previous case cannot satisfy the find.
    error.clear();
    EXPECT_EQ(GlyphFont::FromBaked(c.bytes, c.pixelSize, error), nullptr) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

// With no font assigned, TextOutA leaves every pixel as it was.
TEST(TextOutA, WithoutAFontDrawsNothing) {
  Surface surface(20, 20, kSentinel);
  TextOutA(surface, 0, 0, "Lives", 5);
  for (std::uint32_t pixel : surface.pixels) ASSERT_EQ(pixel, kSentinel);
}

}  // namespace
