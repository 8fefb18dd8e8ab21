// gobbler-bake-glyphs OUT.cpp: renders the score line's glyphs as the desktop does and writes
// them as a C++ source, so that the browser draws the very same pixels without a font renderer.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/font.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gobbler-bake-glyphs OUT.cpp\n";
    return 2;
  }
  std::string error;
  const auto font = GlyphFont::Load(GlyphFont::kPixelSize, error);
  if (!font) {
    std::cerr << "gobbler-bake-glyphs: " << error << '\n';
    return 1;
  }
  const std::vector<std::uint8_t> bytes = font->Bake();

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// Made by gobbler-bake-glyphs: the score line's glyphs as the desktop renders them.\n"
         "#include <cstddef>\n#include <cstdint>\n\n"
         "extern const std::uint8_t kBakedGlyphs[];\nextern const std::size_t kBakedGlyphsSize;\n"
         "const std::uint8_t kBakedGlyphs[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) out << (i % 16 == 0 ? "\n   " : "") << ' ' << int{bytes[i]} << ',';
  out << "\n};\nconst std::size_t kBakedGlyphsSize = sizeof kBakedGlyphs;\n";
  if (!out.flush()) {
    std::cerr << "gobbler-bake-glyphs: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
