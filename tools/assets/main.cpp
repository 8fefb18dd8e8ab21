// gobbler-assets SOURCES OUTPUT: composes the sprite sheet from the text sources in the folder
// SOURCES and writes it as a 24-bit BMP to OUTPUT. Faulty sources: a message and exit status 1.
#define SDL_MAIN_HANDLED  // our own main, no SDL start-up code
#include <SDL.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "sprite_source.h"

namespace {

// Writes the sheet through a temporary file, so a failed run never leaves a half-written sheet.
void SaveBmp(const Assets::Image& sheet, const std::filesystem::path& output) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, sheet.width, sheet.height, 24, SDL_PIXELFORMAT_RGB24);
  if (surface == nullptr) throw std::runtime_error(std::string("cannot make the sheet: ") + SDL_GetError());
  auto* bytes = static_cast<Uint8*>(surface->pixels);
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x) {
      const Assets::Rgb p = sheet.At(x, y);
      Uint8* out = bytes + y * surface->pitch + x * 3;
      out[0] = p.r;
      out[1] = p.g;
      out[2] = p.b;
    }
  const std::filesystem::path temporary = output.string() + ".tmp";
  const int saved = SDL_SaveBMP(surface, temporary.string().c_str());
  SDL_FreeSurface(surface);
  if (saved != 0) throw std::runtime_error(output.string() + ": cannot be written: " + SDL_GetError());
  std::filesystem::rename(temporary, output);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gobbler-assets SPRITE_SOURCE_FOLDER OUTPUT.bmp\n");
    return 1;
  }
  try {
    SaveBmp(Assets::LoadSheet(argv[1]), argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gobbler-assets: %s\n", error.what());
    return 1;
  }
  return 0;
}
