/*
 * Drives the game through the headless platform and checks the rules of play: collisions, super
 * mode, the pen's release of eaten ghosts, the death scene, level completion and pause. Most tests
 * put actors on cells with the fixtures' placement helpers, call one step of the form such as
 * Move_Gobbler or Check_Collisions, and read back the form's fields. Others run whole frames with
 * Game_Frame and read the platform's log of sounds, sleeps and message boxes, whose order is part
 * of what they check. Each case builds a fresh game, so no state carries from one case to the
 * next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/sprite_sheet.h"
#include "fixtures.h"

namespace {

using Event = HeadlessPlatform::Event;

// A game in play on the level with boxed ghosts, the hero standing on (x, y) facing a wall or
// not, as its heading says.
struct PlayingGame : HeadlessGame {
  explicit PlayingGame(const std::map<int, std::string>& rows = {}) {
    StartPlaying(BoxedGhostsLevel(rows));
    // Starting play already logs events of its own; clearing them here lets each test count only
    // the sounds and sleeps that its own steps cause.
    platform->events.clear();
  }
  CGobbler& HeroAt(int x, int y, Integer heading) { return PlaceHero(*form, x, y, heading); }
  CGhosts& GhostAt(Integer i, int x, int y, Integer heading) { return PlaceGhost(*form, i, x, y, heading); }
  // Returns the platform's pause lengths in the order they were asked for; a death scene adds
  // three of them, 800, 800 and 1000, which the death tests count.
  std::vector<std::uint32_t> Sleeps() const {
    std::vector<std::uint32_t> sleeps;
    for (const Event& event : platform->events)
      if (event.kind == Event::Kind::Sleep) sleeps.push_back(static_cast<std::uint32_t>(event.number));
    return sleeps;
  }
};

// The two cases differ only in where the ghost starts: from 5 and 6 the actors trade cells in one
// pass without sharing one, which is no catch; from 5 and 7 both land on cell 6, which is a catch.
TEST(Collisions, MeetingOnACellCountsAndSwappingCellsDoesNot) {
  struct Case {
    const char* name;
    int heroX, ghostX;
    bool caught;
  };
  const Case cases[] = {
      {"neighbours moving towards each other swap cells", 5, 6, false},
      {"two apart they step onto the same cell", 5, 7, true},
  };
  for (const Case& c : cases) {
    PlayingGame game(kCorridor);
    game.HeroAt(c.heroX, 3, 1);
    game.GhostAt(0, c.ghostX, 3, 0).ghDirection = 0;
    game.form->Move_Gobbler();
    // A catch shows as the end of play: bInPlay turns False.
    EXPECT_EQ(game.form->bInPlay, c.caught ? False : True) << c.name;
  }
}

TEST(Collisions, GhostsOnTheHerosCell) {
  struct Case {
    const char* name;
    bool super;
    int ghostsOnCell;  // ghosts 0 and 1 as far as this says, alive
    bool penGhost;     // ghost 0 eaten and waiting, on the hero's cell
    Integer scoreGain;
    int ghostCues, killedCues;
    Integer inPlay;
  };
  // As the table shows, each eaten ghost gives 20 points, two ghosts on the cell still cost a
  // single death with a single killed sound, and a ghost that is dead and waiting (ghAlive False,
  // gReleaseFlag True) neither kills nor is eaten.
  const Case cases[] = {
      {"one ghost catches the hero", false, 1, false, 0, 0, 1, False},
      {"two ghosts catch the hero once", false, 2, false, 0, 0, 1, False},
      {"the super hero eats one ghost", true, 1, false, 20, 1, 0, True},
      {"the super hero eats two ghosts at once", true, 2, false, 40, 2, 0, True},
      {"a ghost in the pen is harmless", false, 1, true, 0, 0, 0, True},
      {"a ghost in the pen is not eaten", true, 1, true, 0, 0, 0, True},
  };
  for (const Case& c : cases) {
    PlayingGame game;
    CGobbler& hero = game.HeroAt(3, 3, 2);
    hero.pbSuperGobbler = c.super ? True : False;
    for (Integer i = 0; i < c.ghostsOnCell; ++i) game.GhostAt(i, 3, 3, 1);
    if (c.penGhost) {
      game.form->Ghost(0).ghAlive = False;
      game.form->Ghost(0).gReleaseFlag = True;
    }
    const Integer score = hero.pScore;
    game.form->Check_Collisions();
    EXPECT_EQ(hero.pScore, score + c.scoreGain) << c.name;
    EXPECT_EQ(CountSounds(*game.platform, "\\sounds\\GHOSTEATEN.wav"), c.ghostCues) << c.name;
    EXPECT_EQ(CountSounds(*game.platform, "\\sounds\\killed.wav"), c.killedCues) << c.name;
    // Each death scene pauses three times, so the sleep count is three times the killed sounds: 3
    // for a catch, 0 otherwise.
    EXPECT_EQ(game.Sleeps().size(), 3u * static_cast<std::size_t>(c.killedCues)) << c.name << ": one death scene";
    EXPECT_EQ(game.form->bInPlay, c.inPlay) << c.name;
    // An eaten ghost goes to the pen. It is dead and waiting for release, on cell 7 (screen x 70,
    // at ten pixels a cell), with colour 4 and ghFreePTR set to its own index, and its release
    // count is already 1 in the pass that ate it.
    if (c.super && !c.penGhost) {
      for (Integer i = 0; i < c.ghostsOnCell; ++i) {
        const CGhosts& ghost = game.form->Ghosts[static_cast<std::size_t>(i)];
        EXPECT_EQ(ghost.ghAlive, False) << c.name;
        EXPECT_EQ(ghost.gReleaseFlag, True) << c.name;
        EXPECT_EQ(ghost.ghFreePTR, i) << c.name;
        EXPECT_EQ(ghost.ghSrcX, 7) << c.name;
        EXPECT_EQ(ghost.ghScreenX, 70) << c.name;
        EXPECT_EQ(ghost.ghColorPointer, 4) << c.name;
        EXPECT_EQ(ghost.gReleaseCounter, 1) << c.name << ": counted once in the pass it was eaten";
      }
    }
  }
}

// The hero and a ghost meet on the special food's cell. The hero dies, yet the food is still
// taken: it is moved to (-1, -1) and super mode is switched on.
TEST(Collisions, TheSpecialFoodIsTakenInThePassOfADeath) {
  PlayingGame game;
  game.HeroAt(1, 1, 2);  // the level's special food lies on (1, 1)
  game.GhostAt(0, 1, 1, 1);
  game.form->Check_Collisions();
  EXPECT_EQ(game.form->bInPlay, False);
  EXPECT_EQ(game.form->SpecialFoods[0].X, -1);
  EXPECT_EQ(game.form->SpecialFoods[0].Y, -1);
  EXPECT_EQ(game.form->globals.gbSuperMode, True);
  EXPECT_EQ(game.form->Hero().pbSuperGobbler, True);
}

// Heading 2 moves the hero from (1, 2) up onto the special food at (1, 1). SuperTimer reads 2
// after that pass and rises by one each pass, so it reads 50 after 48 more passes, and the mode
// ends in the 49th.
TEST(SuperMode, LastsFromItsPassToFortyNineMore) {
  PlayingGame game;
  CGobbler& hero = game.HeroAt(1, 2, 2);  // heads up onto the special food at (1, 1)
  game.form->Move_Gobbler();               // pass P
  EXPECT_EQ(hero.pSrcY, 1);
  EXPECT_EQ(game.form->SuperTimer, 2);
  EXPECT_EQ(game.form->globals.gbSuperMode, True);
  EXPECT_EQ(CountSounds(*game.platform, "\\sounds\\fruiteat.wav"), 1);
  // While super mode lasts, every ghost has colour 2.
  for (const CGhosts& ghost : game.form->Ghosts) EXPECT_EQ(ghost.ghColorPointer, 2);

  for (int pass = 1; pass < 49; ++pass) game.form->Move_Gobbler();  // passes P+1 .. P+48
  EXPECT_EQ(game.form->SuperTimer, 50);
  EXPECT_EQ(game.form->globals.gbSuperMode, True);

  // Pass P+49: a ghost met now is still judged as super, and super mode ends after it.
  game.GhostAt(0, 1, 1, 2);
  game.form->Move_Gobbler();
  EXPECT_EQ(game.form->Ghosts[0].ghAlive, False) << "eaten in the last pass of super mode";
  EXPECT_EQ(game.form->SuperTimer, 0);
  EXPECT_EQ(game.form->globals.gbSuperMode, False);
  EXPECT_EQ(hero.pbSuperGobbler, False);

  // The next pass is deadly.
  game.GhostAt(1, 1, 1, 2);
  // Ghost 1, put on the hero's cell now that super mode is off, catches the hero.
  game.form->Move_Gobbler();
  EXPECT_EQ(game.form->bInPlay, False);
}

TEST(SuperMode, ASecondSpecialFoodStartsAFullPeriodAgain) {
  // Index 14 holds the number of special foods and index 17 the [Map] heading, so the inserted
  // position ends the special food list just before the map.
  std::vector<std::string> level = BoxedGhostsLevel();
  level[14] = "2";
  level.insert(level.begin() + 17, "0103");  // a second special food on (1, 3)
  HeadlessGame game;
  game.StartPlaying(level);
  CGobbler& hero = game.form->Hero();
  hero.pSrcX = 1;
  hero.pSrcY = 2;
  hero.pDirection = 2;
  game.form->Move_Gobbler();  // P: the first, at (1, 1)
  // From (1, 1), heading 0 runs into a wall, so the hero stays on the food's cell while the passes
  // go by.
  hero.pDirection = 0;        // into the wall: stay
  // These are passes P+1 to P+29, so the next call is pass P+30.
  for (int pass = 1; pass < 30; ++pass) game.form->Move_Gobbler();
  hero.pDirection = 3;
  game.form->Move_Gobbler();  // Q = P + 30: down to (1, 2)
  game.form->Move_Gobbler();  // Q + 1: onto (1, 3), the second special food
  // Eating the second food sets SuperTimer back to 2, as the first did, so the period now counts
  // from Q + 1.
  EXPECT_EQ(game.form->SuperTimer, 2);
  hero.pDirection = 0;
  for (int pass = 2; pass < 50; ++pass) game.form->Move_Gobbler();  // to Q + 1 + 48
  // The first period would have ended at P + 49, which is Q + 19; the mode is still on at Q + 49.
  EXPECT_EQ(game.form->globals.gbSuperMode, True) << "the first period's end passed by";
  game.form->Move_Gobbler();  // Q + 1 + 49
  EXPECT_EQ(game.form->globals.gbSuperMode, False);
}

TEST(SuperMode, ItsEndGivesGhostZeroItsColourAndEveryOtherGhostThePensColour) {
  // No ghost that can kill keeps the frightened colour, however many the level has.
  for (int ghosts : {1, 2, 3, 4, 6}) {
    PlayingGame game;
    // Ghost i is put on (8 + i, 7) along the pen row. The ghost list and gLastGhost are then set
    // to the count, so End_SuperMode has to recolour exactly that many ghosts.
    for (Integer i = 0; i < ghosts; ++i) game.GhostAt(i, 8 + i, 7, 1);
    game.form->Ghosts.resize(static_cast<std::size_t>(ghosts));
    game.form->globals.gLastGhost = static_cast<Integer>(ghosts - 1);
    game.form->Eat_SpecialFood();
    game.form->Ghost(0).ghAlive = False;  // one of them waits in the pen: recoloured too
    game.form->End_SuperMode();
    // Only ghost 0 gets colour 0 back; ghosts 1 and up all get 4, the colour an eaten ghost takes
    // in the pen.
    const std::vector<Integer> expected = {0, 4, 4, 4, 4, 4};
    ASSERT_EQ(game.form->Ghosts.size(), static_cast<std::size_t>(ghosts)) << "no ghost made up";
    for (int i = 0; i < ghosts; ++i)
      EXPECT_EQ(game.form->Ghosts[static_cast<std::size_t>(i)].ghColorPointer, expected[static_cast<std::size_t>(i)])
          << ghosts << " ghosts, ghost " << i;
    EXPECT_EQ(game.form->SuperTimer, 0);
    EXPECT_EQ(game.form->globals.gbSuperMode, False);
    EXPECT_EQ(game.form->Hero().pbSuperGobbler, False);
  }
}

// Eaten in pass P, the ghost's count is 1; 99 more passes on (3, 3) bring it to 100 without a
// release. Moved to (13, 7), the next pass counts 101 and releases it two rows up, onto (13, 5).
TEST(Pen, AnEatenGhostIsReleasedAfterItsWaitFromTheReleaseCellOnly) {
  PlayingGame game;
  game.HeroAt(3, 3, 2);
  CGhosts& ghost = game.GhostAt(0, 3, 3, 1);
  game.form->Hero().pbSuperGobbler = True;
  game.form->Check_Collisions();  // pass P: eaten, counted once
  ASSERT_EQ(ghost.gReleaseCounter, 1);
  // This heading differs from the one the placement gave, so the last check can show that release
  // keeps it.
  ghost.ghDirection = 2;
  for (int pass = 1; pass < 100; ++pass) game.form->Check_Collisions();
  EXPECT_EQ(ghost.gReleaseCounter, 100);
  EXPECT_EQ(ghost.ghAlive, False) << "still in the pen: not released off the release cell";

  game.GhostAt(0, 13, 7, 2);
  game.form->Check_Collisions();  // P + 100: counter 101 on (13, 7)
  EXPECT_EQ(ghost.ghAlive, True);
  EXPECT_EQ(ghost.ghSrcX, 13);
  EXPECT_EQ(ghost.ghSrcY, 5);
  EXPECT_EQ(ghost.ghScreenX, 130);
  EXPECT_EQ(ghost.ghScreenY, 50);
  EXPECT_EQ(ghost.gReleaseFlag, False);
  EXPECT_EQ(ghost.gReleaseCounter, 0);
  EXPECT_EQ(ghost.ghColorPointer, 4) << "its colour is kept";
  EXPECT_EQ(ghost.ghDirection, 2) << "its heading is kept";
}

// From 32766, two passes give 32767 and not 32768: the counter holds at 32767.
TEST(Pen, AWaitingGhostThatNeverReachesTheReleaseCellStopsCountingAt32767) {
  PlayingGame game;
  CGhosts& ghost = game.GhostAt(0, 8, 7, 1);
  ghost.ghAlive = False;
  ghost.gReleaseFlag = True;
  ghost.gReleaseCounter = 32766;
  game.form->Check_Collisions();
  game.form->Check_Collisions();
  EXPECT_EQ(ghost.gReleaseCounter, 32767);
}

// A platform pause that keeps a copy of the game area as it stands during the pause.
struct PictureLog {
  std::vector<Surface> pictures;
  void Attach(HeadlessGame& game) {
    game.platform->duringSleep = [this, &game](std::uint32_t) { pictures.push_back(game.form->picGame); };
  }
};

TEST(Death, ShowsThreePicturesOverTheWholeGameAreaAtEverySize) {
  for (const ScreenSize& size : kScreenSizes) {
    for (bool soundOn : {true, false}) {
      PlayingGame game(kCorridor);
      game.form->Menu_Click(size.item);
      if (!soundOn) game.form->mnuSoundOff_Click();
      game.platform->events.clear();
      PictureLog log;
      log.Attach(game);
      game.HeroAt(5, 3, 1);
      game.GhostAt(0, 7, 3, 0);
      game.RunFrames(1);

      const std::string what = std::string(MenuItemName(size.item)) + (soundOn ? "" : ", sounds off");
      EXPECT_EQ(game.form->bInPlay, False) << what;
      EXPECT_EQ(game.Sleeps(), (std::vector<std::uint32_t>{800, 800, 1000})) << what;
      EXPECT_EQ(CountSounds(*game.platform, "\\sounds\\killed.wav"), soundOn ? 1 : 0) << what;
      ASSERT_EQ(log.pictures.size(), 3u) << what;
      const int width = game.form->globals.gScreenWidth;
      const int height = game.form->globals.gScreenHeight;
      for (std::size_t p = 0; p < 3; ++p) {
        const SpriteSheet::Region& region = SpriteSheet::kDeath[p];
        const Surface& shown = log.pictures[p];
        ASSERT_EQ(shown.width, width) << what;
        // Each death picture is the 60 by 60 region kDeath[p] of the sprite sheet, stretched over
        // the whole area: pixel (x, y) comes from region pixel (x * 60 / width, y * 60 / height),
        // rounded down. For a width of 420, x = 14 reads region column 2. The pattern sheet gives
        // every pixel its own value, so any wrong source pixel fails; only every seventh pixel is
        // checked.
        for (int y = 0; y < height; y += 7)
          for (int x = 0; x < width; x += 7)
            ASSERT_EQ(shown.Pixel(x, y), PatternPixel(region.x + x * 60 / width, region.y + y * 60 / height))
                << what << ", picture " << p << " at (" << x << ", " << y << ")";
      }
      // The rest of the frame still ran: the actors drawn and presented over the last picture.
      const Surface& after = game.form->picGame;
      // After the scene the frame carries on and presents the 210 by 190 back buffer, stretched
      // over the area the same way.
      for (int y = 0; y < height; y += 5)
        for (int x = 0; x < width; x += 5)
          ASSERT_EQ(after.Pixel(x, y), game.form->picBG.Pixel(x * 210 / width, y * 190 / height)) << what;
      // Title frames follow.
      game.RunFrames(1);
      // The next frame already shows the title: its top-left pixel is the first sheet pixel of the
      // title region.
      EXPECT_EQ(game.form->picGame.Pixel(0, 0), PatternPixel(SpriteSheet::kTitle.x, SpriteSheet::kTitle.y)) << what;
    }
  }
}

// Keys queued during the death scene wait until it ends and are then served in order.
TEST(Death, KeysPressedDuringTheSceneAreServedAfterIt) {
  PlayingGame game(kCorridor);
  game.platform->duringSleep = [&](std::uint32_t) {
    // Pushing only while the queue is empty keeps the pair from being queued again at each later
    // pause, provided the scene leaves the queue untouched.
    if (game.platform->QueuedMessages() == 0) {
      game.platform->PushKey(KeyCode::Up);
      game.platform->PushKey(KeyCode::Enter);
    }
  };
  game.HeroAt(5, 3, 1);
  game.GhostAt(0, 7, 3, 0);
  game.RunFrames(1);
  ASSERT_EQ(game.form->bInPlay, False);
  game.platform->duringSleep = nullptr;
  game.RunFrames(1);
  EXPECT_EQ(game.form->bInPlay, True) << "Enter started a new game";
  // Up would set heading 2. Heading 0 shows that the arrow, served before Enter started the game,
  // did not steer the new game.
  EXPECT_EQ(game.form->Hero().pDirection, 0) << "the arrow before it steered nothing";
}

TEST(LevelComplete, TheBoxComesInTheFrameAfterTheLastDotBeforeAnythingMoves) {
  HeadlessGame game;
  std::vector<std::string> level = BoxedGhostsLevel();
  // With no special food and its position line erased, map row r sits at index 17 + r. Every map
  // row is wall except the three path cells (1, 3) to (3, 3) and the pen row. The hero starts on
  // (2, 3), and [LevelID] 1 names this same file as the next level.
  level[14] = "0";
  level.erase(level.begin() + 16);  // no special food
  for (std::size_t row = 17; row < 17 + 19; ++row) level[row] = std::string(21, '1');
  level[17 + 3] = "100011111111111111111";  // three path cells: the hero on (2, 3) eats (1, 3) next
  level[17 + 7] = "1111111VVVVVVV1111111";
  level[12] = "0203";
  level[2] = "1";
  game.WriteLevel(1, JoinLines(level));
  game.StartUp();
  game.platform->PushKey(KeyCode::Enter);
  game.RunFrames(1);  // pass 1: from (2, 3) to (1, 3), eating it; (3, 3) and (2, 3) remain
  // The hero's starting cell counts as food too: three cells, one eaten, two left.
  ASSERT_EQ(game.form->globals.gFoodsLeft, 2);
  game.platform->PushKey(KeyCode::Right);
  game.RunFrames(2);  // back over (2, 3) and onto (3, 3): the last dot
  ASSERT_EQ(game.form->globals.gFoodsLeft, 0);
  // The frame that eats the last dot does not end play; the frame after it does.
  EXPECT_EQ(game.form->bInPlay, True);
  const CGhosts ghostBefore = game.form->Ghosts[0];
  game.platform->events.clear();

  game.RunFrames(1);
  const auto& events = game.platform->events;
  // That frame logs exactly three events, in this order: the box, the interlude sound and a pause
  // of 3000.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, Event::Kind::MessageBox);
  EXPECT_EQ(events[0].text, "Level Complete");
  EXPECT_EQ(events[0].title, "Gobbler");
  EXPECT_EQ(events[1].kind, Event::Kind::Sound);
  EXPECT_EQ(events[1].text, "\\sounds\\interm.wav");
  EXPECT_EQ(events[2].kind, Event::Kind::Sleep);
  EXPECT_EQ(events[2].number, 3000);
  EXPECT_EQ(game.form->bInPlay, False);
  EXPECT_EQ(game.form->Ghosts[0].ghScreenX, ghostBefore.ghScreenX) << "nothing moved in that frame";

  // The next game reads the level [LevelID] named, here the same file again.
  game.platform->PushKey(KeyCode::Enter);
  game.RunFrames(1);
  EXPECT_EQ(game.form->bInPlay, True);
  // The new game's first frame again moves the hero onto a cell and eats it, so two are left once
  // more.
  EXPECT_EQ(game.form->globals.gFoodsLeft, 2);
}

// A count of -3 ends the level as 0 does, with only the level-complete pause of 3000 and no death
// scene. Choosing Easy then starts the next game from level 2 with super mode cleared, although it
// was on.
TEST(LevelComplete, BelowZeroCountsAndTheNextGameStartsWithSuperModeOff) {
  PlayingGame game;
  game.form->Eat_SpecialFood();
  game.form->globals.gFoodsLeft = -3;
  game.RunFrames(1);
  EXPECT_EQ(game.form->bInPlay, False);
  EXPECT_EQ(game.Sleeps(), std::vector<std::uint32_t>{3000});
  game.platform->PushMenu(MenuItem::mnuEasy);
  game.RunFrames(1);
  EXPECT_EQ(game.form->globals.gbSuperMode, False);
  EXPECT_EQ(game.form->Hero().pbSuperGobbler, False);
  EXPECT_EQ(game.form->SuperTimer, 0);
  EXPECT_EQ(game.form->globals.gLevel, 2) << "level1.gob named level 2 as the next";
}

// A count of 0 would complete the level in any frame that is not paused, so five paused frames
// with no events show that a paused frame checks neither the count nor anything else.
TEST(Pause, APausedPlayFrameIsComposedButNothingMovesCountsOrEnds) {
  PlayingGame game;
  game.form->Eat_SpecialFood();
  game.platform->PushMenu(MenuItem::mnuPause);
  game.RunFrames(1);
  const CGobbler hero = *game.form->Gobbler;
  const std::vector<CGhosts> ghosts = game.form->Ghosts;
  const Integer timer = game.form->SuperTimer;
  game.form->globals.gFoodsLeft = 0;
  game.platform->events.clear();
  game.platform->PushKey(KeyCode::Up);  // arrow keys still set the heading
  game.RunFrames(5);

  EXPECT_TRUE(game.platform->events.empty()) << "no box, no sound";
  EXPECT_EQ(game.form->bInPlay, True);
  EXPECT_EQ(game.form->Gobbler->pSrcX, hero.pSrcX);
  EXPECT_EQ(game.form->Gobbler->pBltX, hero.pBltX);
  // Up still sets heading 2 while paused, although the hero does not move.
  EXPECT_EQ(game.form->Gobbler->pDirection, 2);
  EXPECT_EQ(game.form->Ghosts[0].ghScreenX, ghosts[0].ghScreenX);
  EXPECT_EQ(game.form->Ghosts[0].ghFrame, ghosts[0].ghFrame);
  EXPECT_EQ(game.form->SuperTimer, timer);
  // The picture is still presented from the state: the back buffer, stretched.
  for (int y = 0; y < 190; ++y)
    for (int x = 0; x < 210; ++x) ASSERT_EQ(game.form->picGame.Pixel(x, y), game.form->picBG.Pixel(x, y));

  // Once resumed, the next frame sees the zero count and ends the level.
  game.platform->PushMenu(MenuItem::mnuPause);
  game.RunFrames(1);
  EXPECT_EQ(game.form->bInPlay, False) << "resumed: the level is complete";
}

}  // namespace
