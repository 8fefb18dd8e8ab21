// The three difficulties: their check marks, the games they start, and what each changes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fixtures.h"

namespace {

constexpr MenuItem kDifficultyItems[] = {MenuItem::mnuEasy, MenuItem::mnuNormal, MenuItem::mnuHard};

void ExpectCheckedAlone(const HeadlessPlatform& platform, MenuItem checked, const std::string& when) {
  for (const MenuItem item : kDifficultyItems)
    EXPECT_EQ(platform.MenuChecked(item), item == checked) << MenuItemName(item) << " " << when;
}

TEST(Difficulty, StartUpChecksEasyAndEachItemChecksItselfAloneAndStartsAGameAtIt) {
  HeadlessGame game;
  game.StartUp();
  ExpectCheckedAlone(*game.platform, MenuItem::mnuEasy, "after start-up");
  EXPECT_EQ(game.form->Difficulty, DifficultyLevel::Easy);

  game.WriteLevel(1, JoinLines(SoundLevelLines()));
  game.WriteLevel(2, JoinLines(SoundLevelLines()));
  const std::pair<MenuItem, DifficultyLevel> choices[] = {{MenuItem::mnuHard, DifficultyLevel::Hard},
                                                          {MenuItem::mnuNormal, DifficultyLevel::Normal},
                                                          {MenuItem::mnuEasy, DifficultyLevel::Easy}};
  for (const auto& [item, level] : choices) {
    const std::string when = "after choosing " + std::string(MenuItemName(item));
    if (game.form->bInPlay == True) game.form->Hero().pSrcX = 3;  // moved: a new game puts it back
    game.platform->PushMenu(item);
    game.RunFrames(1);
    ExpectCheckedAlone(*game.platform, item, when);
    EXPECT_EQ(game.form->Difficulty, level) << when;
    EXPECT_EQ(game.form->bInPlay, True) << when;
    EXPECT_EQ(game.form->Hero().pSrcX, 9) << when << ": a new game, whose first pass steps left from (10, 15)";
  }
}

TEST(Difficulty, EnterOnTheTitleStartsAGameAtTheCheckedDifficulty) {
  HeadlessGame game;
  game.StartPlaying(BoxedGhostsLevel());
  game.platform->PushMenu(MenuItem::mnuHard);
  game.RunFrames(1);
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
  explicit GameAt(DifficultyLevel level, const std::map<int, std::string>& rows = {}) {
    StartPlaying(BoxedGhostsLevel(rows));
    form->Difficulty = level;
  }
};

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
    EXPECT_EQ(passes, wait + 1) << "difficulty " << static_cast<int>(level) << ": released once the counter passes "
                                << wait;
  }
}

TEST(Difficulty, EasyHuntsWithNoGhostNormalWithTheEvenOnesHardWithAll) {
  // Ghosts 0 and 1 on junctions of row 3 with columns 9 and 11, heading right; the hero above,
  // out of reach: a hunter turns up, a wanderer runs on to the right.
  const std::map<int, std::string> rows = {{1, "100000000000000000001"},
                                           {2, "111111111010111111111"},
                                           {3, "100000000000000000001"},
                                           {4, "111111111111111111111"}};
  struct Case {
    DifficultyLevel level;
    Integer ghost0Heading, ghost1Heading;
  };
  const Case cases[] = {{DifficultyLevel::Easy, 1, 1}, {DifficultyLevel::Normal, 2, 1}, {DifficultyLevel::Hard, 2, 2}};
  for (const Case& c : cases) {
    GameAt game(c.level, rows);
    CGobbler& hero = game.form->Hero();
    hero.pSrcX = 9;
    hero.pSrcY = 1;
    hero.pScreenX = 90;
    hero.pScreenY = 10;
    hero.pDirection = 2;  // into the wall: it stands
    for (Integer i = 0; i < 2; ++i) {
      CGhosts& ghost = game.form->Ghost(i);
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

}  // namespace
