// The three difficulties: their check marks, the games they start, and what each changes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "actors/directions.h"
#include "fixtures.h"

namespace {

// The three difficulty items in menu order, which ExpectCheckedAlone walks in full.
constexpr MenuItem kDifficultyItems[] = {MenuItem::mnuEasy, MenuItem::mnuNormal, MenuItem::mnuHard};

// Expects each difficulty item to be checked exactly when it equals checked, so a stale mark left
// on another item fails as surely as a missing one. The text in when only labels the failure.
void ExpectCheckedAlone(const HeadlessPlatform& platform, MenuItem checked, const std::string& when) {
  for (const MenuItem item : kDifficultyItems)
    EXPECT_EQ(platform.MenuChecked(item), item == checked) << MenuItemName(item) << " " << when;
}

// The choices run Hard, Normal, Easy, so each one moves the check mark away from the item chosen
// before it. This includes the last choice, which returns to Easy from Normal rather than
// repeating the Easy mark left by start-up.
TEST(Difficulty, StartUpChecksEasyAndEachItemChecksItselfAloneAndStartsAGameAtIt) {
  HeadlessGame game;
  game.StartUp();
  ExpectCheckedAlone(*game.platform, MenuItem::mnuEasy, "after start-up");
  EXPECT_EQ(game.form->Difficulty, DifficultyLevel::Easy);

  // Both levels are written before any choice starts a game, so whatever level a new game loads
  // has content on disk.
  game.WriteLevel(1, JoinLines(SoundLevelLines()));
  game.WriteLevel(2, JoinLines(SoundLevelLines()));
  const std::pair<MenuItem, DifficultyLevel> choices[] = {{MenuItem::mnuHard, DifficultyLevel::Hard},
                                                          {MenuItem::mnuNormal, DifficultyLevel::Normal},
                                                          {MenuItem::mnuEasy, DifficultyLevel::Easy}};
  for (const auto& [item, level] : choices) {
    const std::string when = "after choosing " + std::string(MenuItemName(item));
    // On the first choice no game is in play yet, so nothing is moved. On later choices the hero
    // stands at column 3, and only a restart brings it to column 9.
    if (game.form->bInPlay == True) game.form->Hero().pSrcX = 3;  // moved: a new game puts it back
    game.platform->PushMenu(item);
    // One frame takes the pushed menu choice and runs the new game's first pass.
    game.RunFrames(1);
    ExpectCheckedAlone(*game.platform, item, when);
    EXPECT_EQ(game.form->Difficulty, level) << when;
    EXPECT_EQ(game.form->bInPlay, True) << when;
    EXPECT_EQ(game.form->Hero().pSrcX, 9) << when << ": a new game, whose first pass steps left from (10, 15)";
  }
}

// Hard is chosen during a game. After that game ends, Enter on the title must start the next one
// at Hard and leave the mark on Hard alone.
TEST(Difficulty, EnterOnTheTitleStartsAGameAtTheCheckedDifficulty) {
  HeadlessGame game;
  game.StartPlaying(BoxedGhostsLevel());
  game.platform->PushMenu(MenuItem::mnuHard);
  game.RunFrames(1);
  // The assertion that follows stops the test here if the game did not end, since Enter would
  // otherwise reach a game still in play.
  game.form->Kill_Gobbler();  // back to the title
  ASSERT_EQ(game.form->bInPlay, False);
  game.platform->PushKey(KeyCode::Enter);
  game.RunFrames(1);
  EXPECT_EQ(game.form->bInPlay, True);
  EXPECT_EQ(game.form->Difficulty, DifficultyLevel::Hard);
  ExpectCheckedAlone(*game.platform, MenuItem::mnuHard, "after Enter");
}

// A game in play at a difficulty, on the level whose ghosts are shut in the pen's rows.
struct GameAt : HeadlessGame {
  // StartPlaying starts the game before Difficulty is set, so only the field is overridden, not
  // the start-up path. The rows are passed to BoxedGhostsLevel to redraw those rows of its maze.
  explicit GameAt(DifficultyLevel level, const std::map<int, std::string>& rows = {}) {
    StartPlaying(BoxedGhostsLevel(rows));
    form->Difficulty = level;
  }
};

// Eat_SpecialFood turns super mode on, and the loop counts Move_Gobbler passes until gbSuperMode
// is no longer True. The cap of 100 makes a mode that never ends fail instead of hanging.
TEST(Difficulty, SuperModeLastsFiftyFortyOrThirtyPasses) {
  const std::pair<DifficultyLevel, int> cases[] = {
      {DifficultyLevel::Easy, 50}, {DifficultyLevel::Normal, 40}, {DifficultyLevel::Hard, 30}};
  for (const auto& [level, passes] : cases) {
    GameAt game(level);
    game.form->Eat_SpecialFood();
    int passed = 0;
    while (game.form->globals.gbSuperMode == True && passed < 100) {
      game.form->Move_Gobbler();
      ++passed;
    }
    EXPECT_EQ(passed, passes) << "difficulty " << static_cast<int>(level);
  }
}

// Ghost 0 is killed and regenerated, then Check_Collisions passes are counted until it is alive
// again. The cap of 200 bounds the loop if the ghost is never released.
TEST(Difficulty, AnEatenGhostWaitsAHundredSeventyFiveOrFiftyPasses) {
  const std::pair<DifficultyLevel, int> cases[] = {
      {DifficultyLevel::Easy, 100}, {DifficultyLevel::Normal, 75}, {DifficultyLevel::Hard, 50}};
  for (const auto& [level, wait] : cases) {
    GameAt game(level);
    CGhosts& ghost = game.form->Ghost(0);
    ghost.ghAlive = False;
    ghost.ReGenerate_Ghosts();
    ghost.ghSrcX = 13;  // on the release cell from the start
    int passes = 0;
    while (ghost.ghAlive == False && passes < 200) {
      game.form->Check_Collisions();
      ++passes;
    }
    // The release comes on the pass after the wait runs out. For example, Easy with a wait of 100
    // expects 101 passes, Normal 76 and Hard 51.
    EXPECT_EQ(passes, wait + 1) << "difficulty " << static_cast<int>(level) << ": released once the counter passes "
                                << wait;
  }
}

// Row 2 is open only at columns 9 and 11, so from row 3 the only way up to the hero at (9, 1) is
// through those two gaps.
TEST(Difficulty, EasyHuntsWithNoGhostNormalWithTheEvenOnesHardWithAll) {
  // Ghosts 0 and 1 on junctions of row 3 with columns 9 and 11, heading right; the hero above,
  // out of reach: a hunter turns up, a wanderer runs on to the right.
  const std::map<int, std::string> rows = {{1, "100000000000000000001"},
                                           {2, "111111111010111111111"},
                                           {3, "100000000000000000001"},
                                           {4, "111111111111111111111"}};
  struct Case {
    DifficultyLevel level;
    // Heading 1 means the ghost ran on to the right; heading 2 means it turned up toward the hero.
    Integer ghost0Heading, ghost1Heading;
  };
  const Case cases[] = {{DifficultyLevel::Easy, 1, 1}, {DifficultyLevel::Normal, 2, 1}, {DifficultyLevel::Hard, 2, 2}};
  for (const Case& c : cases) {
    GameAt game(c.level, rows);
    CGobbler& hero = game.form->Hero();
    hero.pSrcX = 9;
    hero.pSrcY = 1;
    // Screen positions are ten times the cell, so (90, 10) puts the hero exactly on cell (9, 1).
    hero.pScreenX = 90;
    hero.pScreenY = 10;
    hero.pDirection = 2;  // into the wall: it stands
    for (Integer i = 0; i < 2; ++i) {
      CGhosts& ghost = game.form->Ghost(i);
      // Ghost 0 goes to column 9 and ghost 1 to column 11, each under one of the two gaps in row
      // 2.
      ghost.ghSrcX = static_cast<Integer>(9 + 2 * i);
      ghost.ghSrcY = 3;
      ghost.ghScreenX = static_cast<Integer>(10 * ghost.ghSrcX);
      ghost.ghScreenY = 30;
      ghost.ghDirection = 1;
    }
    game.form->Move_Gobbler();
    EXPECT_EQ(game.form->Ghost(0).ghDirection, c.ghost0Heading) << "difficulty " << static_cast<int>(c.level);
    EXPECT_EQ(game.form->Ghost(1).ghDirection, c.ghost1Heading) << "difficulty " << static_cast<int>(c.level);
  }
}

// One pass of Hard on a small maze drawn over a walled grid from its top left corner: '#' a wall,
// '.' a path, 'H' the hero's cell, '0' to '9' the cell of that ghost. The hero faces a wall and
// stands; every ghost is alive, exactly on its cell.
struct PackCase {
  const char* name;
  // Rows from top to bottom. A character's index is its column x and the row's index is y, and
  // gMap is indexed [x][y].
  std::vector<std::string> maze;
  std::vector<Integer> headings;  // of ghosts 0, 1, ... before the pass
  Integer watched;                // the ghost whose step is checked
  Integer expectedHeading;        // its heading after the pass
  CellXY expectedCell;            // its cell after the pass
  bool super = false;             // the hero is super
  int passes = 1;                 // the expectation holds after each
};

// In the first case ghost 0 at (4, 3) faces the wall above. Going right takes 3 steps to (7, 3)
// and 2 up to the hero at (7, 1), 5 in all. Going left takes 3 steps to (1, 3), 2 up and 6 right,
// 11 in all. So it takes heading 1 and one step to (5, 3).
TEST(Difficulty, HardHuntsAsAPackByStepsThroughTheMazeAroundTheOtherGhosts) {
  // The mazes are pictures. (clang-format 14 knows the switch only alone on its line.)
  // clang-format off
  const PackCase cases[] = {
      {"alone: the fewest steps",
       {"#########",
        "#......H#",
        "#.#####.#",
        "#...0...#",
        "####.####",
        "####.####",
        "#########"},
       {2}, 0, 1, {5, 3}},
      {"a ghost on the next cell of the short way: the other way round",
       {"#########",
        "#......H#",
        "#.#####.#",
        "#...01..#",
        "####.####",
        "####.####",
        "#########"},
       {2, 1}, 0, 0, {3, 3}},
      {"a ghost further along the short way: the other way round",
       {"#########",
        "#......H#",
        "#.#####.#",
        "#...0.1.#",
        "####.####",
        "####.####",
        "#########"},
       {2, 1}, 0, 0, {3, 3}},
      {"ghost 0 has stepped into the short way this pass: ghost 1 sees it on its new cell",
       {"#########",
        "#......H#",
        "#.#####.#",
        "#...1...#",
        "####.#0##",
        "####.####",
        "#########"},
       {2, 2}, 1, 0, {3, 3}},
      {"a ghost on the hero's cell leaves it open: the way round the other ghost",
       {"#########",
        "#.....0H#",
        "#.#####.#",
        "#...12..#",
        "####.####",
        "####.####",
        "#########"},
       {1, 2, 1}, 1, 0, {3, 3}},
      {"the hero reachable only through ghosts: the fewer steps with nothing closed",
       {"#########",
        "#.....1H#",
        "#.#####2#",
        "#...0...#",
        "####.####",
        "####.####",
        "#########"},
       {2, 0, 3}, 0, 1, {5, 3}},
      {"equal steps both ways: the lower heading",
       {"#########",
        "#...H...#",
        "#.#####.#",
        "#...0...#",
        "####.####",
        "####.####",
        "#########"},
       {2}, 0, 0, {3, 3}},
      {"equal steps round a ghost: the fewer steps with nothing closed",
       {"#########",
        "#...H...#",
        "#.####1.#",
        "#...0...#",
        "####.####",
        "####.####",
        "#########"},
       {2, 2}, 0, 1, {5, 3}},
      {"the hero cut off entirely: the lower heading",
       {"#############",
        "#.......#.H.#",
        "#.#####.#####",
        "#...0...#####",
        "####.########",
        "####.########",
        "#############"},
       {2}, 0, 0, {3, 3}},
      {"the hero behind it and another way open: never back",
       {"#########",
        "#H..0...#",
        "#.#####.#",
        "#.......#",
        "####.####",
        "####.####",
        "#########"},
       {1}, 0, 1, {5, 1}},
      {"only the way back open: it turns back",
       {"#########",
        "#......H#",
        "#.#####.#",
        "#.......#",
        "####.####",
        "####0####",
        "#########"},
       {3}, 0, 2, {4, 4}},
      {"nothing open: it stands with its heading and draws none",
       {"#########",
        "#......H#",
        "#.#####.#",
        "#.......#",
        "####.####",
        "####.##0#",
        "#########"},
       {3}, 0, 3, {7, 5}, false, 20},
      {"super mode: no hunt, straight on",
       {"#########",
        "#.......#",
        "#.#####.#",
        "#...0...#",
        "####.####",
        "####H####",
        "#########"},
       {1}, 0, 1, {4, 3}, true},
  };
  // clang-format on
  for (const PackCase& c : cases) {
    GameAt game(DifficultyLevel::Hard);
    frmGobbler& form = *game.form;
    // Every cell starts as a wall, so whatever lies outside the picture stays closed. Only the
    // picture's non-'#' cells are opened below.
    for (auto& column : form.globals.gMap) column.fill(1);
    // The ghost list is replaced by fresh ghosts, one per heading, and gLastGhost is set to the
    // last index. Every digit in the maze therefore needs a heading at its index.
    form.Ghosts.assign(c.headings.size(), CGhosts{});
    form.globals.gLastGhost = static_cast<Integer>(c.headings.size() - 1);
    CGobbler& hero = form.Hero();
    for (std::size_t y = 0; y < c.maze.size(); ++y)
      for (std::size_t x = 0; x < c.maze[y].size(); ++x) {
        const char cell = c.maze[y][x];
        if (cell == '#') continue;
        form.globals.gMap[x][y] = 0;
        const auto cellX = static_cast<Integer>(x);
        const auto cellY = static_cast<Integer>(y);
        if (cell == 'H') {
          hero.pSrcX = cellX;
          hero.pSrcY = cellY;
          hero.pScreenX = static_cast<Integer>(10 * cellX);
          hero.pScreenY = static_cast<Integer>(10 * cellY);
        } else if (cell != '.') {
          // A digit character gives the ghost's index, so '2' gives ghost 2.
          const auto i = static_cast<std::size_t>(cell - '0');
          CGhosts& ghost = form.Ghosts[i];
          ghost.ghSrcX = cellX;
          ghost.ghSrcY = cellY;
          ghost.ghScreenX = static_cast<Integer>(10 * cellX);
          ghost.ghScreenY = static_cast<Integer>(10 * cellY);
          ghost.ghDirection = c.headings[i];
          // Ghosts are set alive here, since a fresh CGhosts is not relied on to be alive.
          ghost.ghAlive = True;
        }
      }
    // The hero faces a wall beside it.
    for (Integer heading = 0; heading < 4; ++heading) {
      const Step& step = kDirections[static_cast<std::size_t>(heading)];
      // Takes the first heading whose neighbouring cell the hero may not enter. In the first case
      // the hero is at (7, 1): the left cell (6, 1) is open and the right cell (8, 1) is '#', so
      // pDirection becomes 1.
      if (!HeroMayEnter(form.globals.gMap, hero.pSrcX + step.dx, hero.pSrcY + step.dy)) {
        hero.pDirection = heading;
        break;
      }
    }
    // Kept so that after the passes the hero can be shown to have stood still, leaving the ghosts'
    // target unchanged.
    const CellXY heroCell{hero.pSrcX, hero.pSrcY};
    // Super mode is switched on before any pass, so the hunt is skipped from the first pass
    // onward.
    if (c.super) form.Eat_SpecialFood();
    // A reference, so each check reads the ghost as the latest pass left it.
    const CGhosts& ghost = form.Ghosts[static_cast<std::size_t>(c.watched)];
    // Most cases run one pass. The case with nothing open runs 20 passes and checks after each one
    // that the ghost keeps heading 3 on (7, 5).
    for (int pass = 0; pass < c.passes; ++pass) {
      form.Move_Gobbler();
      EXPECT_EQ(ghost.ghDirection, c.expectedHeading) << c.name << ", pass " << pass;
      EXPECT_EQ(ghost.ghSrcX, c.expectedCell.X) << c.name << ", pass " << pass;
      EXPECT_EQ(ghost.ghSrcY, c.expectedCell.Y) << c.name << ", pass " << pass;
    }
    EXPECT_TRUE(hero.pSrcX == heroCell.X && hero.pSrcY == heroCell.Y) << c.name << ": the hero faces a wall and stands";
  }
}

}  // namespace
