/*
 * Tests for the game's play, run on a headless platform. HeadlessGame starts up and runs frames,
 * and the tests set hero or ghost fields on the form before calling Move_Gobbler or running
 * frames. GhostRun drives CGhosts::Move_Ghost directly on a grid of walls built by hand, with no
 * form at all. The groups cover what a new game resets, how the hero steps, animates, eats and
 * scores, and how ghosts wander, glide in super mode, cross the gate and hunt. The last group
 * checks what a frame draws onto picBG.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/sprite_sheet.h"
#include "fixtures.h"

namespace {

using Event = HeadlessPlatform::Event;

// Each case builds a fresh HeadlessGame, so nothing one start leaves behind can leak into the
// next.
TEST(NewGame, StartsOnTheLevelWithEveryActorOnItsStartCell) {
  struct Case {
    const char* name;
    bool fromPlay;
    Message start;
  };
  const Case cases[] = {
      {"Enter on the title", false, Message::Key(KeyCode::Enter)},
      {"Easy on the title", false, Message::Menu(MenuItem::mnuEasy)},
      {"Easy in play", true, Message::Menu(MenuItem::mnuEasy)},
  };
  for (const Case& c : cases) {
    HeadlessGame game;
    std::vector<std::string> level = SoundLevelLines();
    level[2] = "1";  // names itself, so Easy in play restarts this very file
    game.WriteLevel(1, JoinLines(level));
    game.StartUp();
    game.RunFrames(1);
    // From play, Enter starts a game and six frames run. The test then dirties the score, lives,
    // super mode, one ghost's life and the pause, so the second start has to reset each of them.
    if (c.fromPlay) {
      game.platform->PushKey(KeyCode::Enter);
      game.RunFrames(6);
      // Leave the game in a state a new game must undo.
      game.form->Hero().pScore = 77;
      game.form->Hero().pLives = 1;
      game.form->Eat_SpecialFood();
      game.form->Ghosts[1].ghAlive = False;
      game.form->mnuPause_Click();
    }
    const Integer score = game.form->Gobbler ? game.form->Gobbler->pScore : 0;
    game.platform->PushMessage(c.start);
    // A single frame is enough, because handling the start message and the first pass of play both
    // happen within it.
    game.RunFrames(1);

    const frmGobbler& form = *game.form;
    EXPECT_EQ(form.bInPlay, True) << c.name;
    ASSERT_TRUE(form.Gobbler.has_value()) << c.name;
    const CGobbler& hero = *form.Gobbler;
    EXPECT_EQ(hero.pLives, 3) << c.name;
    EXPECT_EQ(hero.pbSuperGobbler, False) << c.name;
    EXPECT_EQ(form.globals.gbSuperMode, False) << c.name;
    EXPECT_EQ(form.SuperTimer, 0) << c.name;
    EXPECT_EQ(form.bPaused, False) << c.name << ": a new game ends a pause";
    EXPECT_FALSE(game.platform->MenuChecked(MenuItem::mnuPause)) << c.name;
    // The first pass has run in the same frame: the hero heads left and took one step.
    EXPECT_EQ(hero.pDirection, 0) << c.name;
    // The hero starts on cell (10, 15), so one step left lands it on cell 9 at pixel 90, ten
    // pixels per cell.
    EXPECT_EQ(hero.pSrcX, 9) << c.name;
    EXPECT_EQ(hero.pSrcY, 15) << c.name;
    EXPECT_EQ(hero.pScreenX, 90) << c.name;
    EXPECT_EQ(hero.pScore, score + 1) << c.name << ": the score carries on, plus the first dot";
    ASSERT_EQ(form.Ghosts.size(), 2u) << c.name;
    for (const CGhosts& ghost : form.Ghosts) {
      EXPECT_EQ(ghost.ghAlive, True) << c.name;
      EXPECT_EQ(ghost.ghDirection, 1) << c.name << ": ghosts head right";
      // Start sets frame 1 and the first step flips it, so both ghosts show frame 0.
      EXPECT_EQ(ghost.ghFrame, 0) << c.name << ": frame 1 at the start, flipped by the first step";
      EXPECT_EQ(ghost.ghSrcY, 5) << c.name;
    }
    EXPECT_EQ(form.Ghosts[0].ghSrcX, 10) << c.name;
    EXPECT_EQ(form.Ghosts[0].ghColorPointer, 0) << c.name << ": colours from the file again";
    EXPECT_EQ(form.Ghosts[1].ghColorPointer, 4) << c.name;
    // 17 rows of 19 cells inside the border, less row 7, less the dot eaten in the first pass.
    EXPECT_EQ(form.globals.gFoodsLeft, 16 * 19 - 1) << c.name;
    // The first play picture is presented in the same frame: the maze, not the title.
    EXPECT_EQ(form.picGame.Pixel(5, 185), PatternPixel(15, 5)) << c.name << ": a wall tile at the bottom left";
  }
}

// Enter starts a game only from the title. During play the frame simply goes on: the hero takes
// one more step left and eats one more dot.
TEST(NewGame, EnterDuringPlayDoesNothing) {
  HeadlessGame game;
  game.StartPlaying();
  game.RunFrames(3);
  // The hero is copied by value, so the comparisons below measure what one frame changed.
  const CGobbler before = *game.form->Gobbler;
  game.platform->PushKey(KeyCode::Enter);
  game.RunFrames(1);
  EXPECT_EQ(game.form->Gobbler->pSrcX, before.pSrcX - 1) << "the game went on: one more step left";
  EXPECT_EQ(game.form->Gobbler->pScore, before.pScore + 1);
}

// A game on BoxedGhostsLevel with the hero placed on (x, y), heading `direction`, its foods eaten
// except where the level's map has them.
struct HeroCase {
  const char* name;
  std::map<int, std::string> rows;  // map rows replaced
  int x, y;                         // the hero's cell before the pass
  // Heading codes, as the cases use them: 0 left, 1 right, 2 up, 3 down.
  Integer direction;
  int expectedX, expectedY;         // its cell after the pass
};

// Each replacement row string has one character per column, indexed by x. In
// "100000000120000000001" column 9 is a '1', the wall just left of a hero on column 10. The two
// open-border cases show that a step off the grid, to x -1 or 21, is refused.
TEST(MoveGobbler, StepsIntoOpenCellsAndStopsAtWalls) {
  const HeroCase cases[] = {
      {"left, open", {}, 10, 15, 0, 9, 15},
      {"right, open", {}, 10, 15, 1, 11, 15},
      {"up, open", {}, 10, 15, 2, 10, 14},
      {"down, open", {}, 10, 15, 3, 10, 16},
      {"left, a wall", {{15, "100000000120000000001"}}, 10, 15, 0, 10, 15},
      {"right, a wall", {{15, "100000000001200000001"}}, 10, 15, 1, 10, 15},
      {"up, a wall", {{14, "100000000010000000001"}}, 10, 15, 2, 10, 15},
      {"down, a wall", {{16, "100000000010000000001"}}, 10, 15, 3, 10, 15},
      {"the gate blocks the hero", {{16, "1000000000V0000000001"}}, 10, 15, 3, 10, 15},
      {"the border", {}, 1, 1, 0, 1, 1},
      {"an open border: outside the maze counts as closed", {{3, "000000000000000000000"}}, 0, 3, 0, 0, 3},
      {"an open border at the right", {{3, "000000000000000000000"}}, 20, 3, 1, 20, 3},
  };
  for (const HeroCase& c : cases) {
    HeadlessGame game;
    // A fresh game per case keeps one case's row replacements away from the others.
    game.StartPlaying(BoxedGhostsLevel(c.rows));
    CGobbler& hero = game.form->Hero();
    hero.pSrcX = static_cast<Integer>(c.x);
    hero.pSrcY = static_cast<Integer>(c.y);
    hero.pScreenX = static_cast<Integer>(10 * c.x);
    hero.pScreenY = static_cast<Integer>(10 * c.y);
    hero.pDirection = c.direction;
    // It is called directly, outside any frame, so exactly one hero pass runs.
    game.form->Move_Gobbler();
    EXPECT_EQ(hero.pSrcX, c.expectedX) << c.name;
    EXPECT_EQ(hero.pSrcY, c.expectedY) << c.name;
    EXPECT_EQ(hero.pScreenX, 10 * c.expectedX) << c.name << ": pixels are ten times the cell";
    EXPECT_EQ(hero.pScreenY, 10 * c.expectedY) << c.name;
    EXPECT_EQ(hero.pDirection, c.direction) << c.name << ": a blocked hero keeps facing its way";
  }
}

// The picture column is kHeroX[direction] when the frame before the pass was 0, and 10 more when
// it was 1; the frame toggles each pass. For example, frame 1 gives phase0 + 10 and leaves frame
// 0.
TEST(MoveGobbler, AnimatesThroughThePhaseColumnsOfItsHeading) {
  HeadlessGame game;
  game.StartPlaying(BoxedGhostsLevel());
  CGobbler& hero = game.form->Hero();
  for (Integer direction = 0; direction < 4; ++direction) {
    hero.pDirection = direction;
    const int phase0 = SpriteSheet::kHeroX[static_cast<std::size_t>(direction)];
    for (int pass = 0; pass < 4; ++pass) {
      const Integer frameBefore = hero.pFrame;
      game.form->Move_Gobbler();
      EXPECT_EQ(hero.pBltX, frameBefore == 1 ? phase0 + 10 : phase0) << "heading " << direction << ", pass " << pass;
      EXPECT_EQ(hero.pFrame, frameBefore == 1 ? 0 : 1);
    }
  }
  // Walled in on every side, it still alternates.
  hero.pSrcX = 1;
  hero.pSrcY = 1;
  hero.pScreenX = hero.pScreenY = 10;
  hero.pDirection = 2;
  game.form->Move_Gobbler();
  const Integer first = hero.pBltX;
  game.form->Move_Gobbler();
  EXPECT_NE(hero.pBltX, first);
  EXPECT_EQ(hero.pScreenX, 10);
}

// The walk runs once with sounds on and once with them off. Events are cleared first, so the sound
// count covers only this walk.
TEST(MoveGobbler, EatsEachDotOnceWithTheChompWhenSoundsAreOn) {
  for (bool soundOn : {true, false}) {
    HeadlessGame game;
    game.StartPlaying(BoxedGhostsLevel());
    if (!soundOn) game.form->mnuSoundOff_Click();
    game.platform->events.clear();
    CGobbler& hero = game.form->Hero();
    const Integer score = hero.pScore;
    const Integer foods = game.form->globals.gFoodsLeft;
    // From (9, 15): left three cells, then back right over the eaten ones.
    for (Integer direction : {0, 0, 0, 1, 1, 1}) {
      hero.pDirection = direction;
      game.form->Move_Gobbler();
    }
    EXPECT_EQ(hero.pScore, score + 3) << (soundOn ? "sounds on" : "sounds off");
    EXPECT_EQ(game.form->globals.gFoodsLeft, foods - 3);
    EXPECT_EQ(game.form->Foods[6][15], False);
    EXPECT_EQ(game.form->Foods[9][15], False) << "eaten in the first pass";
    EXPECT_EQ(game.form->Foods[10][15], True) << "the start cell, left in the first pass, not reached since";
    // There is one chomp per dot eaten and none for passes over eaten cells.
    EXPECT_EQ(CountSounds(*game.platform, "\\sounds\\gobchomp.wav"), soundOn ? 3 : 0);
  }
}

// Three dots would take 32766 to 32769, but the score stops at 32767 and stays there.
TEST(MoveGobbler, TheScoreStopsAt32767) {
  HeadlessGame game;
  game.StartPlaying(BoxedGhostsLevel());
  game.form->Hero().pScore = 32766;
  for (int pass = 0; pass < 3; ++pass) game.form->Move_Gobbler();
  EXPECT_EQ(game.form->Hero().pScore, 32767);
}

// With bInPlay false, a call changes none of the checked fields: hero, ghost or SuperTimer.
TEST(MoveGobbler, DoesNothingOutOfPlay) {
  HeadlessGame game;
  game.StartPlaying(BoxedGhostsLevel());
  game.form->bInPlay = False;
  game.form->SuperTimer = 7;
  const CGobbler hero = *game.form->Gobbler;
  const CGhosts ghost = game.form->Ghosts[0];
  game.form->Move_Gobbler();
  EXPECT_EQ(game.form->Gobbler->pBltX, hero.pBltX);
  EXPECT_EQ(game.form->Gobbler->pSrcX, hero.pSrcX);
  EXPECT_EQ(game.form->Ghosts[0].ghScreenX, ghost.ghScreenX);
  EXPECT_EQ(game.form->SuperTimer, 7);
}

// --- Ghosts ---

struct GhostRun {
  // The grid is indexed map[x][y] and starts with every cell a wall (code 1).
  MazeGrid<Integer> map{};
  HeadlessPlatform platform{HeadlessPlatform::Options{}};
  CGhosts ghost;

  // A maze of walls with the given cells open (code 0, or 38 when gate is set).
  GhostRun() {
    for (auto& column : map) column.fill(1);
  }
  void Open(int x, int y, Integer code = 0) { map[x][y] = code; }
  void OpenRow(int y, int fromX, int toX) {
    for (int x = fromX; x <= toX; ++x) Open(x, y);
  }
  // This keeps pixels at ten times the cell and sets frame 1, so the first step's flip shows as
  // frame 0.
  void Place(int x, int y, Integer heading) {
    ghost.ghSrcX = static_cast<Integer>(x);
    ghost.ghSrcY = static_cast<Integer>(y);
    ghost.ghScreenX = static_cast<Integer>(10 * x);
    ghost.ghScreenY = static_cast<Integer>(10 * y);
    ghost.ghDirection = heading;
    ghost.ghFrame = 1;
    ghost.ghAlive = True;
  }
  // A step with no hero cell makes a wanderer. Hunt passes the hero's CellXY, which makes the
  // ghost a hunter.
  void Step(Integer super = False) { ghost.Move_Ghost(map, super, platform); }
  // A step of a hunter, with the hero on (x, y).
  void Hunt(int x, int y, Integer super = False) {
    ghost.Move_Ghost(map, super, platform, CellXY{static_cast<Integer>(x), static_cast<Integer>(y)});
  }
};

// A wanderer keeps its heading while the cell ahead is open, moving a whole cell (ghSpeedX 10)
// each pass and ignoring openings to the side.
TEST(MoveGhost, RunsStraightOnPastSideOpenings) {
  GhostRun run;
  run.OpenRow(5, 2, 8);
  run.Open(4, 4);  // side openings it must ignore
  run.Open(6, 6);
  run.Place(2, 5, 1);
  for (int x = 3; x <= 8; ++x) {
    run.Step();
    EXPECT_EQ(run.ghost.ghSrcX, x);
    EXPECT_EQ(run.ghost.ghScreenX, 10 * x);
    EXPECT_EQ(run.ghost.ghScreenY, 50);
    EXPECT_EQ(run.ghost.ghDirection, 1);
    EXPECT_EQ(run.ghost.ghSpeedX, 10);
  }
}

// Blocked, the ghost keeps its cell, its speeds drop to 0 and it draws a new heading at random.
// Its picture column is 320 when the frame was 1 and 310 when it was 0. A drawn heading of 0
// points back into the open corridor, so the loop stops there.
TEST(MoveGhost, AtAWallStandsStillAnimatesAndDrawsAHeading) {
  GhostRun run;
  run.OpenRow(5, 2, 3);
  run.Place(3, 5, 1);
  for (int pass = 0; pass < 6; ++pass) {
    const Integer frame = run.ghost.ghFrame;
    const Integer heading = run.ghost.ghDirection;
    run.Step();
    if (heading == 0) break;  // drew the way back and took it
    EXPECT_EQ(run.ghost.ghSrcX, 3);
    EXPECT_EQ(run.ghost.ghScreenX, 30);
    EXPECT_EQ(run.ghost.ghSpeedX, 0);
    EXPECT_EQ(run.ghost.ghSpeedY, 0);
    EXPECT_EQ(run.ghost.ghFrame, frame == 1 ? 0 : 1) << "the picture alternates at a wall";
    EXPECT_EQ(run.ghost.ghBltX, frame == 1 ? 320 : 310);
    EXPECT_TRUE(run.ghost.ghDirection >= 0 && run.ghost.ghDirection <= 3);
  }
  // At a dead end it waits for a draw of the way back, then goes.
  for (int pass = 0; pass < 200 && run.ghost.ghSrcX == 3; ++pass) run.Step();
  EXPECT_EQ(run.ghost.ghSrcX, 2);
}

// Cell 3 holds the gate tile, which blocks the hero but lets a ghost through, so two steps take it
// from 2 to 4.
TEST(MoveGhost, TheGateIsOpenToGhosts) {
  GhostRun run;
  run.Open(2, 5);
  run.Open(3, 5, SpriteSheet::kGateTile);
  run.Open(4, 5);
  run.Place(2, 5, 1);
  run.Step();
  run.Step();
  EXPECT_EQ(run.ghost.ghSrcX, 4);
}

// In super mode the ghost moves 2 pixels a pass, and its cell changes only once the pixel reaches
// a whole cell. Heading left from 70 it passes 68, 66, 64 and 62 while still on cell 7, then
// reaches 60 on cell 6.
TEST(MoveGhost, GlidesTwoPixelsAPassWhileTheHeroIsSuper) {
  struct Case {
    Integer heading;
    std::vector<int> pixels;  // x after each pass
    std::vector<int> cells;   // ghSrcX after each pass
  };
  const Case cases[] = {
      {0, {68, 66, 64, 62, 60}, {7, 7, 7, 7, 6}},
      {1, {72, 74, 76, 78, 80}, {7, 7, 7, 7, 8}},
  };
  for (const Case& c : cases) {
    GhostRun run;
    run.OpenRow(5, 1, 19);
    run.Place(7, 5, c.heading);
    for (std::size_t pass = 0; pass < c.pixels.size(); ++pass) {
      run.Step(True);
      EXPECT_EQ(run.ghost.ghScreenX, c.pixels[pass]) << "heading " << c.heading << ", pass " << pass;
      EXPECT_EQ(run.ghost.ghSrcX, c.cells[pass]) << "heading " << c.heading << ", pass " << pass;
    }
  }
  // Vertically alike.
  GhostRun run;
  // Heading down from pixel 50, five passes reach 60, which is cell 6.
  for (int y = 3; y <= 7; ++y) run.Open(5, y);
  run.Place(5, 5, 3);
  for (int pass = 0; pass < 5; ++pass) run.Step(True);
  EXPECT_EQ(run.ghost.ghScreenY, 60);
  EXPECT_EQ(run.ghost.ghSrcY, 6);
}

// The glide stops at pixel 72, partway along cell 7. A normal step then sets the ghost back to 70
// and moves it one whole cell to 80.
TEST(MoveGhost, SuperModeEndingMidGlideLandsOnTheCellItWasEntering) {
  GhostRun run;
  run.OpenRow(5, 1, 19);
  run.Place(7, 5, 1);
  run.Step(True);  // 72, still on cell 7
  ASSERT_EQ(run.ghost.ghScreenX, 72);
  run.Step(False);
  EXPECT_EQ(run.ghost.ghSrcX, 8);
  EXPECT_EQ(run.ghost.ghScreenX, 80) << "set back onto cell 7, then one whole cell on";
}

// The whole row is gate tiles. A ghost that is not alive but has gReleaseFlag set still steps one
// cell and flips its frame.
TEST(MoveGhost, AGhostInThePenMovesLikeAnyOther) {
  GhostRun run;
  run.OpenRow(7, 7, 13);
  for (int x = 7; x <= 13; ++x) run.Open(x, 7, SpriteSheet::kGateTile);
  run.Place(7, 7, 1);
  run.ghost.ghAlive = False;
  run.ghost.gReleaseFlag = True;
  run.Step();
  EXPECT_EQ(run.ghost.ghSrcX, 8);
  EXPECT_EQ(run.ghost.ghFrame, 0);
}

// From x 20 heading right, x 21 lies outside the grid and blocks like a wall.
TEST(MoveGhost, OutsideTheMazeCountsAsClosed) {
  GhostRun run;
  run.OpenRow(0, 0, 20);
  run.Place(20, 0, 1);
  run.Step();
  EXPECT_EQ(run.ghost.ghSrcX, 20);
  EXPECT_EQ(run.ghost.ghSpeedX, 0);
}

// On its cell, a hunter picks a heading towards the hero and leaves out the reverse of its current
// one. Ties go to the lowest code. For example, heading up with the hero below, down is left out;
// left, right and up tie, so 0 wins and the ghost moves to (9, 9). Super mode, a picture off its
// cell or a dead ghost all mean straight on instead of a hunt.
TEST(MoveGhost, AHunterOnItsCellTurnsTowardsTheHeroAndNeverBackWhileItHasAChoice) {
  struct Case {
    const char* name;
    Integer heading;  // before the step
    int heroX, heroY;
    Integer super;
    int glidedPixels;  // how far past its cell the ghost's picture stands
    Integer alive;
    Integer expectedHeading;
    int expectedX, expectedY;  // its cell after the step
  };
  // A cross of corridors through (10, 9): rows 9 and columns 10 open from 4 to 16.
  const Case cases[] = {
      {"hero ahead", 1, 16, 9, False, 0, True, 1, 11, 9},
      {"hero above", 1, 10, 3, False, 0, True, 2, 10, 8},
      {"hero below", 1, 10, 15, False, 0, True, 3, 10, 10},
      {"hero behind: back is left out, right and up and down tie, the lowest code wins", 1, 4, 9, False, 0, True, 1,
       11, 9},
      {"hero behind a ghost heading up: left, right and up tie", 2, 10, 15, False, 0, True, 0, 9, 9},
      {"super mode: no hunt, straight on by two pixels", 1, 10, 3, True, 0, True, 1, 10, 9},
      {"gliding after super mode: no hunt, onto the next cell", 1, 10, 3, False, 4, True, 1, 11, 9},
      {"an eaten ghost does not hunt", 1, 10, 3, False, 0, False, 1, 11, 9},
  };
  for (const Case& c : cases) {
    GhostRun run;
    run.OpenRow(9, 4, 16);
    for (int y = 4; y <= 16; ++y) run.Open(10, y);
    run.Place(10, 9, c.heading);
    // The extra pixels put the picture past its cell, which is what keeps the ghost from hunting
    // in the gliding case.
    run.ghost.ghScreenX = static_cast<Integer>(run.ghost.ghScreenX + c.glidedPixels);
    run.ghost.ghAlive = c.alive;
    run.Hunt(c.heroX, c.heroY, c.super);
    EXPECT_EQ(run.ghost.ghDirection, c.expectedHeading) << c.name;
    EXPECT_EQ(run.ghost.ghSrcX, c.expectedX) << c.name;
    EXPECT_EQ(run.ghost.ghSrcY, c.expectedY) << c.name;
  }
}

// At (8, 5) heading right, the only open neighbour is behind, so the hunter turns back to 7. Fully
// walled in, it stays put with zero speed.
TEST(MoveGhost, AHunterTurnsBackOnlyAtADeadEndAndKeepsItsHeadingWhenShutIn) {
  GhostRun deadEnd;
  deadEnd.OpenRow(5, 2, 8);
  deadEnd.Place(8, 5, 1);
  deadEnd.Hunt(20, 5);  // the hero lies ahead, beyond the wall
  EXPECT_EQ(deadEnd.ghost.ghDirection, 0);
  EXPECT_EQ(deadEnd.ghost.ghSrcX, 7);

  GhostRun shutIn;
  shutIn.Open(8, 5);
  shutIn.Place(8, 5, 3);
  shutIn.Hunt(1, 1);
  EXPECT_EQ(shutIn.ghost.ghSrcX, 8) << "nowhere to go: it stands";
  EXPECT_EQ(shutIn.ghost.ghSrcY, 5);
  EXPECT_EQ(shutIn.ghost.ghSpeedX, 0);
  EXPECT_EQ(shutIn.ghost.ghSpeedY, 0);
}

// The gate cell above counts as open for a hunter, so it turns up (2) towards the hero and enters
// row 8.
TEST(MoveGhost, AHunterCrossesTheGateLikeAPath) {
  GhostRun run;
  run.OpenRow(9, 8, 12);
  run.Open(10, 8, SpriteSheet::kGateTile);
  run.Place(10, 9, 1);
  run.Hunt(10, 2);
  EXPECT_EQ(run.ghost.ghDirection, 2);
  EXPECT_EQ(run.ghost.ghSrcY, 8);
}

// Each of the four headings must come up 2000 ± 400 times in 8000 draws. A run of 12 or more
// identical headings would show that draws repeat while the clock stands still.
TEST(RandomDirection, DrawsEachHeadingAboutAQuarterOfTheTimeWithinOneClockReading) {
  // A ghost walled in on all four sides draws a heading at every step; the clock never moves.
  GhostRun run;
  run.Open(5, 5);
  run.Place(5, 5, 0);
  constexpr int kDraws = 8000;
  std::array<int, 5> counts{};
  int longestRun = 0;
  int currentRun = 0;
  // Starting from -1, which matches no heading, the first draw begins a run of length 1.
  Integer previous = -1;
  for (int i = 0; i < kDraws; ++i) {
    run.Step();
    const Integer heading = run.ghost.ghDirection;
    ASSERT_TRUE(heading >= 0 && heading <= 3) << heading;
    ++counts[static_cast<std::size_t>(heading)];
    currentRun = heading == previous ? currentRun + 1 : 1;
    longestRun = std::max(longestRun, currentRun);
    previous = heading;
  }
  for (int heading = 0; heading < 4; ++heading)
    EXPECT_NEAR(counts[static_cast<std::size_t>(heading)], kDraws / 4, kDraws / 20) << "heading " << heading;
  EXPECT_LT(longestRun, 12) << "reseeding with an unchanged time must not repeat the draw";
}

// --- Drawing ---

TEST(Drawing, ActorsAreOpaqueOverTheMazeInTheirPicturesAndColours) {
  HeadlessGame game;
  game.StartPlaying(BoxedGhostsLevel());
  frmGobbler& form = *game.form;
  form.bPaused = True;  // compose the picture without moving anything
  CGobbler& hero = form.Hero();
  hero.pScreenX = 20;
  hero.pScreenY = 30;
  hero.pBltX = 260;
  // Picture columns in these cases follow ghBltX + 10 × ghColorPointer. Colour 2 from 320 reads
  // from 340, and colour 4 from 310 reads from 350.
  form.Ghosts[0].ghScreenX = 100;
  form.Ghosts[0].ghScreenY = 100;
  form.Ghosts[0].ghBltX = 320;
  form.Ghosts[0].ghColorPointer = 2;
  form.Ghosts[1].ghScreenX = 104;  // overlaps ghost 0: the higher index is drawn over it
  form.Ghosts[1].ghScreenY = 100;
  form.Ghosts[1].ghBltX = 310;
  form.Ghosts[1].ghColorPointer = 4;
  game.RunFrames(1);

  const Surface& picBG = form.picBG;
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i) {
      // The hero is copied opaquely from sheet columns 260–269, replacing whatever lay beneath it.
      ASSERT_EQ(picBG.Pixel(20 + i, 30 + j), PatternPixel(260 + i, j)) << "the hero, copied over its dot";
      // Only the first four columns of ghost 0 stay visible, because ghost 1 starts four pixels to
      // the right and is drawn over the rest.
      if (i < 4) {
        ASSERT_EQ(picBG.Pixel(100 + i, 100 + j), PatternPixel(340 + i, j)) << "ghost 0 in colour 2, phase 2";
      }
      ASSERT_EQ(picBG.Pixel(104 + i, 100 + j), PatternPixel(350 + i, j)) << "ghost 1 in colour 4, over ghost 0";
    }
}

// Here the sheet is 410 pixels wide. Colour 6 from 310 reads from 370, inside the sheet. Colour
// 30000 points far past the edge, so nothing is drawn and the background keeps 0x00123456.
TEST(Drawing, AColourWithoutPicturesDrawsWhatTheStripHoldsAndNothingBeyondTheSheet) {
  Surface picBG(210, 190, 0x00123456);
  const Surface sheet = PatternSurface(410, 100);
  CGhosts ghost;
  ghost.ghScreenX = 50;
  ghost.ghScreenY = 50;
  ghost.ghBltX = 310;
  ghost.ghColorPointer = 6;  // the special food and the gate
  ghost.Draw_Ghost(picBG, sheet);
  EXPECT_EQ(picBG.Pixel(50, 50), PatternPixel(370, 0));
  ghost.ghColorPointer = 30000;  // far beyond the sheet
  ghost.ghScreenX = 150;
  ghost.Draw_Ghost(picBG, sheet);
  EXPECT_EQ(picBG.Pixel(150, 50), 0x00123456u);
}

// Each score is drawn alone on black with the same font and colour, at x 0, 35, 70 and 100 as the
// score line places its texts. Every lit pixel there must be text-coloured in picBG.
TEST(Drawing, TheScoreLineShowsEveryDigit) {
  for (Integer score : {Integer{7}, Integer{1234}, Integer{32767}}) {
    HeadlessGame game;
    game.StartPlaying(BoxedGhostsLevel());
    frmGobbler& form = *game.form;
    form.bPaused = True;
    form.Hero().pScore = score;
    game.RunFrames(1);

    // The same texts drawn alone, on black, where the score line puts them.
    Surface expected(210, 12);
    expected.font = form.picBG.font;
    expected.textColor = form.picBG.textColor;
    const std::string digits = std::to_string(score);
    TextOutA(expected, 0, 0, "Score", 5);
    TextOutA(expected, 35, 0, digits.c_str(), static_cast<int>(digits.size()));
    TextOutA(expected, 70, 0, "Lives", 5);
    TextOutA(expected, 100, 0, "3", 1);
    int glyphPixels = 0;
    for (int y = 0; y < expected.height; ++y)
      for (int x = 0; x < expected.width; ++x) {
        // Only lit glyph pixels are compared, so whatever the real frame has behind the text does
        // not matter.
        if (expected.Pixel(x, y) == 0) continue;
        ++glyphPixels;
        ASSERT_EQ(form.picBG.Pixel(x, y), expected.textColor) << "score " << score << " at (" << x << ", " << y << ")";
      }
    // More than 40 glyph pixels shows the comparison really checked some text.
    EXPECT_GT(glyphPixels, 40);
  }
}

}  // namespace
