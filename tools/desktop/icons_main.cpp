// gobbler-icons SPRITE_SOURCES OUTDIR SIZE...: draws the game's icon, the hero facing right with
// its mouth open, from the sprite sources, and writes OUTDIR/SIZExSIZE/apps/gobbler.png for
// each size as desktop menus look icons up. The picture is scaled by whole pixels and centred;
// the black around the hero is transparent, the black inside it stays. Faults: exit status 1.
#define SDL_MAIN_HANDLED  // our own main, no SDL start-up code
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "actors/sprite_sheet.h"
#include "sprite_source.h"

namespace {

constexpr int kHeroRight = 1;  // the heading whose picture the icon shows

// The hero's picture, and which of its pixels lie outside it: the black reached from the edge.
struct Emblem {
  Assets::Image picture;
  std::vector<bool> outside;
};

Emblem CutEmblem(const Assets::Image& sheet) {
  const int size = SpriteSheet::kCellSize;
  Emblem emblem{{size, size, {}}, std::vector<bool>(static_cast<std::size_t>(size * size), false)};
  const int left = SpriteSheet::kHeroX[kHeroRight];  // its first phase: the mouth wide open
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) emblem.picture.pixels.push_back(sheet.At(left + x, y));

  const Assets::Rgb black{0, 0, 0};
  std::vector<std::pair<int, int>> todo;
  for (int i = 0; i < size; ++i) todo.insert(todo.end(), {{i, 0}, {i, size - 1}, {0, i}, {size - 1, i}});
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (x < 0 || y < 0 || x >= size || y >= size) continue;
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x);
    if (emblem.outside[at] || !(emblem.picture.At(x, y) == black)) continue;
    emblem.outside[at] = true;
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  return emblem;
}

// Writes the icon through a temporary file, so a failed run never leaves half an icon.
void WriteIcon(const Emblem& emblem, int size, const std::filesystem::path& file) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) throw std::runtime_error(std::string("cannot make an icon: ") + SDL_GetError());
  SDL_FillRect(icon, nullptr, 0);  // transparent
  const int scale = std::max(1, size / emblem.picture.width);
  const int offset = (size - scale * emblem.picture.width) / 2;
  auto* bytes = static_cast<Uint8*>(icon->pixels);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int sourceX = (x - offset) / scale;
      const int sourceY = (y - offset) / scale;
      if (x < offset || y < offset || sourceX >= emblem.picture.width || sourceY >= emblem.picture.height) continue;
      const std::size_t at = static_cast<std::size_t>(sourceY) * static_cast<std::size_t>(emblem.picture.width) +
                             static_cast<std::size_t>(sourceX);
      if (emblem.outside[at]) continue;
      const Assets::Rgb p = emblem.picture.At(sourceX, sourceY);
      Uint8* out = bytes + static_cast<std::ptrdiff_t>(y) * icon->pitch + static_cast<std::ptrdiff_t>(x) * 4;
      out[0] = p.r;
      out[1] = p.g;
      out[2] = p.b;
      out[3] = 0xFF;
    }
  std::filesystem::create_directories(file.parent_path());
  const std::filesystem::path temporary = file.string() + ".tmp";
  const int saved = IMG_SavePNG(icon, temporary.string().c_str());
  SDL_FreeSurface(icon);
  if (saved != 0) throw std::runtime_error(file.string() + ": cannot be written: " + IMG_GetError());
  std::filesystem::rename(temporary, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: gobbler-icons SPRITE_SOURCE_FOLDER OUTDIR SIZE...\n");
    return 1;
  }
  try {
    const Emblem emblem = CutEmblem(Assets::LoadSheet(argv[1]));
    for (int i = 3; i < argc; ++i) {
      const int size = std::atoi(argv[i]);
      if (size < SpriteSheet::kCellSize || size > 1024) throw std::runtime_error(std::string("bad size ") + argv[i]);
      const std::string folder = std::to_string(size) + "x" + std::to_string(size);
      WriteIcon(emblem, size, std::filesystem::path(argv[2]) / folder / "apps" / "gobbler.png");
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gobbler-icons: %s\n", error.what());
    return 1;
  }
  return 0;
}
