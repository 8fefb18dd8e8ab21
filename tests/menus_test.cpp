/*
 * Drives menu items and keys through a headless game and checks their effects on the game's
 * globals, the platform's window, game area and check marks, and the presented picture. Items are
 * given either by Menu_Click, which acts at once, or by PushMenu, which the next frame serves from
 * the platform's queue. Sound tests count platform sound events. Key tests read the hero's heading
 * after one frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "actors/sprite_sheet.h"
#include "fixtures.h"

namespace {

using Event = HeadlessPlatform::Event;

// Only sound events naming the game-beginning file count; other sounds and events are ignored.
int CountBeginningSounds(const HeadlessPlatform& platform) {
  int count = 0;
  for (const Event& event : platform.events)
    if (event.kind == Event::Kind::Sound && event.text == "\\sounds\\GAMEBEGINNING.wav") ++count;
  return count;
}

// The title region of the pattern sheet, stretched to width by height as the game stretches it.
void ExpectTitleFills(const Surface& picGame, int width, int height) {
  ASSERT_EQ(picGame.width, width);
  ASSERT_EQ(picGame.height, height);
  const SpriteSheet::Region& title = SpriteSheet::kTitle;
  // Nearest-neighbour sampling: the source column is title.x + x * title.width / width in integer
  // division, so at twice the region's width each source pixel fills two columns.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(picGame.Pixel(x, y), PatternPixel(title.x + x * title.width / width, title.y + y * title.height / height))
          << "title pixel (" << x << ", " << y << ") at " << width << " by " << height;
}

TEST(ScreenSize, EachSizeSetsTheGameAreaTheWindowAndOneCheckMark) {
  struct Case {
    MenuItem item;
    int width, height;
    int windowWidth, windowHeight;  // pixels, at 15 twips per pixel
  };
  // Sizes are half, one, two and three times 210 by 190. The window is always 5 pixels wider and
  // 48 higher than the game area.
  const Case cases[] = {
      {MenuItem::mnuTimesHalf, 105, 95, 110, 143},
      {MenuItem::mnuTimesOne, 210, 190, 215, 238},
      {MenuItem::mnuTimesTwo, 420, 380, 425, 428},
      {MenuItem::mnuThreeTimesOne, 630, 570, 635, 618},
  };
  // Every size is tried both from the title and during play.
  for (bool inPlay : {false, true}) {
    for (const ScreenSize& size : kScreenSizes) {
      const auto found =
          std::find_if(std::begin(cases), std::end(cases), [&](const Case& c) { return c.item == size.item; });
      // A size added to kScreenSizes without a matching case fails here rather than going
      // untested.
      ASSERT_NE(found, std::end(cases)) << MenuItemName(size.item) << " is a screen size this test does not know";
      const Case& c = *found;
      const std::string what = std::string(MenuItemName(c.item)) + (inPlay ? " in play" : " on the title");
      HeadlessGame game;
      if (inPlay) {
        game.StartPlaying();
      } else {
        game.StartUp();
        game.RunFrames(1);
      }
      // Start from another size, so that every check mark has to move.
      game.form->Menu_Click(c.item == MenuItem::mnuThreeTimesOne ? MenuItem::mnuTimesHalf : MenuItem::mnuThreeTimesOne);
      // Queued, so the frame's message step serves it, unlike the Menu_Click above.
      game.platform->PushMenu(c.item);
      game.RunFrames(1);

      const frmGobbler& form = *game.form;
      EXPECT_EQ(form.globals.gScreenWidth, c.width) << what;
      EXPECT_EQ(form.globals.gScreenHeight, c.height) << what;
      EXPECT_EQ(game.platform->GameAreaWidth(), c.width) << what;
      EXPECT_EQ(game.platform->GameAreaHeight(), c.height) << what;
      EXPECT_EQ(game.platform->WindowWidthTwips(), c.windowWidth * 15) << what;
      EXPECT_EQ(game.platform->WindowHeightTwips(), c.windowHeight * 15) << what;
      // Exactly one size carries a check mark: the one just chosen.
      for (const ScreenSize& other : kScreenSizes)
        EXPECT_EQ(game.platform->MenuChecked(other.item), other.item == c.item)
            << what << ": " << MenuItemName(other.item);
      EXPECT_EQ(form.picGame.width, c.width) << what;
      EXPECT_EQ(form.picGame.height, c.height) << what;
      EXPECT_EQ(form.bInPlay, inPlay ? True : False) << what << ": a size changes nothing in the game";
    }
  }
}

TEST(ScreenSize, TheTitleIsRedrawnAtTheNewSizeAtOnce) {
  HeadlessGame game;
  game.StartUp();
  game.RunFrames(1);
  for (const ScreenSize& size : kScreenSizes) {
    // No frame runs between the click and the check, so the title must already be redrawn at the
    // new size.
    game.form->Menu_Click(size.item);  // served in the middle of a frame's message step
    ExpectTitleFills(game.form->picGame, game.form->globals.gScreenWidth, game.form->globals.gScreenHeight);
  }
}

TEST(ScreenSize, APlayFrameIsPresentedAtTheCurrentSize) {
  HeadlessGame game;
  game.StartPlaying();
  game.form->Menu_Click(MenuItem::mnuTimesTwo);
  game.RunFrames(1);
  // Every back-buffer pixel of the frame shows as a 2 by 2 block.
  const Surface& shown = game.form->picGame;
  ASSERT_EQ(shown.width, 420);
  ASSERT_EQ(shown.height, 380);
  // Integer halving maps each 2 by 2 block of the 420 by 380 picture onto one pixel of the back
  // buffer.
  for (int y = 0; y < 380; ++y)
    for (int x = 0; x < 420; ++x) ASSERT_EQ(shown.Pixel(x, y), game.form->picBG.Pixel(x / 2, y / 2)) << x << ", " << y;
}

TEST(ScreenSize, MessagesQueuedBehindASizeAreServedInOrderByIt) {
  HeadlessGame game;
  game.StartUp();
  game.platform->PushMenu(MenuItem::mnuTimesTwo);
  game.platform->PushMenu(MenuItem::mnuThreeTimesOne);
  game.platform->PushMenu(MenuItem::mnuTimesHalf);
  // All three queued items are served in this one frame, and the last one, half size, decides the
  // width of 105 and the only check mark.
  game.RunFrames(1);
  EXPECT_EQ(game.form->globals.gScreenWidth, 105);
  EXPECT_EQ(game.platform->GameAreaWidth(), 105);
  for (const ScreenSize& size : kScreenSizes)
    EXPECT_EQ(game.platform->MenuChecked(size.item), size.item == MenuItem::mnuTimesHalf);
}

TEST(Sounds, OffAndOnMoveTheCheckMarks) {
  HeadlessGame game;
  game.StartUp();
  game.form->Menu_Click(MenuItem::mnuSoundOff);
  EXPECT_EQ(game.form->bSoundOn, False);
  EXPECT_FALSE(game.platform->MenuChecked(MenuItem::mnuSoundOn));
  EXPECT_TRUE(game.platform->MenuChecked(MenuItem::mnuSoundOff));
  game.form->Menu_Click(MenuItem::mnuSoundOn);
  EXPECT_EQ(game.form->bSoundOn, True);
  EXPECT_TRUE(game.platform->MenuChecked(MenuItem::mnuSoundOn));
  EXPECT_FALSE(game.platform->MenuChecked(MenuItem::mnuSoundOff));
  // The menu clicks alone record no platform events.
  EXPECT_TRUE(game.platform->events.empty()) << "turning sounds off stops nothing and plays nothing";
}

TEST(Sounds, TheBeginningSoundWaitsForTheFirstTitleWithSoundsOn) {
  HeadlessGame game;
  game.WriteLevel(1, JoinLines(SoundLevelLines()));
  game.StartUp();
  // Sound is turned off in the first frame, before any title could play the sound.
  game.platform->PushMenu(MenuItem::mnuSoundOff);
  game.RunFrames(3);
  EXPECT_EQ(CountBeginningSounds(*game.platform), 0) << "held back while sounds are off";

  // A game played meanwhile shows no title, so the sound waits for the title after it.
  game.platform->PushKey(KeyCode::Enter);
  // Enter and sound-on are served in the same frame: play starts, so no title is shown and the
  // sound stays held.
  game.platform->PushMenu(MenuItem::mnuSoundOn);
  game.RunFrames(2);
  EXPECT_EQ(game.form->bInPlay, True);
  EXPECT_EQ(CountBeginningSounds(*game.platform), 0);
  game.form->bInPlay = False;  // as a death or a completed level leaves it
  // Frames on the title after play ends play the held sound once.
  game.RunFrames(4);
  EXPECT_EQ(CountBeginningSounds(*game.platform), 1) << "once, at the first title after sounds came on";
  EXPECT_EQ(game.form->BeginningPlayed, 1);

  game.form->Menu_Click(MenuItem::mnuSoundOff);
  game.form->Menu_Click(MenuItem::mnuSoundOn);
  // Toggling sound and resizing afterwards must not make the title play the sound again.
  game.form->Menu_Click(MenuItem::mnuTimesTwo);
  game.RunFrames(2);
  EXPECT_EQ(CountBeginningSounds(*game.platform), 1) << "never a second time in a run";
}

TEST(Pause, TogglesItsFlagAndCheckMark) {
  HeadlessGame game;
  game.StartUp();
  // Starting unpaused, each click flips the flag, and the check mark follows it.
  for (Integer expected : {True, False, True}) {
    game.form->Menu_Click(MenuItem::mnuPause);
    EXPECT_EQ(game.form->bPaused, expected);
    EXPECT_EQ(game.platform->MenuChecked(MenuItem::mnuPause), expected == True);
  }
}

TEST(Keys, ArrowsSteerTheHeroOnlyInPlay) {
  struct Case {
    const char* name;
    bool inPlay;
    std::vector<int> keys;  // pressed before one frame
    Integer direction;      // the hero's heading after it; -1: no hero was made
  };
  // Headings are 0 for left, 1 for right, 2 for up and 3 for down.
  const Case cases[] = {
      {"left", true, {KeyCode::Left}, 0},
      {"right", true, {KeyCode::Right}, 1},
      {"up", true, {KeyCode::Up}, 2},
      {"down", true, {KeyCode::Down}, 3},
      {"two arrows in one frame: the second counts", true, {KeyCode::Up, KeyCode::Right}, 1},
      {"other keys do nothing", true, {KeyCode::Down, 'A', KeyCode::Enter, 27, 0}, 3},
      {"arrows on the title do nothing", false, {KeyCode::Left, KeyCode::Down}, -1},
  };
  for (const Case& c : cases) {
    HeadlessGame game;
    if (c.inPlay) {
      game.StartPlaying();
      game.form->bPaused = True;  // the hero stays put, its heading shows the keys
    } else {
      game.StartUp();
    }
    // All keys are queued before the single frame, so the last arrow decides the heading;
    // non-arrow keys leave it as Down set it.
    for (int key : c.keys) game.platform->PushKey(key);
    game.RunFrames(1);
    // A direction of -1 means no hero object should exist, as on the title.
    if (c.direction < 0) {
      EXPECT_FALSE(game.form->Gobbler.has_value()) << c.name;
    } else {
      ASSERT_TRUE(game.form->Gobbler.has_value()) << c.name;
      EXPECT_EQ(game.form->Gobbler->pDirection, c.direction) << c.name;
    }
    // None of these key sets starts or ends a game.
    EXPECT_EQ(game.form->bInPlay, c.inPlay ? True : False) << c.name;
  }
}

}  // namespace
