#include "bitmap.h"

#include <SDL.h>

#include <climits>
#include <cstdint>
#include <filesystem>

namespace {

constexpr std::int64_t kLargestSide = 16384;      // pixels; our sheet is a few hundred
constexpr std::int64_t kMostPixelsPerByte = 256;  // what run-length coding can make of one byte, and more

std::int64_t Le(const std::uint8_t* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return bytes == 4 ? static_cast<std::int32_t>(value) : static_cast<std::int64_t>(value);
}

// Why the picture the header describes cannot come from a file this long, or "" when it can.
// SDL makes the whole surface before it reads a row, so a few damaged bytes of the header
// would otherwise have the game ask for gigabytes.
std::string CheckHeader(SDL_RWops* stream) {
  std::uint8_t header[34] = {};
  const Sint64 start = SDL_RWtell(stream);
  const Sint64 size = SDL_RWsize(stream);
  const std::size_t got = SDL_RWread(stream, header, 1, sizeof header);
  SDL_RWseek(stream, start, RW_SEEK_SET);
  if (size < 0 || got < 2 || header[0] != 'B' || header[1] != 'M') return "";  // SDL says what is wrong
  const bool core = got >= 18 && Le(header + 14, 4) == 12;  // the oldest header: 16-bit sizes, no compression
  if (got < (core ? 26u : sizeof header)) return "the file ends inside its header";
  const std::int64_t width = core ? Le(header + 18, 2) : Le(header + 18, 4);
  const std::int64_t height = core ? Le(header + 20, 2) : Le(header + 22, 4);
  const std::int64_t bits = core ? Le(header + 24, 2) : Le(header + 28, 2);
  const std::int64_t compression = core ? 0 : Le(header + 30, 4);
  const std::int64_t rows = height < 0 ? -height : height;
  if (width > kLargestSide || rows > kLargestSide)
    return "its header claims " + std::to_string(width) + " by " + std::to_string(rows) + " pixels";
  if (width <= 0 || rows == 0) return "";
  const bool plain = compression == 0 || compression == 3;  // rows as they are, or with colour masks
  const std::int64_t pixelBytes = plain ? (width * bits + 31) / 32 * 4 * rows : width * rows / kMostPixelsPerByte;
  if (pixelBytes > size)
    return "the file is too short for the " + std::to_string(width) + " by " + std::to_string(rows) +
           " pixels its header claims";
  return "";
}

// Reads the BMP in the stream, which it closes; (0, 0) at the picture's top left.
LoadedPicture DecodeBmpStream(SDL_RWops* stream) {
  LoadedPicture result;
  if (stream == nullptr) {
    result.error = SDL_GetError();
    return result;
  }
  result.error = CheckHeader(stream);
  if (!result.error.empty()) {
    SDL_RWclose(stream);
    return result;
  }
  SDL_Surface* loaded = SDL_LoadBMP_RW(stream, 1);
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

}  // namespace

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
  return DecodeBmpStream(SDL_RWFromFile(path.c_str(), "rb"));
}

LoadedPicture DecodeBmp(const std::uint8_t* data, std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) {
    LoadedPicture result;
    result.error = "the file is too large";
    return result;
  }
  return DecodeBmpStream(SDL_RWFromConstMem(data, static_cast<int>(size)));
}
