/*
 * Checks the level checker by writing variants of one sound level and comparing the findings,
 * rendered as text, with the expected ones in order. LevelText builds a full level file around 19
 * map rows, and With and direct row edits change single cells. Files are checked with
 * CheckLevelFile in a fresh temporary folder. Text held in memory is checked with CheckLevel and a
 * lookup that answers whether a named next-level file exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "level/level_check.h"

namespace {

// A sound level: a closed border, the pen on row 7 from (7, 7) to (13, 7) entered at (7, 6)
// and left at (13, 6), every path cell joined.
std::vector<std::string> MapRows() {
  // Each row has a wall at both ends and path between. Rows 0 and 18 are solid wall, walls on
  // columns 6 to 14 of rows 6 and 8 cap the pen, and row 7 holds gate cells "V" on columns 7 to 13
  // between walls.
  std::vector<std::string> rows(19, "1" + std::string(19, '0') + "1");
  rows[0] = rows[18] = std::string(21, '1');
  rows[6] = rows[8] = "100000111111111000001";
  rows[7] = "1000001VVVVVVV1000001";
  return rows;
}

std::string LevelText(const std::vector<std::string>& rows, const std::string& levelId = "1",
                      const std::string& ghostColor = "0", const std::string& hero = "1015",
                      const std::string& ghost = "1005", const std::string& special = "0101") {
  std::string text = std::string(kLevelHeader) + "\r\n[LevelID]\r\n" + levelId + "\r\n[NumberOfGhosts]\r\n1\r\n" +
                     "[GhostColors]\r\n" + ghostColor + "\r\n[GhostXYPositions]\r\n" + ghost +
                     "\r\n[GobblerXYPosition]\r\n" + hero + "\r\n[NumberOfSpecialFood]\r\n1\r\n" +
                     "[SpecialFoodXYPositions]\r\n" + special + "\r\n[Map]\r\n";
  // Every row, the last included, ends in CRLF, so the text ends with a line break.
  for (const std::string& row : rows) text += row + "\r\n";
  return text;
}

// Rows are indexed by y and then x, so this writes the cell (x, y). It edits a copy and does no
// bounds check.
std::vector<std::string> With(std::vector<std::string> rows, int x, int y, char code) {
  rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = code;
  return rows;
}

struct CheckCase {
  const char* name;
  std::string text;
  std::vector<std::string> expected;  // "error 22:1 (x, y): text" or "warning 22:1: text" (no cell), in order
};

std::string Show(const Finding& finding) {
  std::string shown = std::string(finding.kind == Finding::Kind::Error ? "error " : "warning ") +
                      std::to_string(finding.place.line) + ":" + std::to_string(finding.place.column);
  if (finding.cell) shown += " (" + std::to_string(finding.cell->X) + ", " + std::to_string(finding.cell->Y) + ")";
  return shown + ": " + finding.text;
}

TEST(LevelCheck, SaysPreciselyWhatIsWrong) {
  std::vector<std::string> walledOff = MapRows();
  walledOff[1][2] = walledOff[2][2] = walledOff[3][1] = '1';  // (1, 1) and (1, 2) cut off from the rest
  std::vector<std::string> shortMap = MapRows();
  // Dropping row 18 and the last character of row 5 leaves the right border at (20, 5) and the
  // whole bottom row unreached.
  shortMap.resize(18);
  shortMap[5] = "1" + std::string(19, '0');
  // A wall at (10, 7) splits the gate run, so ghosts cannot cross the pen.
  std::vector<std::string> closedPen = With(MapRows(), 10, 7, '1');
  std::vector<std::string> wallBetween = MapRows();
  wallBetween[14] = "111111111111111111101";  // the hero on (10, 15) walks round by (19, 14)

  // Row y of the map is on line 17 + y.
  const CheckCase cases[] = {
      {"a sound level", LevelText(MapRows()), {}},
      {"a format error stops the check",
       LevelText(MapRows(), "one"),
       {"error 3:1: expected the level number as a whole number, found \"one\""}},
      {"an open border",
       LevelText(With(MapRows(), 20, 4, '0')),
       {"error 21:21 (20, 4): the border is open at (20, 4): actors there would look outside the maze"}},
      {"the gate on the border",
       LevelText(With(MapRows(), 0, 4, 'V')),
       {"error 21:1 (0, 4): the border is open at (0, 4): actors there would look outside the maze"}},
      {"the hero in a wall",
       LevelText(With(MapRows(), 10, 15, '2')),
       {"error 11:1 (10, 15): the hero starts on tile 2 at (10, 15), not on a path"}},
      {"the hero on the gate",
       LevelText(MapRows(), "1", "0", "1007"),
       {"error 11:1 (10, 7): the hero starts on tile 38 at (10, 7), not on a path"}},
      {"a ghost on the border",
       LevelText(MapRows(), "1", "0", "1015", "0005"),
       {"error 9:1 (0, 5): ghost 0 starts on the border at (0, 5)"}},
      {"a ghost in a wall",
       LevelText(With(MapRows(), 10, 5, '1')),
       {"error 9:1 (10, 5): ghost 0 starts in a wall at (10, 5)"}},
      {"a special food in a wall",
       LevelText(With(MapRows(), 1, 1, '1')),
       {"error 15:1 (1, 1): the special food at (1, 1) is not on a path: it can never be eaten"}},
      {"dots out of reach",
       LevelText(walledOff),
       {"error 18:2 (1, 1): the hero cannot reach the dot at (1, 1): the level could never be completed",
        "error 19:2 (1, 2): the hero cannot reach the dot at (1, 2): the level could never be completed"}},
      {"a pen the ghosts cannot cross",
       LevelText(closedPen),
       {"error 24:14 (13, 7): ghosts cannot get from the pen cell (7, 7) to (13, 7), where they are released"}},
      {"no pen cell",
       LevelText(With(MapRows(), 7, 7, '1')),
       {"error 24:8 (7, 7): the pen cell (7, 7), where eaten ghosts restart, is closed to ghosts"}},
      {"a closed release cell",
       LevelText(With(MapRows(), 13, 5, '1')),
       {"error 22:14 (13, 5): the cell (13, 5), where released ghosts land, is closed to ghosts"}},
      {"the next level is missing",
       LevelText(MapRows(), "4"),
       {"error 3:1: the next game loads level4.gob, which is not beside this level: the game would end"}},
      {"tiles and colours without their pictures",
       LevelText(With(MapRows(), 5, 1, 'M'), "1", "3"),
       {"warning 18:6 (5, 1): tile 29 at (5, 1) shows a food or actor picture, not a wall",
        "warning 7:1 (10, 5): ghost 0 has colour 3: only 0, 2 and 4 are ghost pictures"}},
      {"a ghost two steps from the hero",
       LevelText(MapRows(), "1", "0", "1015", "1013"),
       {"warning 9:1 (10, 13): ghost 0 starts at (10, 13), 2 steps from the hero's start: it could catch the hero "
        "before the player can steer"}},
      {"a ghost five steps from the hero",
       LevelText(MapRows(), "1", "0", "1015", "1010"),
       {"warning 9:1 (10, 10): ghost 0 starts at (10, 10), 5 steps from the hero's start: it could catch the hero "
        "before the player can steer"}},
      {"a ghost six steps from the hero", LevelText(MapRows(), "1", "0", "1015", "1009"), {}},
      {"a ghost near only through a wall", LevelText(wallBetween, "1", "0", "1015", "1013"), {}},
      {"a short map",
       LevelText(shortMap),
       {"warning 34:1 (0, 18): the map has 18 rows, not 19: the rows below keep what the previous level left there",
        "warning 22:1 (20, 5): map row 5 has 20 characters, not 21: the cells after it keep what the previous level "
        "left there",
        "error 34:1 (20, 5): the border is open at (20, 5) and 21 more cells the map does not reach (open after a "
        "fresh "
        "start): actors there would look outside the maze"}},
  };
  // Each case is written as level1.gob, so the default level number "1" names this file itself and
  // the next-level check passes. Level number "4" looks for a level4.gob that is not there.
  for (const CheckCase& c : cases) {
    TempProgramFolder folder;
    folder.WriteFile("level1.gob", c.text);
    std::vector<std::string> actual;
    for (const Finding& finding : CheckLevelFile((folder.Path() / "level1.gob").string()))
      actual.push_back(Show(finding));
    // The whole vector is compared, so the count and order of findings matter as much as their
    // text.
    EXPECT_EQ(actual, c.expected) << c.name;
  }
}

// An editor checks the text it holds, and says where the next level is looked for.
TEST(LevelCheck, ChecksLevelTextInMemory) {
  std::vector<std::string> asked;
  // Records every name asked for and reports only level2.gob as existing.
  const LevelFileExists onlyLevel2 = [&asked](const std::string& fileName) {
    asked.push_back(fileName);
    return fileName == "level2.gob";
  };
  EXPECT_TRUE(CheckLevel(LevelText(MapRows(), "2"), onlyLevel2).empty());
  // The lookup is asked exactly once, with the file name built from the level number.
  EXPECT_EQ(asked, std::vector<std::string>{"level2.gob"});

  std::vector<std::string> actual;
  for (const Finding& finding : CheckLevel(LevelText(With(MapRows(), 20, 4, '0'), "3"), onlyLevel2))
    actual.push_back(Show(finding));
  // The map error comes before the next-level error in the findings.
  EXPECT_EQ(actual,
            (std::vector<std::string>{
                "error 21:21 (20, 4): the border is open at (20, 4): actors there would look outside the maze",
                "error 3:1: the next game loads level3.gob, which is not beside this level: the game would end"}));

  EXPECT_TRUE(CheckLevel(LevelText(MapRows(), "3"), nullptr).empty()) << "no lookup: the next level is not looked for";
}

TEST(LevelCheck, AFileThatCannotBeReadIsAnError) {
  // The folder does not exist, so the read fails and yields a single error finding.
  const std::vector<Finding> findings = CheckLevelFile("/nonexistent/level1.gob");
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].kind, Finding::Kind::Error);
}

}  // namespace
