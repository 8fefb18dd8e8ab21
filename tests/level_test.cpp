#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "actors/sprite_sheet.h"
#include "fixtures.h"
#include "level/level_file.h"

namespace {

using Event = HeadlessPlatform::Event;

constexpr int kMapLine = 18;  // the line of "[Map]"; row 0 follows it

std::vector<std::string> LevelLines() { return SoundLevelLines(); }
std::string Join(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n") {
  return JoinLines(lines, lineEnd);
}

// Lines of the standard level with line n (from 1) replaced, or removed when `with` is null.
std::vector<std::string> Changed(int n, const char* with) {
  std::vector<std::string> lines = LevelLines();
  if (with == nullptr)
    lines.erase(lines.begin() + (n - 1));
  else
    lines[static_cast<std::size_t>(n - 1)] = with;
  return lines;
}

struct LevelGame : HeadlessGame {
  LevelGame() { StartUp(); }
};

struct FaultCase {
  const char* name;
  std::string text;
  int line;  // the line the reason names
};

TEST(LoadLevel, AFaultyFileIsRefusedWithTheGamesMessage) {
  std::vector<std::string> shortFile = LevelLines();
  shortFile.resize(12);
  std::vector<std::string> twentyRows = LevelLines();
  twentyRows.push_back("1");
  std::vector<std::string> wideRow = LevelLines();
  wideRow[kMapLine] += "1";

  const FaultCase cases[] = {
      {"header in other letter case", Join(Changed(1, "[ruvazav gobbler initailization file v1.0]")), 1},
      {"header spelt right", Join(Changed(1, "[Ruvazav Gobbler Initialization File V1.0]")), 1},
      {"misspelt section", Join(Changed(4, "[NumberOfGhost]")), 4},
      {"section line missing", Join(Changed(2, nullptr)), 2},
      {"a value that is not a number", Join(Changed(3, "two")), 3},
      {"a value with trailing text", Join(Changed(3, "2x")), 3},
      {"a value past 16 bits", Join(Changed(3, "32768")), 3},
      {"no ghost", Join(Changed(5, "0")), 5},
      {"fewer than no special food", Join(Changed(15, "-1")), 15},
      {"a ghost colour past 16 bits", Join(Changed(7, "-40000")), 7},
      {"a position outside the grid", Join(Changed(10, "2105")), 10},
      {"a row outside the grid", Join(Changed(13, "1019")), 13},
      {"a negative position", Join(Changed(10, "-105")), 10},
      {"a position that is not a number", Join(Changed(13, "ab")), 13},
      {"a blank line for a position", Join(Changed(17, "")), 17},
      {"a blank line for a value", Join(Changed(5, "")), 5},
      {"a blank line for a section", Join(Changed(6, "")), 6},
      {"a map character below \"0\"", Join(Changed(kMapLine + 3, "1000/000000000000001")), kMapLine + 3},
      {"a map character past \"X\"", Join(Changed(kMapLine + 3, "1000000000Y000000001")), kMapLine + 3},
      {"22 characters in a row", Join(wideRow), kMapLine + 1},
      {"a 20th row", Join(twentyRows), kMapLine + 20},
      {"the file ends before [Map]", Join(shortFile), 13},
      {"an empty file", "", 1},
  };
  for (const FaultCase& c : cases) {
    LevelGame game;
    game.WriteLevel(1, c.text);
    EXPECT_EQ(game.ExitCodeOf([&] { game.form->Load_Level(); }), 1) << c.name;
    const auto& events = game.platform->events;
    ASSERT_EQ(events.size(), 2u) << c.name;
    EXPECT_EQ(events[0].kind, Event::Kind::MessageBox) << c.name;
    EXPECT_EQ(events[0].text, "There was a problem with the initialization file!") << c.name;
    EXPECT_EQ(events[0].title, "Error.") << c.name;
    EXPECT_EQ(events[1].kind, Event::Kind::End) << c.name;
    ASSERT_EQ(game.platform->LoggedErrors().size(), 1u) << c.name;
    const std::string& reason = game.platform->LoggedErrors()[0];
    EXPECT_NE(reason.find("level1.gob: line " + std::to_string(c.line) + ","), std::string::npos)
        << c.name << ": " << reason;
    EXPECT_TRUE(game.form->Ghosts.empty()) << c.name << ": a faulty file changes nothing";
    EXPECT_FALSE(game.form->Gobbler.has_value()) << c.name;
  }
}

TEST(LoadLevel, AMissingFileIsRefusedWithTheGamesMessage) {
  LevelGame game;
  EXPECT_EQ(game.ExitCodeOf([&] { game.form->Load_Level(); }), 1);
  ASSERT_FALSE(game.platform->events.empty());
  EXPECT_EQ(game.platform->events[0].title, "Error.");
  ASSERT_EQ(game.platform->LoggedErrors().size(), 1u);
  EXPECT_NE(game.platform->LoggedErrors()[0].find("leveldata/level1.gob"), std::string::npos);
}

TEST(LoadLevel, AFileOverSixtyFourKibibytesIsRefusedUnreadAndAFileUpToItIsRead) {
  // A sound level padded with trailing blank lines (which the reader skips) to a size.
  const auto padded = [](std::size_t size) {
    std::string text = JoinLines(SoundLevelLines());
    text.resize(size, '\n');
    return text;
  };
  LevelGame atLimit;
  atLimit.WriteLevel(1, padded(64 * 1024));
  atLimit.form->Load_Level();
  EXPECT_TRUE(atLimit.platform->events.empty()) << "a file of exactly 64 KiB is a level";

  // A sound level in a sparse file of a tebibyte: whoever reads it before refusing it runs out of
  // memory or time.
  LevelGame over;
  over.WriteLevel(1, padded(64 * 1024));
  std::filesystem::resize_file(over.folder.Path() / "leveldata/level1.gob", std::uintmax_t{1} << 40);
  int exitCode = 0;
  EXPECT_NO_THROW(exitCode = over.ExitCodeOf([&] { over.form->Load_Level(); })) << "it was read before it was refused";
  EXPECT_EQ(exitCode, 1);
  ASSERT_FALSE(over.platform->events.empty());
  EXPECT_EQ(over.platform->events[0].text, "There was a problem with the initialization file!");
  ASSERT_EQ(over.platform->LoggedErrors().size(), 1u);
  // Told by its size, before any of it was read: a file found too large only while it was read
  // is said to have grown.
  EXPECT_NE(over.platform->LoggedErrors()[0].find("is larger than 65536 bytes"), std::string::npos)
      << over.platform->LoggedErrors()[0];
}

TEST(LoadLevel, ReadsEveryItemIntoTheGame) {
  LevelGame game;
  game.WriteLevel(1, Join(LevelLines()));
  game.form->Load_Level();
  const frmGobbler& form = *game.form;
  EXPECT_TRUE(game.platform->events.empty());
  EXPECT_EQ(form.globals.gLevel, 2) << "[LevelID] chooses the next file";
  EXPECT_EQ(form.globals.gLevelFile, "level1.gob");
  EXPECT_EQ(form.globals.gLevelPath, game.folder.Path().string() + "\\leveldata\\");
  EXPECT_EQ(form.globals.gLastGhost, 1);
  ASSERT_EQ(form.Ghosts.size(), 2u);
  EXPECT_EQ(form.Ghosts[0].ghColorPointer, 0);
  EXPECT_EQ(form.Ghosts[1].ghColorPointer, 4);
  EXPECT_EQ(form.Ghosts[0].ghSrcX, 9);
  EXPECT_EQ(form.Ghosts[1].ghSrcX, 10);
  EXPECT_EQ(form.Ghosts[1].ghSrcY, 5);
  ASSERT_TRUE(form.Gobbler.has_value());
  EXPECT_EQ(form.Gobbler->pSrcX, 10);
  EXPECT_EQ(form.Gobbler->pSrcY, 15);
  EXPECT_EQ(form.NumSpecialFoods, 1);
  ASSERT_EQ(form.SpecialFoods.size(), 1u);
  EXPECT_EQ(form.SpecialFoods[0].X, 1);
  EXPECT_EQ(form.SpecialFoods[0].Y, 1);
  EXPECT_EQ(form.globals.gMap[0][0], 1);
  EXPECT_EQ(form.globals.gMap[1][1], 0);
  EXPECT_EQ(form.globals.gMap[7][7], 38);
  for (int code = 0; code < kTileCount; ++code) {
    EXPECT_EQ(form.Tiles[code].tSrcX, 10 * code);
    EXPECT_EQ(form.Tiles[code].tSrcY, 0);
  }

  // The next game reads the file [LevelID] named; the hero object and its score stay.
  game.form->Gobbler->pScore = 57;
  std::vector<std::string> next = LevelLines();
  next[2] = "2";
  next[4] = "1";
  next.erase(next.begin() + 7);  // one colour
  next.erase(next.begin() + 9);  // one position
  game.WriteLevel(2, Join(next));
  game.form->Load_Level();
  EXPECT_EQ(form.globals.gLevelFile, "level2.gob");
  EXPECT_EQ(form.globals.gLastGhost, 0);
  EXPECT_EQ(form.Ghosts.size(), 1u);
  EXPECT_EQ(form.Gobbler->pScore, 57);
}

// gobbler --level FILE: the platform reads FILE for every level of the program's folder.
TEST(LoadLevel, ALevelFileGivenToThePlatformIsEveryNewGamesLevel) {
  LevelGame game;
  game.WriteLevel(1, Join(LevelLines()));
  game.WriteLevel(2, Join(LevelLines()));
  const std::filesystem::path mine = game.folder.Path() / "mazes" / "mine.gob";
  // Its own maze, and a [LevelID] whose file is nowhere.
  const auto writeMine = [&](const char* levelId, int wallX) {
    std::vector<std::string> lines = Changed(3, levelId);
    lines[static_cast<std::size_t>(kMapLine + 1)][static_cast<std::size_t>(wallX)] = '1';
    game.folder.WriteFile("mazes/mine.gob", Join(lines));
  };
  writeMine("7", 5);
  game.platform->SetLevelFile(mine.string(), kLevelFileMaxBytes);

  game.platform->PushKey(KeyCode::Enter);
  game.RunFrames(1);
  const frmGobbler& form = *game.form;
  EXPECT_EQ(form.bInPlay, True);
  EXPECT_EQ(form.globals.gMap[5][1], 1) << "the game plays the given maze";
  EXPECT_EQ(form.globals.gLevel, 7);

  // Changed between games, it is not read again: a session plays one maze, as its replay holds
  // it; and level7.gob is never looked for.
  writeMine("8", 6);
  game.platform->PushMenu(MenuItem::mnuEasy);
  game.RunFrames(1);
  EXPECT_EQ(form.globals.gMap[5][1], 1);
  EXPECT_EQ(form.globals.gMap[6][1], 0);
  EXPECT_EQ(form.globals.gLevel, 7);
  EXPECT_TRUE(game.platform->LoggedErrors().empty());
  ASSERT_NE(game.platform->LevelText(), nullptr);
  EXPECT_NE(game.platform->LevelText()->find("[LevelID]\r\n7\r\n"), std::string::npos);

  // Damaged, it ends the game as any faulty level does, and the reason names it.
  writeMine("eight", 6);
  game.platform->SetLevelFile(mine.string(), kLevelFileMaxBytes);
  game.platform->PushMenu(MenuItem::mnuEasy);
  EXPECT_EQ(game.ExitCodeOf([&] { game.RunFrames(1); }), 1);
  ASSERT_EQ(game.platform->LoggedErrors().size(), 1u);
  EXPECT_EQ(game.platform->LoggedErrors()[0].rfind(mine.string() + ": line 3, column 1: ", 0), 0u)
      << game.platform->LoggedErrors()[0];
  ASSERT_FALSE(game.platform->events.empty());
  const auto box = std::find_if(game.platform->events.begin(), game.platform->events.end(),
                                [](const Event& event) { return event.kind == Event::Kind::MessageBox; });
  ASSERT_NE(box, game.platform->events.end());
  EXPECT_EQ(box->text, "There was a problem with the initialization file!");
}

TEST(LoadLevel, AMissingLevelFileIsNamedInTheReason) {
  LevelGame game;
  game.WriteLevel(1, Join(LevelLines()));
  const std::string missing = (game.folder.Path() / "nowhere.gob").string();
  game.platform->SetLevelFile(missing, kLevelFileMaxBytes);
  EXPECT_EQ(game.ExitCodeOf([&] { game.form->Load_Level(); }), 1);
  ASSERT_EQ(game.platform->LoggedErrors().size(), 1u);
  EXPECT_EQ(game.platform->LoggedErrors()[0], missing + ": it does not exist");
}

TEST(LoadLevel, AcceptsWhatLevelFilesMayRelyOn) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string lineEnd;
    CellXY hero;
  };
  std::vector<std::string> noSpecial = LevelLines();
  noSpecial[14] = "0";
  noSpecial.erase(noSpecial.begin() + 16);
  const Case cases[] = {
      {"blanks before items", Changed(4, "   [NumberOfGhosts]"), "\r\n", {10, 15}},
      {"blanks around a value", Changed(5, "  2 "), "\r\n", {10, 15}},
      {"a position with a blank between", Changed(13, "09 07"), "\r\n", {9, 7}},
      {"a position of single digits", Changed(13, "9 7"), "\r\n", {9, 7}},
      {"a one-character position", Changed(13, "8"), "\r\n", {8, 8}},
      {"LF line ends", LevelLines(), "\n", {10, 15}},
      {"no special food", noSpecial, "\r\n", {10, 15}},
  };
  for (const Case& c : cases) {
    LevelGame game;
    game.WriteLevel(1, Join(c.lines, c.lineEnd));
    game.form->Load_Level();
    EXPECT_TRUE(game.platform->events.empty()) << c.name;
    EXPECT_EQ(game.form->Gobbler->pSrcX, c.hero.X) << c.name;
    EXPECT_EQ(game.form->Gobbler->pSrcY, c.hero.Y) << c.name;
    EXPECT_EQ(game.form->globals.gLastGhost, 1) << c.name;
  }
}

