// Our BMP reader against SDL's, which the game used before it had its own: every kind of bitmap
// the fuzzer starts from, and the shipped sheet, gives the same pixels from both.
#include "platform/bitmap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Loads a BMP through SDL and copies it into a Surface, giving an empty Surface when SDL refuses
// the file so the caller's width check reports it.
Surface LoadWithSdl(const std::string& path) {
  SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
  if (loaded == nullptr) return {};
  // Converting to RGB888 puts every source depth into one four-byte layout, so a single loop reads
  // 1-, 8-, 24- and 32-bit files alike.
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  Surface surface(converted->w, converted->h);
  // Rows are stepped by pitch rather than width times four because SDL may pad each row; the mask
  // drops the top byte so only red, green and blue are compared.
  for (int y = 0; y < converted->h; ++y)
    for (int x = 0; x < converted->w; ++x)
      surface.Pixel(x, y) = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(converted->pixels) +
                                                                   y * converted->pitch)[x] &
                            0x00FFFFFFu;
  SDL_FreeSurface(converted);
  return surface;
}

TEST(Bitmap, ReadsEveryKindOfBitmapAsSdlDoes) {
  std::vector<std::string> files = {std::string(GOBBLER_PROGRAM_DIR) + "/gb.bmp"};
  for (const auto& seed : std::filesystem::directory_iterator(GOBBLER_BMP_SEED_DIR)) files.push_back(seed.path());
  // The count keeps an empty or missing seed folder from letting the loop pass with nothing
  // checked.
  ASSERT_GE(files.size(), 6u) << "1-, 8-, 24- and 32-bit files and runs of 8-bit indices";
  for (const std::string& file : files) {
    const Surface expected = LoadWithSdl(file);
    ASSERT_GT(expected.width, 0) << file << ": SDL reads it";
    const LoadedPicture ours = LoadBmpFile(file);
    ASSERT_EQ(ours.error, "") << file;
    ASSERT_EQ(ours.surface.width, expected.width) << file;
    ASSERT_EQ(ours.surface.height, expected.height) << file;
    for (int y = 0; y < expected.height; ++y)
      for (int x = 0; x < expected.width; ++x)
        ASSERT_EQ(ours.surface.Pixel(x, y), expected.Pixel(x, y))
            << file << ": first difference at (" << x << ", " << y << ")";
  }
}

TEST(Bitmap, RunsThatStopShortAreRefused) {
  std::ifstream in(std::string(GOBBLER_BMP_SEED_DIR) + "/sheet-8bit.bmp", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // At least 2000 bytes means that cutting 1000 still leaves the headers and part of the pixel
  // runs, so the failure comes from the runs and not from a short header.
  ASSERT_GT(bytes.size(), 2000u);
  const LoadedPicture cut = DecodeBmp(bytes.data(), bytes.size() - 1000);
  EXPECT_NE(cut.error.find("runs of pixels end"), std::string::npos) << cut.error;
}

}  // namespace
