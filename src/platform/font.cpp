#include "font.h"

#include "surface.h"

const GlyphFont::Glyph* GlyphFont::Find(char c) const {
  const int code = static_cast<unsigned char>(c);
  if (code < kFirst || code > kLast) return nullptr;
  return &glyphs_[static_cast<std::size_t>(code - kFirst)];
}

void GlyphFont::Draw(Surface& dst, int x, int y, const char* text, int count, std::uint32_t color) const {
  long long penX = x;
  for (int i = 0; i < count && text[i] != '\0'; ++i) {
    const Glyph* glyph = Find(text[i]);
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
    penX += glyph->advance;
  }
}

int GlyphFont::Width(const char* text, int count) const {
  int width = 0;
  for (int i = 0; i < count && text[i] != '\0'; ++i)
    if (const Glyph* glyph = Find(text[i])) width += glyph->advance;
  return width;
}