TEST(LoadLevel, MapRowsWriteOnlyTheCellsTheyReach) {
  LevelGame game;
  for (auto& column : game.form->globals.gMap) column.fill(5);  // what a previous level left

  std::vector<std::string> lines = LevelLines();
  lines.resize(kMapLine);
  // A blank row 0 counts but writes nothing, row 1 is short, row 2 full, then a blank line.
  lines.insert(lines.end(), {"", "12", "1" + std::string(19, '0') + "1"});
  game.WriteLevel(1, Join(lines) + "\r\n");
  game.form->Load_Level();
  const auto& map = game.form->globals.gMap;
  EXPECT_EQ(map[0][0], 5) << "the blank row 0 wrote nothing";
  EXPECT_EQ(map[0][1], 1);
  EXPECT_EQ(map[1][1], 2);
  EXPECT_EQ(map[2][1], 5) << "past the short row's end";
  EXPECT_EQ(map[1][2], 0) << "row 2 is a full row";
  EXPECT_EQ(map[0][3], 5) << "below the last row";
}

// The back buffer's cell (x, y) against a picture of the pattern sheet.
void ExpectCellShows(const Surface& picBG, int x, int y, std::function<std::uint32_t(int, int)> expected,
                     const std::string& what) {
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i)
      ASSERT_EQ(picBG.Pixel(10 * x + i, 10 * y + j), expected(i, j)) << what << " at pixel (" << i << ", " << j << ")";
}

