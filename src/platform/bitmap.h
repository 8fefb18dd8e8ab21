// Reading BMP files into surfaces, shared by every platform (SDL, headless, web).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "surface.h"

// A bitmap loaded from a file, or why it could not be.
struct LoadedPicture {
  Surface surface;
  std::string error;  // empty on success
};

// The largest BMP file read: a 24-bit sheet of over a million pixels, thirty times the game's
// own (410 by 100, 120 KiB). Only the sprite sheet is read as a BMP.
inline constexpr std::size_t kBmpFileMaxBytes = 4u << 20;

// Loads the BMP file at path (a path of this system), (0, 0) at its top left; a file larger
// than kBmpFileMaxBytes is refused.
LoadedPicture LoadBmpFile(const std::string& path);
// Decodes the bytes of a BMP file, as LoadBmpFile does once it has the file.
LoadedPicture DecodeBmp(const std::uint8_t* data, std::size_t size);
