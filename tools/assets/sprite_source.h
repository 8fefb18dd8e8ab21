// The sprite sources: pixel art written as characters, and the sheet "\gb.bmp" composed from it.
//
// palette.txt maps one character to one colour per line: "Y ffff00" (anything after the colour
// is a note). Every *.pix file holds pictures, each a header "[name] WIDTHxHEIGHT" followed by
// HEIGHT rows of WIDTH palette characters. Outside pictures, blank lines and lines starting with
// '#' are ignored. '#' and '[' cannot be colours, and a blank line cannot be a row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Assets {

// A fault in the sources; what() reads "file:line: what is wrong".
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Rgb {
  std::uint8_t r;
  std::uint8_t g;
  std::uint8_t b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A picture in memory, row after row from the top left.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// One named picture of the sources and the places of the sheet it is copied to.
struct Placement {
  std::string name;
  int width;
  int height;
  std::vector<std::pair<int, int>> places;  // top left corners in the sheet
};

// Every picture the sheet needs, laid out from actors/sprite_sheet.h and level/wall_pieces.h. The
// strip cells nobody else claims share the plain block "wall".
const std::vector<Placement>& SheetLayout();

// Collects the palette and the pictures, then lays them out. Read the palette first.
class SpriteSources {
 public:
  void ReadPalette(std::string_view text, const std::string& file);
  void ReadPictures(std::string_view text, const std::string& file);
  // The finished sheet; folder names the sources in the message about a missing picture.
  Image Compose(const std::string& folder) const;

 private:
  struct Picture {
    std::string file;
    int line;
    Image image;
  };
  std::map<char, Rgb> palette_;
  std::map<std::string, Picture> pictures_;
};

// Reads folder/palette.txt and every folder/*.pix in name order, and composes the sheet.
Image LoadSheet(const std::filesystem::path& folder);

}  // namespace Assets