TEST(MazeDrawing, TilesAreOredOverTheBackBufferAndFoodsCopiedOverThem) {
  LevelGame game;
  std::vector<std::string> lines = LevelLines();
  lines[16] = "0202";                                        // the special food on a path cell
  lines[kMapLine + 3] = "10K" + std::string(17, '0') + "1";  // tile 27 at (2, 3)
  game.WriteLevel(1, Join(lines));
  frmGobbler& form = *game.form;
  form.Load_Level();
  form.Place_Foods();
  form.SpecialFoods.push_back({0, 0});  // a special food on a wall: never drawn
  form.picBG.backColor = 0x00010101;    // a background that shows the OR
  Clear(form.picBG);
  form.Foods[3][3] = False;  // an eaten dot
  form.Draw_Maze();
  form.Draw_Foods();

  const auto sheet = [](int cellX) { return [cellX](int i, int j) { return PatternPixel(cellX + i, j); }; };
  const auto ored = [](int cellX) {
    return [cellX](int i, int j) { return PatternPixel(cellX + i, j) | 0x00010101u; };
  };
  ExpectCellShows(form.picBG, 0, 0, ored(10), "a wall, its tile ORed over the background");
  ExpectCellShows(form.picBG, 2, 3, ored(270), "a tile showing an actor's picture");
  ExpectCellShows(form.picBG, 4, 4, sheet(SpriteSheet::kDotX), "a dot");
  ExpectCellShows(form.picBG, 2, 2, sheet(SpriteSheet::kSpecialFoodX), "the special food over its dot");
  ExpectCellShows(form.picBG, 3, 3, ored(0), "an eaten cell shows its path tile");
  ExpectCellShows(form.picBG, 8, 7, ored(380), "the gate, which holds no food");
}

