/*
 * Sets up what the tests need: a temporary program folder holding a pattern sprite sheet as gb.bmp
 * and level files under leveldata, level text built line by line, and a HeadlessGame whose
 * platform is pointed at that folder before the form is built on it. Helpers put actors on cells
 * and count the sounds the platform was asked to play.
 */
#include "fixtures.h"

#include <SDL.h>

#include <fstream>
#include <random>
#include <stdexcept>

// Each pixel is PatternPixel of its own coordinates, so a copy taken from the wrong place in the
// sheet shows up as a wrong value.
Surface PatternSurface(int width, int height) {
  Surface surface(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) surface.Pixel(x, y) = PatternPixel(x, y);
  return surface;
}

void WriteBmp(const Surface& surface, const std::filesystem::path& path) {
  // BGR24 stores blue, green and red in that byte order; the loop fills them from the low, middle
  // and high bytes of each Surface pixel.
  SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, surface.width, surface.height, 24, SDL_PIXELFORMAT_BGR24);
  if (bmp == nullptr) throw std::runtime_error(SDL_GetError());
  for (int y = 0; y < surface.height; ++y) {
    // Rows are reached through pitch rather than 3 * width, because the pitch of an SDL surface
    // may be larger.
    auto* row = static_cast<std::uint8_t*>(bmp->pixels) + y * bmp->pitch;
    for (int x = 0; x < surface.width; ++x) {
      const std::uint32_t pixel = surface.Pixel(x, y);
      row[3 * x + 0] = static_cast<std::uint8_t>(pixel);        // blue
      row[3 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);   // green
      row[3 * x + 2] = static_cast<std::uint8_t>(pixel >> 16);  // red
    }
  }
  // The surface is freed before a failed save throws, so neither path keeps it.
  const int saved = SDL_SaveBMP(bmp, path.c_str());
  SDL_FreeSurface(bmp);
  if (saved != 0) throw std::runtime_error(SDL_GetError());
}

TempProgramFolder::TempProgramFolder() {
  std::random_device entropy;
  // A random number in the name keeps apart the folders of games made at the same time.
  path_ = std::filesystem::temp_directory_path() / ("gobbler-test-" + std::to_string(entropy()));
  std::filesystem::create_directories(path_);
}

TempProgramFolder::~TempProgramFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left behind.
  std::filesystem::remove_all(path_, ignored);
}

void TempProgramFolder::WriteSpriteSheet(int width, int height) const {
  WriteBmp(PatternSurface(width, height), path_ / "gb.bmp");
}

void TempProgramFolder::WriteFile(const std::string& relativePath, const std::string& content) const {
  const std::filesystem::path file = path_ / relativePath;
  // Parent folders are made first, so a path such as leveldata/level1.gob works in a new folder;
  // binary mode writes "\r\n" line ends exactly as given.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

HeadlessGame::HeadlessGame(HeadlessPlatform::Options options) {
  // The sheet is written and programFolder is set before the platform exists. The form is built
  // after the platform because it takes the platform by reference, and the members' declared order
  // destroys the form first.
  folder.WriteSpriteSheet();
  options.programFolder = folder.Path().string();
  platform = std::make_unique<HeadlessPlatform>(options);
  form = std::make_unique<frmGobbler>(*platform);
}

std::vector<std::string> SoundLevelLines() {
  std::vector<std::string> lines = {
      "[Ruvazav Gobbler Initailization File V1.0]", "[LevelID]", "2", "[NumberOfGhosts]", "2", "[GhostColors]", "0",
      "4", "[GhostXYPositions]", "0905", "1005", "[GobblerXYPosition]", "1015", "[NumberOfSpecialFood]", "1",
      "[SpecialFoodXYPositions]", "0101", "[Map]"};
  const std::string wall(21, '1');
  const std::string open = "1" + std::string(19, '0') + "1";
  lines.push_back(wall);
  for (int row = 1; row < 18; ++row) lines.push_back(row == 7 ? "1111111VVVVVVV1111111" : open);
  lines.push_back(wall);
  return lines;
}

// Every line ends with lineEnd, the last one included.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

void HeadlessGame::StartPlaying(const std::vector<std::string>& level) {
  // The level names level 2 as the next: the next game finds the same maze there.
  WriteLevel(1, JoinLines(level));
  WriteLevel(2, JoinLines(level));
  StartUp();
  platform->PushKey(KeyCode::Enter);
  RunFrames(1);
}

std::vector<std::string> BoxedGhostsLevel(const std::map<int, std::string>& rows) {
  constexpr std::size_t kFirstRow = 18;  // the index of map row 0
  std::vector<std::string> lines = SoundLevelLines();
  // Rows 6 to 8 get walls over columns 6 to 14, closing the pen, and the ghosts move onto (9, 7)
  // and (11, 7) on the gate row. Rows given by the caller replace map rows last, so they can undo
  // any of this.
  lines[kFirstRow + 6] = "100000111111111000001";
  lines[kFirstRow + 7] = "1000001VVVVVVV1000001";
  lines[kFirstRow + 8] = "100000111111111000001";
  lines[9] = "0907";   // ghost 0
  lines[10] = "1107";  // ghost 1
  for (const auto& [row, text] : rows) lines[kFirstRow + static_cast<std::size_t>(row)] = text;
  return lines;
}

const std::map<int, std::string> kCorridor = {
    {2, "111111111111111111111"}, {3, "100000000000000000001"}, {4, "111111111111111111111"}};

CGobbler& PlaceHero(frmGobbler& form, int x, int y, Integer heading) {
  CGobbler& hero = form.Hero();
  hero.pSrcX = static_cast<Integer>(x);
  hero.pSrcY = static_cast<Integer>(y);
  // The screen position is ten pixels per cell, so cell (3, 3) is (30, 30).
  hero.pScreenX = static_cast<Integer>(10 * x);
  hero.pScreenY = static_cast<Integer>(10 * y);
  hero.pDirection = heading;
  return hero;
}

CGhosts& PlaceGhost(frmGobbler& form, Integer i, int x, int y, Integer heading) {
  CGhosts& ghost = form.Ghost(i);
  ghost.ghSrcX = static_cast<Integer>(x);
  ghost.ghSrcY = static_cast<Integer>(y);
  ghost.ghScreenX = static_cast<Integer>(10 * x);
  ghost.ghScreenY = static_cast<Integer>(10 * y);
  ghost.ghDirection = heading;
  return ghost;
}

int CountSounds(const HeadlessPlatform& platform, const std::string& name) {
  // Counts only Sound events whose name matches exactly.
  int count = 0;
  for (const HeadlessPlatform::Event& event : platform.events)
    if (event.kind == HeadlessPlatform::Event::Kind::Sound && event.text == name) ++count;
  return count;
}
