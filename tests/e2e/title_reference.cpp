// Helper of the end-to-end tests:
//   title_reference SOURCE.ppm WIDTH HEIGHT OUT.ppm
// Stretches the picture SOURCE (binary PPM) to WIDTH by HEIGHT as the game stretches its title:
// nearest pixel, no smoothing, destination pixel (x, y) taken from source pixel
// (x * sourceWidth / WIDTH, y * sourceHeight / HEIGHT) in whole numbers, rounded down.
// Written apart from the game's own transfers, so that it can catch their faults.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // row by row from the top, three bytes a pixel
};

// The next number of a PPM header, past blanks and comments.
bool ReadNumber(std::istream& in, int& number) {
  for (;;) {
    in >> std::ws;
    if (in.peek() != '#') break;
    std::string comment;
    std::getline(in, comment);
  }
  return static_cast<bool>(in >> number);
}

bool ReadPpm(const std::string& path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  if (!(in >> magic) || magic != "P6" || !ReadNumber(in, picture.width) || !ReadNumber(in, picture.height) ||
      !ReadNumber(in, maxValue) || maxValue != 255 || picture.width <= 0 || picture.height <= 0)
    return false;
  in.get();  // the one blank before the pixels
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3);
  in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
  return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: title_reference SOURCE.ppm WIDTH HEIGHT OUT.ppm\n";
    return 2;
  }
  Picture source;
  if (!ReadPpm(argv[1], source)) {
    std::cerr << "title_reference: " << argv[1] << " is not a binary PPM of 8-bit samples\n";
    return 1;
  }
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  if (width <= 0 || height <= 0) {
    std::cerr << "title_reference: bad size " << argv[2] << " by " << argv[3] << "\n";
    return 2;
  }
  std::ofstream out(argv[4], std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (int y = 0; y < height; ++y) {
    const int sourceY = y * source.height / height;
    for (int x = 0; x < width; ++x) {
      const int sourceX = x * source.width / width;
      const auto at = (static_cast<std::size_t>(sourceY) * static_cast<std::size_t>(source.width) +
                       static_cast<std::size_t>(sourceX)) *
                      3;
      out.write(reinterpret_cast<const char*>(&source.rgb[at]), 3);
    }
  }
  if (!out) {
    std::cerr << "title_reference: cannot write " << argv[4] << "\n";
    return 1;
  }
  return 0;
}