// Play frames draw the maze and foods from what they are at that frame, however they changed.
TEST(MazeDrawing, EveryPlayFrameShowsTheMazeAndFoodsAsTheyAreNow) {
  HeadlessGame game;
  game.StartPlaying(BoxedGhostsLevel());
  frmGobbler& form = *game.form;
  form.bPaused = True;  // nothing moves or eats by itself
  const auto sheet = [](int cellX) { return [cellX](int i, int j) { return PatternPixel(cellX + i, j); }; };
  struct Step {
    const char* what;
    std::function<void()> change;
    int x, y, sheetX;  // the cell that shows it, and its picture's column on the sheet
  };
  const std::vector<Step> steps = {
      {"a dot", [] {}, 3, 3, SpriteSheet::kDotX},
      {"a dot eaten", [&] { form.Foods[3][3] = False; }, 3, 3, 0},
      {"a dot put back", [&] { form.Foods[3][3] = True; }, 3, 3, SpriteSheet::kDotX},
      {"the special food", [] {}, 1, 1, SpriteSheet::kSpecialFoodX},
      {"the special food eaten, its dot left",
       [&] {
         form.SpecialFoods[0] = {-1, -1};
       },
       1, 1, SpriteSheet::kDotX},
      {"a path cell walled", [&] { form.globals.gMap[3][3] = 5; }, 3, 3, 50},
  };
  for (const Step& step : steps) {
    step.change();
    game.RunFrames(1);
    ExpectCellShows(form.picBG, step.x, step.y, sheet(step.sheetX), step.what);
  }
}

