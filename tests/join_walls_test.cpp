// gobbler-levelcheck --join-walls: small mazes in, the joining pieces out, and nothing else of
// the file touched.
#include "level/join_walls.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string LevelText(const std::vector<std::string>& rows, const std::string& eol = "\r\n") {
  std::string text = std::string(kLevelHeader) + eol + "[LevelID]" + eol + "1" + eol + "[NumberOfGhosts]" + eol + "1" +
                     eol + "[GhostColors]" + eol + "0" + eol + "[GhostXYPositions]" + eol + "1005" + eol +
                     "[GobblerXYPosition]" + eol + "1015" + eol + "[NumberOfSpecialFood]" + eol + "1" + eol +
                     "[SpecialFoodXYPositions]" + eol + "0101" + eol + "[Map]" + eol;
  for (const std::string& row : rows) text += row + eol;
  return text;
}

// Reads in binary so CR LF line ends reach the comparison unchanged.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pieces, as a level file writes them: "1" joins nothing, then 1 + (up 1, right 2, down 4,
// left 8): "5" joins down, ";" right and left, "@" all four. A map smaller than the maze lies in
// its top left corner: above and left of it is outside (walls), right and below are unwritten
// cells (paths).
TEST(JoinWalls, RewritesEachWallToThePieceOfItsNeighbours) {
  struct Case {
    const char* what;
    std::vector<std::string> in;
    std::vector<std::string> out;
    std::string eol = "\r\n";
  };
  // Trace of "outside the maze": the top-left wall joins up and left because those cells are
  // outside, and it joins right and down to the walls next to it, so 1 + 1 + 2 + 4 + 8 = 16, which
  // is "@". The top-right wall joins up and left only, so 1 + 1 + 8 = 10, which is ":". In the
  // full top row every cell is "<", since 1 + 1 + 2 + 8 = 12, so even the row's ends count walls
  // on both sides.
  const Case cases[] = {
      {"a block on its own", {"000", "010", "000"}, {"000", "010", "000"}},
      {"a bar", {"00000", "01110", "00000"}, {"00000", "03;90", "00000"}},
      {"a column", {"000", "010", "010", "010", "000"}, {"000", "050", "060", "020", "000"}},
      {"a cross", {"00000", "00100", "01110", "00100", "00000"}, {"00000", "00500", "03@90", "00200", "00000"}},
      {"a ring: four corners",
       {"00000", "01110", "01010", "01110", "00000"},
       {"00000", "07;=0", "06060", "04;:0", "00000"}},
      {"a T", {"00000", "01110", "00100", "00000"}, {"00000", "03?90", "00200", "00000"}},
      {"an H: sideways Ts",
       {"00000", "01010", "01110", "01010", "00000"},
       {"00000", "05050", "08;>0", "02020", "00000"}},
      {"any wall code is a wall", {"0000", "0X50", "0000"}, {"0000", "0390", "0000"}},
      {"the gate is no wall and stays",
       {"00000", "01110", "0VVV0", "01110", "00000"},
       {"00000", "03;90", "0VVV0", "03;90", "00000"}},
      {"outside the maze is wall, unwritten cells are path", {"11", "10"}, {"@:", ":0"}},
      {"a full row along the top", {std::string(21, '1')}, {std::string(21, '<')}},
      {"blanks before a row", {"00000", "  01110", "00000"}, {"00000", "  03;90", "00000"}},
      {"a quoted row", {"00000", "\"01110\"", "00000"}, {"00000", "\"03;90\"", "00000"}},
      {"an empty row", {"000", "", "010"}, {"000", "", "010"}},
      {"LF line ends", {"00000", "01110", "00000"}, {"00000", "03;90", "00000"}, "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto joined = JoinWalls(LevelText(c.in, c.eol));
    // On failure, Describe turns the LevelError into text so the failing case explains itself.
    ASSERT_TRUE(std::holds_alternative<JoinedLevel>(joined)) << Describe(std::get<LevelError>(joined));
    // The whole file compared: the header, the sections and the line ends stay byte for byte.
    EXPECT_EQ(std::get<JoinedLevel>(joined).text, LevelText(c.out, c.eol));

    // Running the joined text through again must leave it the same and report no changed cells.
    const auto again = JoinWalls(LevelText(c.out, c.eol));
    ASSERT_TRUE(std::holds_alternative<JoinedLevel>(again));
    EXPECT_EQ(std::get<JoinedLevel>(again).text, LevelText(c.out, c.eol)) << "joining again changed it";
    EXPECT_EQ(std::get<JoinedLevel>(again).changedCells, 0);
  }
}

// An editor holds the map: every shipped maze, its walls all drawn as "1", joins back to itself.
TEST(JoinWalls, JoinsAMapInMemoryAsTheShippedLevelsAreJoined) {
  int levels = 0;
  // The folder named by GOBBLER_LEVEL_SOURCES holds the shipped levels; entries that are not .gob
  // files are passed over.
  for (const auto& entry : std::filesystem::directory_iterator(GOBBLER_LEVEL_SOURCES)) {
    if (entry.path().extension() != ".gob") continue;
    ++levels;
    SCOPED_TRACE(entry.path().string());
    ItemReader items(ReadAll(entry.path()));
    const LevelResult level = ParseLevel(items);
    ASSERT_TRUE(std::holds_alternative<LevelData>(level));
    MazeGrid<Integer> shipped{};
    ApplyMapRows(std::get<LevelData>(level), shipped);
    MazeGrid<Integer> drawn = shipped;
    int walls = 0;
    for (auto& column : drawn)
      for (Integer& code : column)
        if (!OpenToGhosts(code) && code != 1) {
          code = 1;
          ++walls;
        }
    // The grid overload rewrites the grid in place and returns the number of cells it changed.
    EXPECT_EQ(JoinWalls(drawn), walls);
    EXPECT_EQ(drawn, shipped);
    EXPECT_EQ(JoinWalls(drawn), 0) << "joining a joined map changed it";
  }
  EXPECT_GT(levels, 0);
}

class JoinWallsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name includes the process id, so separate test processes never share a folder,
    // and anything left from an earlier run is removed first.
    folder_ = std::filesystem::temp_directory_path() / ("gobbler-join-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path Write(const std::string& text) {
    const auto path = folder_ / "level1.gob";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path folder_;
};

TEST_F(JoinWallsFile, RewritesTheFileOnceAndOnlyWhatChanged) {
  const auto path = Write(LevelText({"00000", "01110", "00000"}));
  int changed = -1;
  std::string problem;
  ASSERT_TRUE(JoinWallsInFile(path.string(), changed, problem)) << problem;
  // All three walls of the bar change: "111" becomes "3;9".
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(ReadAll(path), LevelText({"00000", "03;90", "00000"}));
  ASSERT_TRUE(JoinWallsInFile(path.string(), changed, problem)) << problem;
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(ReadAll(path), LevelText({"00000", "03;90", "00000"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1) << "a temporary file was left";
}

TEST_F(JoinWallsFile, ALevelTheGameCannotReadIsLeftAsItWas) {
  struct Case {
    const char* what;
    std::string text;
    std::string problem;
  };
  std::string badNumber = LevelText({"010"});
  badNumber.replace(badNumber.find("[LevelID]\r\n1") + 11, 1, "x");
  const Case cases[] = {
      {"a bad level number", badNumber, "line 3, column 1: expected the level number as a whole number"},
      {"a map character that is no tile", LevelText({"00000", "01110", "01Z10"}),
       "line 19, column 3: map character \"Z\" is not a tile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = Write(c.text);
    int changed = -1;
    std::string problem;
    EXPECT_FALSE(JoinWallsInFile(path.string(), changed, problem));
    // The expected text only has to appear somewhere within the reported problem, with its line
    // and column.
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    // A file that cannot be parsed is left byte for byte as it was.
    EXPECT_EQ(ReadAll(path), c.text);
  }
  int changed = -1;
  std::string problem;
  // Joining a file that does not exist fails without creating it.
  EXPECT_FALSE(JoinWallsInFile((folder_ / "level9.gob").string(), changed, problem));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "level9.gob"));
}

// A designer who edits a shipped level without joining its walls hears it here.
TEST(JoinWalls, ShippedLevelsAreJoined) {
  int levels = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GOBBLER_LEVEL_SOURCES)) {
    if (entry.path().extension() != ".gob") continue;
    ++levels;
    // A shipped file that needs any change reports changedCells above 0, which names the file in
    // the failure.
    const auto joined = JoinWalls(ReadAll(entry.path()));
    ASSERT_TRUE(std::holds_alternative<JoinedLevel>(joined)) << entry.path();
    EXPECT_EQ(std::get<JoinedLevel>(joined).changedCells, 0)
        << entry.path() << ": run gobbler-levelcheck --join-walls on it";
  }
  EXPECT_GT(levels, 0);
}

}  // namespace
