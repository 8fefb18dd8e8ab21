// The sprite sheet the build leaves beside the game, and how its generator treats faulty sources.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/sprite_sheet.h"
#include "sprite_source.h"
#include "level/wall_pieces.h"

namespace {

using SpriteSheet::kCellSize;
using SpriteSheet::Region;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The sheet the build wrote into the program folder, as the game reads it.
class SheetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string path = std::string(GOBBLER_PROGRAM_DIR) + "/gb.bmp";
    loaded_ = SurfacePtr(SDL_LoadBMP(path.c_str()));
    if (loaded_ == nullptr) {
      loadError_ = path + ": " + SDL_GetError();
      return;
    }
    sheet_ = SurfacePtr(SDL_ConvertSurfaceFormat(loaded_.get(), SDL_PIXELFORMAT_RGB888, 0));
    if (sheet_ == nullptr) loadError_ = SDL_GetError();
  }
  static void TearDownTestSuite() {
    sheet_.reset();
    loaded_.reset();
  }
  // A sheet that cannot be loaded fails every test of it: a skip would pass unseen.
  void SetUp() override { ASSERT_NE(sheet_, nullptr) << "the sheet cannot be loaded: " << loadError_; }

  static Uint32 Pixel(int x, int y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(sheet_->pixels) + y * sheet_->pitch);
    return row[x] & 0x00FFFFFFu;
  }
  // The first pixel of r that is not black, as "(x, y)", or "" when r is all black.
  static std::string FirstLit(Region r) {
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        if (Pixel(x, y) != 0) return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
  }
  static int LitPixels(const std::vector<Region>& regions) {
    int lit = 0;
    for (const Region& r : regions)
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) lit += Pixel(x, y) != 0 ? 1 : 0;
    return lit;
  }
  // The colour that covers most of the regions' lit pixels: a figure's body.
  static Uint32 BodyColour(const std::vector<Region>& regions) {
    std::map<Uint32, int> counts;
    for (const Region& r : regions)
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
          if (Pixel(x, y) != 0) ++counts[Pixel(x, y)];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? 0 : most->first;
  }
  static bool Same(Region a, Region b) {
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if (Pixel(a.x + x, a.y + y) != Pixel(b.x + x, b.y + y)) return false;
    return true;
  }

  static inline SurfacePtr loaded_;
  static inline SurfacePtr sheet_;
  static inline std::string loadError_;
};

Region Cell(int x) { return {x, 0, kCellSize, kCellSize}; }

TEST_F(SheetTest, IsA24BitPictureOfTheSheetSize) {
  EXPECT_EQ(int{loaded_->format->BitsPerPixel}, 24);
  EXPECT_EQ(loaded_->format->Amask, 0u);
  EXPECT_EQ(loaded_->w, SpriteSheet::kMinWidth);
  EXPECT_EQ(loaded_->h, SpriteSheet::kMinHeight);
}

TEST_F(SheetTest, OpenPathAddsNothingToTheMaze) {
  EXPECT_EQ(FirstLit(Cell(SpriteSheet::CellX(0))), "") << "cell 0 is lit there";
}

TEST_F(SheetTest, EveryPictureTheGameDrawsIsThere) {
  std::map<std::string, Region> pictures = {
      {"dot", Cell(SpriteSheet::kDotX)},
      {"special food", Cell(SpriteSheet::kSpecialFoodX)},
      {"gate", Cell(SpriteSheet::CellX(SpriteSheet::kGateTile))},
      {"title", SpriteSheet::kTitle},
  };
  for (std::size_t d = 0; d < SpriteSheet::kDeath.size(); ++d) pictures["death " + std::to_string(d)] = SpriteSheet::kDeath[d];
  for (const auto& [name, region] : pictures) EXPECT_NE(FirstLit(region), "") << name << " is all black";
}

// The hero and the ghosts animate by swapping two pictures: both must be drawn and differ.
TEST_F(SheetTest, EveryActorHasTwoDistinctPhases) {
  std::map<std::string, int> actors;  // name -> x of the first phase
  for (std::size_t h = 0; h < SpriteSheet::kHeroX.size(); ++h) actors["hero heading " + std::to_string(h)] = SpriteSheet::kHeroX[h];
  for (int c : SpriteSheet::kGhostColors) actors["ghost colour " + std::to_string(c)] = SpriteSheet::kGhostX + kCellSize * c;
  for (const auto& [name, x] : actors) {
    EXPECT_NE(FirstLit(Cell(x)), "") << name << ", phase 1 is all black";
    EXPECT_NE(FirstLit(Cell(x + kCellSize)), "") << name << ", phase 2 is all black";
    EXPECT_FALSE(Same(Cell(x), Cell(x + kCellSize))) << name << ": both phases are the same picture";
  }
}