TEST(PlaceFoods, CountsEveryPathCellOnce) {
  LevelGame game;
  std::vector<std::string> lines = LevelLines();
  lines[14] = "3";
  lines.insert(lines.begin() + 16, {"0505", "0505"});  // two on one path cell, one on a wall
  lines[18] = "0000";
  game.WriteLevel(1, Join(lines));
  frmGobbler& form = *game.form;
  form.Load_Level();
  form.Foods[0][1] = True;  // a flag left on a wall by an earlier level
  form.Place_Foods();

  const int pathCells = 16 * 19;  // inside the border, less the row of the pen
  EXPECT_EQ(form.globals.gFoodsLeft, pathCells);
  EXPECT_EQ(form.Foods[5][5], True);
  EXPECT_EQ(form.Foods[0][0], True) << "a special food on a wall sets its flag";
  EXPECT_EQ(form.Foods[0][1], True) << "a wall cell keeps its flag";
  EXPECT_EQ(form.Foods[8][7], False) << "the gate holds no food";
}

TEST(PlaceFoods, AMazeWithoutPathIsCompleteAtOnce) {
  LevelGame game;
  std::vector<std::string> lines = LevelLines();
  for (int row = 0; row < 19; ++row) lines[kMapLine + row] = std::string(21, '1');
  game.WriteLevel(1, Join(lines));
  game.form->Load_Level();
  game.form->Place_Foods();
  EXPECT_EQ(game.form->globals.gFoodsLeft, 0);
}

}  // namespace
