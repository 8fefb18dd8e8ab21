// The browser's font: the glyphs the desktop rendered at build time (gobbler-bake-glyphs), so
// that the score line is the same pixels on every platform.
#include <cstddef>
#include <cstdint>

#include "font.h"

extern const std::uint8_t kBakedGlyphs[];
extern const std::size_t kBakedGlyphsSize;

std::unique_ptr<GlyphFont> GlyphFont::Load(int pixelSize, std::string& error) {
  return FromBaked({kBakedGlyphs, kBakedGlyphsSize}, pixelSize, error);
}