// The hero's headings and the ghosts' looks are told apart by their pictures.
TEST_F(SheetTest, EveryHeadingAndLookHasItsOwnPicture) {
  std::vector<std::pair<std::string, int>> pictures;  // name, x of the first phase
  for (std::size_t h = 0; h < SpriteSheet::kHeroX.size(); ++h)
    pictures.push_back({"hero heading " + std::to_string(h), SpriteSheet::kHeroX[h]});
  for (int c : SpriteSheet::kGhostColors)
    pictures.push_back({"ghost colour " + std::to_string(c), SpriteSheet::kGhostX + kCellSize * c});
  for (std::size_t a = 0; a < pictures.size(); ++a)
    for (std::size_t b = a + 1; b < pictures.size(); ++b)
      EXPECT_FALSE(Same(Cell(pictures[a].second), Cell(pictures[b].second)))
          << pictures[a].first << " looks like " << pictures[b].first;
}

// How far apart two colours 0xRRGGBB look: the distance of their CIE L*a*b* values (CIE76
// delta E) for sRGB under daylight (D65). About 2 is the least difference an eye can see.
double DeltaE(Uint32 a, Uint32 b) {
  const auto lab = [](Uint32 rgb) {
    const auto linear = [](Uint32 channel) {
      const double c = static_cast<double>(channel & 0xFFu) / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(rgb >> 16), g = linear(rgb >> 8), b = linear(rgb);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return std::array<double, 3>{116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
  };
  const auto la = lab(a), lb = lab(b);
  return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

// A ghost's colour tells the player whether it can kill. The green ghost (colour 4: ghosts after
// super mode and in the pen, which roam and kill) is a whole ghost like the red one, in a colour
// of its own; the frightened ghost, which the hero may eat, is not the walls' blue.
TEST_F(SheetTest, GhostColoursAreToldApartAtAGlance) {
  // 50 apart: past about 50 two colours read as different colours rather than shades of one,
  // which a 10-pixel figure in motion needs.
  constexpr double kOtherColour = 50;
  // The frightened ghost stays blue on purpose, so it differs from the walls by lightness: the
  // earlier pair (3040e0 on 2c44c8) measured 16 and melted into the walls in play; 30 keeps a
  // clear margin above that.
  constexpr double kOtherShade = 30;
  const auto ghost = [](int colour) {
    const int x = SpriteSheet::kGhostX + kCellSize * colour;
    return std::vector<Region>{Cell(x), Cell(x + kCellSize)};
  };
  EXPECT_GE(LitPixels(ghost(4)), LitPixels(ghost(0))) << "the colour-4 ghost is less of a figure than the red one";
  const Uint32 red = BodyColour(ghost(0));
  const Uint32 frightened = BodyColour(ghost(2));
  const Uint32 green = BodyColour(ghost(4));
  const Uint32 wall = BodyColour({Cell(SpriteSheet::CellX(WallPieces::CodeOf(WallPieces::kPieces - 1)))});
  EXPECT_GE(DeltaE(green, red), kOtherColour) << std::hex << green << " against the red " << red;
  EXPECT_GE(DeltaE(green, frightened), kOtherColour) << std::hex << green << " against the frightened " << frightened;
  EXPECT_GE(DeltaE(frightened, wall), kOtherShade) << std::hex << frightened << " against the wall " << wall;
}

// Every wall code shows a wall. A piece reaches the middle of each side where it joins a wall
// and keeps that side's edge black where it does not, so that side by side the pieces draw
// one wall without gaps and keep apart from the paths.
TEST_F(SheetTest, WallPiecesJoinWhereTheirNeighboursAreWalls) {
  for (int code = 1; code < SpriteSheet::kStripCells; ++code) {
    if (code == SpriteSheet::kGateTile || (code >= 21 && code <= 37)) continue;  // the gate, the foods and actors
    EXPECT_NE(FirstLit(Cell(SpriteSheet::CellX(code))), "") << "wall code " << code << " is all black";
  }

  using namespace WallPieces;
  struct Side {
    const char* name;
    int bit;
    Region edge;  // the side's outermost row or column, without its corners
  };
  const Side sides[] = {{"up", kUp, {2, 0, 6, 1}},
                        {"right", kRight, {9, 2, 1, 6}},
                        {"down", kDown, {2, 9, 6, 1}},
                        {"left", kLeft, {0, 2, 1, 6}}};
  for (int neighbours = 0; neighbours < kPieces; ++neighbours) {
    const int x = SpriteSheet::CellX(CodeOf(neighbours));
    for (const Side& side : sides) {
      bool allLit = true;
      const Region edge{x + side.edge.x, side.edge.y, side.edge.width, side.edge.height};
      for (int y = edge.y; y < edge.y + edge.height; ++y)
        for (int ex = edge.x; ex < edge.x + edge.width; ++ex) allLit = allLit && Pixel(ex, y) != 0;
      if ((neighbours & side.bit) != 0)
        EXPECT_TRUE(allLit) << PictureName(neighbours) << " (code " << CodeOf(neighbours) << ") leaves a gap on its "
                            << side.name << " side";
      else
        EXPECT_EQ(FirstLit(edge), "") << PictureName(neighbours) << " (code " << CodeOf(neighbours)
                                      << ") runs into the path on its " << side.name << " side";
    }
  }
}

// A 10x10 picture; rows and pixels not given are black.
std::string Block(const std::string& name, std::vector<std::string> rows = {}) {
  rows.resize(10);
  std::string text = "[" + name + "] 10x10\n";
  for (auto& row : rows) text += row.append(10 - row.size(), '.') + "\n";
  return text;
}

TEST(SpriteSourcesTest, FaultsAreReportedWithFileAndLine) {
  const std::string palette = ". 000000\nY ffff00\n";
  struct Case {
    const char* what;
    std::string palette;
    std::string pictures;
    std::string message;
  };
  const Case cases[] = {
      {"short row", palette, "[dot] 10x10\n..........\n.........\n", "dots.pix:3: row is 9 pixels long, picture 'dot' is 10 wide"},
      {"long row", palette, "[dot] 10x10\n...........Y\n", "dots.pix:2: row is 12 pixels long"},
      {"unknown colour", palette, Block("dot", {"", "", "..Q"}), "dots.pix:4: column 3: 'Q' is not in the palette"},
      {"unknown name", palette, "# a note\n" + Block("hero_sideways_1"), "dots.pix:2: no picture of the sheet is named 'hero_sideways_1'"},
      {"wrong size", palette, "[dot] 8x8\n", "dots.pix:1: picture 'dot' is 10x10 in the sheet, not 8x8"},
      {"no header", palette, "dot 10x10\n", "dots.pix:1: expected a picture header"},
      {"bad size", palette, "[dot] 10by10\n", "dots.pix:1: expected a picture header"},
      {"too few rows", palette, "[dot] 10x10\n..........\n..........\n", "dots.pix:1: picture 'dot' ends after 2 of 10 rows"},
      {"blank line in a picture", palette, "[dot] 10x10\n..........\n\n", "dots.pix:1: picture 'dot' ends after 1 of 10 rows"},
      {"too many rows", palette, Block("dot") + "..........\n", "dots.pix:12: expected a picture header \"[name] WIDTHxHEIGHT\" (or is the picture above taller"},
      {"given twice", palette, Block("dot") + "\n" + Block("dot"), "dots.pix:13: picture 'dot' was already given at dots.pix:1"},
      {"bad colour line", ". 000000\nY fff\n", "", "palette.txt:2: expected a colour line"},
      {"colour not hex", ". 000000\nY ffgg00\n", "", "palette.txt:2: expected a colour line"},
      {"colour given twice", "# colours\n. 000000\n. 101010\n", "", "palette.txt:3: colour character '.' given twice"},
      {"header bracket as colour", "[ 000000\n", "", "palette.txt:1: '[' cannot be a colour character"},
      {"path not black", palette, Block("path", {"", "", "", "", "....Y"}), "dots.pix:1: picture 'path' must be all black"},
      {"missing picture", palette, Block("path"), "sprites: no picture named '"},
  };
  for (const Case& c : cases) {
    std::string message;
    try {
      Assets::SpriteSources sources;
      sources.ReadPalette(c.palette, "palette.txt");
      sources.ReadPictures(c.pictures, "dots.pix");
      sources.Compose("sprites");
    } catch (const Assets::SourceError& error) {
      message = error.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": expected \"" << c.message << "\", got \"" << message << "\"";
  }
}

TEST(SpriteSourcesTest, CrLfSourcesReadLikeLf) {
  Assets::SpriteSources sources;
  sources.ReadPalette(". 000000\r\nY ffff00 yellow\r\n", "palette.txt");
  std::string dot = Block("dot", {"", "", "", "", "....YY"});
  for (std::size_t at = dot.find('\n'); at != std::string::npos; at = dot.find('\n', at + 2)) dot.insert(at, "\r");
  EXPECT_NO_THROW(sources.ReadPictures(dot, "dots.pix"));
}

// The generator run as the build runs it: a faulty source folder ends it with status 1 and a
// message naming the file and line, and leaves no sheet behind.
TEST(GeneratorTest, FaultySourcesEndWithStatusOneAndNoSheet) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::string message;
  };
  const Case cases[] = {
      {"no palette", {{"tiles.pix", Block("path")}}, "palette.txt: cannot be read"},
      {"unknown colour", {{"palette.txt", ". 000000\n"}, {"tiles.pix", Block("path", {"", "..x"})}}, "tiles.pix:3: column 3: 'x'"},
      {"no pictures", {{"palette.txt", ". 000000\n"}}, "no picture named 'path'"},
  };
  const auto root = std::filesystem::temp_directory_path() / ("gobbler-assets-test-" + std::to_string(getpid()));
  for (const Case& c : cases) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "sprites");
    for (const auto& [name, text] : c.files) std::ofstream(root / "sprites" / name) << text;
    const auto output = root / "gb.bmp";
    const std::string command = std::string("'") + GOBBLER_ASSETS_TOOL + "' '" + (root / "sprites").string() + "' '" + output.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ": status " << status << ", said: " << said;
    EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": expected \"" << c.message << "\", said: " << said;
    EXPECT_FALSE(std::filesystem::exists(output)) << c.what;
  }
  std::filesystem::remove_all(root);
}

}  // namespace
