#include "surface.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "font.h"

Surface::Surface(int w, int h, std::uint32_t fill)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

PackedSurface::PackedSurface(const Surface& surface) : shape_(surface) {
  shape_.pixels = {};
  const auto width = static_cast<std::size_t>(surface.width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(surface.height); ++y) {
    const std::uint32_t* row = surface.pixels.data() + y * width;
    if (y > 0 && std::equal(row, row + width, row - width)) {
      runs_.push_back({0, 0});
      continue;
    }
    for (std::size_t x = 0; x < width;) {
      std::size_t end = x + 1;
      while (end < width && row[end] == row[x]) ++end;
      runs_.push_back({static_cast<std::uint32_t>(end - x), row[x]});
      x = end;
    }
  }
  runs_.shrink_to_fit();
}

void PackedSurface::UnpackInto(Surface& surface) const {
  std::vector<std::uint32_t> pixels = std::move(surface.pixels);
  surface = shape_;
  const auto width = static_cast<std::size_t>(shape_.width);
  pixels.resize(width * static_cast<std::size_t>(shape_.height));
  std::uint32_t* at = pixels.data();
  for (const Run& run : runs_) {
    if (run.length == 0) {
      at = std::copy(at - width, at, at);
    } else {
      at = std::fill_n(at, run.length, run.color);
    }
  }
  surface.pixels = std::move(pixels);
}

namespace {

// A span of `length` units starting at `start`, cut to [0, limit); 64-bit so that no field value overflows.
struct Span {
  long long begin;
  long long end;
};

Span ClipSpan(long long start, long long length, long long limit) {
  return {std::max(start, 0LL), std::min(start + length, limit)};
}

// The nearest source position of destination positions at, at + 1, ... when `length`
// destination units show `fromLength` source units from `from` on: from + floor((at - start) *
// fromLength / length), stepped on without a division each.
class SourceSteps {
 public:
  SourceSteps(long long at, long long start, long long from, long long fromLength, long long length)
      : length_(length), whole_(fromLength / length), part_(fromLength % length) {
    const long long scaled = (at - start) * fromLength;
    value_ = from + scaled / length;
    remainder_ = scaled % length;
  }
  long long Value() const { return value_; }
  void Next() {
    value_ += whole_;
    remainder_ += part_;
    if (remainder_ >= length_) {
      remainder_ -= length_;
      ++value_;
    }
  }

 private:
  long long length_, whole_, part_;
  long long value_ = 0;
  long long remainder_ = 0;
};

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

void StretchBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int srcX, int srcY, int srcW, int srcH,
                RasterOp op) {
  if (w <= 0 || h <= 0 || srcW <= 0 || srcH <= 0) return;
  if (w == srcW && h == srcH) {
    BitBlt(dst, x, y, w, h, src, srcX, srcY, op);  // the same size: a plain copy
    return;
  }
  // Destination pixel (x + i) takes source column srcX + floor(i * srcW / w); likewise for rows.
  // Only destination pixels inside dst whose source pixel lies inside src are touched. The
  // source column grows with the destination column, so the columns that qualify are one run.
  // Their source columns are tabled on the stack, a piece of the run at a time, so that no call
  // allocates; every destination the game draws on is one piece wide.
  const Span rows = ClipSpan(y, h, dst.height);
  const Span cols = ClipSpan(x, w, dst.width);
  std::array<std::uint32_t, 1024> columns;
  SourceSteps source(cols.begin, x, srcX, srcW, w);
  long long col = cols.begin;
  while (col < cols.end) {
    long long firstColumn = -1;
    std::size_t count = 0;
    for (; col < cols.end && count < columns.size(); ++col, source.Next()) {
      const long long sx = source.Value();
      if (sx < 0) continue;
      if (sx >= src.width) {
        col = cols.end;  // and so are all further ones
        break;
      }
      if (firstColumn < 0) firstColumn = col;
      columns[count++] = static_cast<std::uint32_t>(sx);
    }
    if (count == 0) continue;

    long long previousSourceRow = -1;
    const std::uint32_t* previousOut = nullptr;
    SourceSteps sourceRow(rows.begin, y, srcY, srcH, h);
    for (long long row = rows.begin; row < rows.end; ++row, sourceRow.Next()) {
      const long long sy = sourceRow.Value();
      if (sy < 0 || sy >= src.height) continue;
      std::uint32_t* out = &dst.pixels[static_cast<std::size_t>(row * dst.width + firstColumn)];
      if (op == RasterOp::SRCCOPY && sy == previousSourceRow && previousOut != nullptr) {
        std::memcpy(out, previousOut, count * sizeof(std::uint32_t));  // enlarging repeats the row just written
      } else {
        const std::uint32_t* in = &src.pixels[static_cast<std::size_t>(sy * src.width)];
        if (op == RasterOp::SRCCOPY) {
          for (std::size_t i = 0; i < count; ++i) out[i] = in[columns[i]];
        } else {
          for (std::size_t i = 0; i < count; ++i) out[i] |= in[columns[i]];
        }
      }
      previousSourceRow = sy;
      previousOut = out;
    }
  }
}

void Clear(Surface& surface) { std::fill(surface.pixels.begin(), surface.pixels.end(), surface.backColor); }

void TextOutA(Surface& dst, int x, int y, const char* text, int count) {
  if (dst.font != nullptr && text != nullptr && count > 0) dst.font->Draw(dst, x, y, text, count, dst.textColor);
}
