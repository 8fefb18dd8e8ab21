// Small fixtures for the game's tests: a temporary program folder with a generated sprite
// sheet, and a game on the headless platform.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "shell/frmGobbler.h"

// A pixel pattern in which every pixel of a sheet differs, so any misplaced copy shows.
constexpr std::uint32_t PatternPixel(int x, int y) {
  return Rgb(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(0x80 | (x >> 8)));
}
Surface PatternSurface(int width, int height);

// Writes a surface as a 24-bit BMP file.
void WriteBmp(const Surface& surface, const std::filesystem::path& path);

// A program folder of its own under the system's temporary folder, removed at the end.
class TempProgramFolder {
 public:
  TempProgramFolder();
  ~TempProgramFolder();
  TempProgramFolder(const TempProgramFolder&) = delete;
  TempProgramFolder& operator=(const TempProgramFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes a pattern sprite sheet of that size as gb.bmp.
  void WriteSpriteSheet(int width = 410, int height = 100) const;
  void WriteFile(const std::string& relativePath, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

// The lines of a small, sound level: [LevelID] 2, two ghosts of colours 0 and 4 on (9, 5) and
// (10, 5), the hero on (10, 15), one special food on (1, 1), and a map with a closed border,
// open inside but for the pen on row 7: walls, then the gate "V" from (7, 7) to (13, 7).
std::vector<std::string> SoundLevelLines();
std::string JoinLines(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n");

// The sound level with the ghosts shut in the pen (rows 6 to 8 closed around it, ghosts on
// (9, 7) and (11, 7)), so that they never meet the hero; map rows replaced where given.
std::vector<std::string> BoxedGhostsLevel(const std::map<int, std::string>& rows = {});

// Map rows for BoxedGhostsLevel: a corridor on row 3 with walls above and below, where actors
// move without chance. The hero on (5, 3) heading right meets ghost 0 coming from (7, 3).
extern const std::map<int, std::string> kCorridor;

// Puts the hero, or ghost i, on cell (x, y) with that heading, its picture on the cell.
CGobbler& PlaceHero(frmGobbler& form, int x, int y, Integer heading);
CGhosts& PlaceGhost(frmGobbler& form, Integer i, int x, int y, Integer heading);

// How many times the platform was asked to play that sound ("\sounds\gobchomp.wav").
int CountSounds(const HeadlessPlatform& platform, const std::string& name);

// A game on the headless platform, in a program folder with a pattern sprite sheet.
struct HeadlessGame {
  explicit HeadlessGame(HeadlessPlatform::Options options = {});

  // Runs start-up, then one frame of the main loop per call.
  void StartUp() { form->Start_Up(); }
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) form->Game_Frame();
  }
  void WriteLevel(int number, const std::string& text) const {
    folder.WriteFile("leveldata/level" + std::to_string(number) + ".gob", text);
  }
  // Start-up, then Enter on the title with `level` as level1.gob (and level2.gob, which it
  // names as the next): the frame shows the first play picture.
  void StartPlaying(const std::vector<std::string>& level = SoundLevelLines());
  // Runs `action` and returns the exit code it ended the program with; fails the test if it did not.
  template <typename Action>
  int ExitCodeOf(Action&& action);

  TempProgramFolder folder;
  std::unique_ptr<HeadlessPlatform> platform;
  std::unique_ptr<frmGobbler> form;
};

template <typename Action>
int HeadlessGame::ExitCodeOf(Action&& action) {
  try {
    action();
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
  return -1000;  // never an exit code of the game: the program did not end
}
