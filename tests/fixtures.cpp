#include "fixtures.h"

#include <SDL.h>

#include <fstream>
#include <random>
#include <stdexcept>

Surface PatternSurface(int width, int height) {
  Surface surface(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) surface.Pixel(x, y) = PatternPixel(x, y);
  return surface;
}

void WriteBmp(const Surface& surface, const std::filesystem::path& path) {
  SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, surface.width, surface.height, 24, SDL_PIXELFORMAT_BGR24);
  if (bmp == nullptr) throw std::runtime_error(SDL_GetError());
  for (int y = 0; y < surface.height; ++y) {
    auto* row = static_cast<std::uint8_t*>(bmp->pixels) + y * bmp->pitch;
    for (int x = 0; x < surface.width; ++x) {
      const std::uint32_t pixel = surface.Pixel(x, y);
      row[3 * x + 0] = static_cast<std::uint8_t>(pixel);        // blue
      row[3 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);   // green
      row[3 * x + 2] = static_cast<std::uint8_t>(pixel >> 16);  // red
    }
  }
  const int saved = SDL_SaveBMP(bmp, path.c_str());
  SDL_FreeSurface(bmp);
  if (saved != 0) throw std::runtime_error(SDL_GetError());
}

TempProgramFolder::TempProgramFolder() {
  std::random_device entropy;
  path_ = std::filesystem::temp_directory_path() / ("gobbler-test-" + std::to_string(entropy()));
  std::filesystem::create_directories(path_);
}

TempProgramFolder::~TempProgramFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempProgramFolder::WriteSpriteSheet(int width, int height) const {
  WriteBmp(PatternSurface(width, height), path_ / "gb.bmp");
}

void TempProgramFolder::WriteFile(const std::string& relativePath, const std::string& content) const {
  const std::filesystem::path file = path_ / relativePath;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

HeadlessGame::HeadlessGame(HeadlessPlatform::Options options) {
  folder.WriteSpriteSheet();
  options.programFolder = folder.Path().string();
  platform = std::make_unique<HeadlessPlatform>(options);
  form = std::make_unique<frmGobbler>(*platform);
}
