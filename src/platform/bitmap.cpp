#include "bitmap.h"

#include <SDL.h>

#include <filesystem>

LoadedPicture LoadBmpFile(const std::string& path) {
  LoadedPicture result;
  // Only a regular file: a pipe could hold the game forever.
  std::error_code status;
  if (!std::filesystem::exists(path, status)) {
    result.error = "the file does not exist";
    return result;
  }
  if (!std::filesystem::is_regular_file(path, status)) {
    result.error = "it is not a file";
    return result;
  }
  SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
  if (loaded == nullptr) {
    result.error = SDL_GetError();
    return result;
  }
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  if (converted == nullptr) {
    result.error = SDL_GetError();
    return result;
  }
  result.surface = Surface(converted->w, converted->h);
  SDL_LockSurface(converted);
  for (int row = 0; row < converted->h; ++row) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(converted->pixels) +
                                                              row * converted->pitch);
    for (int col = 0; col < converted->w; ++col) result.surface.Pixel(col, row) = line[col] & 0x00FFFFFFu;
  }
  SDL_UnlockSurface(converted);
  SDL_FreeSurface(converted);
  return result;
}
