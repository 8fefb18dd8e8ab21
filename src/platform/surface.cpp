#include "surface.h"

#include <algorithm>
#include <cstring>

#include "font.h"

Surface::Surface(int w, int h, std::uint32_t fill)
    : width(std::max(w, 0)), height(std::max(h, 0)),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

namespace {

// A span of `length` units starting at `start`, cut to [0, limit); 64-bit so that no field value overflows.
struct Span {
  long long begin;
  long long end;
};

Span ClipSpan(long long start, long long length, long long limit) {
  return {std::max(start, 0LL), std::min(start + length, limit)};
}

inline std::uint32_t Combine(std::uint32_t dst, std::uint32_t src, RasterOp op) {
  return op == RasterOp::SRCPAINT ? (dst | src) : src;
}

}  // namespace

void BitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int srcX, int srcY, RasterOp op) {
  if (w <= 0 || h <= 0) return;
  // Clip the destination rectangle, then the source rectangle shifted by the same offsets.
  const long long dx = static_cast<long long>(srcX) - x;
  const long long dy = static_cast<long long>(srcY) - y;
  Span cols = ClipSpan(x, w, dst.width);
  Span rows = ClipSpan(y, h, dst.height);
  cols.begin = std::max(cols.begin, -dx);
  cols.end = std::min(cols.end, src.width - dx);
  rows.begin = std::max(rows.begin, -dy);
  rows.end = std::min(rows.end, src.height - dy);
  if (cols.begin >= cols.end || rows.begin >= rows.end) return;

  const auto count = static_cast<std::size_t>(cols.end - cols.begin);
  for (long long row = rows.begin; row < rows.end; ++row) {
    std::uint32_t* out = &dst.pixels[static_cast<std::size_t>(row * dst.width + cols.begin)];
    const std::uint32_t* in = &src.pixels[static_cast<std::size_t>((row + dy) * src.width + cols.begin + dx)];
    if (op == RasterOp::SRCCOPY) {
      std::memcpy(out, in, count * sizeof(std::uint32_t));
    } else {
      for (std::size_t i = 0; i < count; ++i) out[i] |= in[i];
    }
  }
}

void StretchBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int srcX, int srcY, int srcW,
                int srcH, RasterOp op) {
  if (w <= 0 || h <= 0 || srcW <= 0 || srcH <= 0) return;
  if (w == srcW && h == srcH) {
    BitBlt(dst, x, y, w, h, src, srcX, srcY, op);  // the same size: a plain copy
    return;
  }
  // Destination pixel (x + i) takes source column srcX + floor(i * srcW / w); likewise for rows.
  // Only destination pixels inside dst whose source pixel lies inside src are touched.
  const Span cols = ClipSpan(x, w, dst.width);
  const Span rows = ClipSpan(y, h, dst.height);
  const auto sourceRow = [&](long long row) { return srcY + (row - y) * srcH / h; };

  long long previousSourceRow = -1;
  const std::uint32_t* previousOut = nullptr;
  for (long long row = rows.begin; row < rows.end; ++row) {
    const long long sy = sourceRow(row);
    if (sy < 0 || sy >= src.height) continue;
    std::uint32_t* out = &dst.pixels[static_cast<std::size_t>(row * dst.width)];
    if (op == RasterOp::SRCCOPY && sy == previousSourceRow && previousOut != nullptr) {
      // Enlarging repeats the row just written.
      std::memcpy(out + cols.begin, previousOut + cols.begin,
                  static_cast<std::size_t>(std::max(cols.end - cols.begin, 0LL)) * sizeof(std::uint32_t));
      previousOut = out;
      continue;
    }
    const std::uint32_t* in = &src.pixels[static_cast<std::size_t>(sy * src.width)];
    bool wroteWholeSpan = true;
    // Source column of cols.begin, then stepped by srcW / w without a division per pixel.
    const long long first = (cols.begin - x) * srcW;
    long long sx = srcX + first / w;
    long long remainder = first % w;
    const long long wholeStep = srcW / w;
    const long long partStep = srcW % w;
    for (long long col = cols.begin; col < cols.end; ++col) {
      if (sx >= 0 && sx < src.width)
        out[col] = Combine(out[col], in[sx], op);
      else
        wroteWholeSpan = false;
      sx += wholeStep;
      remainder += partStep;
      if (remainder >= w) {
        remainder -= w;
        ++sx;
      }
    }
    previousSourceRow = sy;
    previousOut = wroteWholeSpan ? out : nullptr;
  }
}

void Clear(Surface& surface) { std::fill(surface.pixels.begin(), surface.pixels.end(), surface.backColor); }

void TextOutA(Surface& dst, int x, int y, const char* text, int count) {
  if (dst.font != nullptr && text != nullptr && count > 0) dst.font->Draw(dst, x, y, text, count, dst.textColor);
}
