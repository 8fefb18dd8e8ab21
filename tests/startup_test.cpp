/*
 * Runs a HeadlessGame through start-up and shutdown, then checks the form's fields and the events
 * the headless platform records. Tests that need the title call StartUp, and RunFrames then
 * advances the title loop. Tests of how the program ends wrap Form_Activate, Game_Loop or Start_Up
 * in ExitCodeOf and compare the code the program ends with. Sprite-sheet cases change gb.bmp in
 * the game's temporary folder before start-up reads it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "actors/sprite_sheet.h"
#include "fixtures.h"

namespace {

using Event = HeadlessPlatform::Event;

// Compares the exact text, so an empty name matches the stop call, which is recorded as a sound
// with no name.
bool IsSound(const Event& event, const std::string& name) {
  return event.kind == Event::Kind::Sound && event.text == name;
}

// Checks the state right after start-up, before any frame runs: a 410 by 100 sheet, a 210 by 190
// game area with the 1 to 1 size checked, sound on, no hero or ghosts, and an empty event list.
TEST(StartUp, LeavesTheTitleAt1To1WithTheStartValues) {
  HeadlessGame game;
  game.StartUp();
  const frmGobbler& form = *game.form;
  const HeadlessPlatform& platform = *game.platform;

  EXPECT_EQ(form.Bmps.width, 410);
  EXPECT_EQ(form.Bmps.height, 100);
  EXPECT_EQ(form.bInPlay, False);
  EXPECT_EQ(form.bPaused, False);
  EXPECT_EQ(form.bSoundOn, True);
  EXPECT_EQ(form.globals.gGameRunning, True);
  EXPECT_EQ(form.globals.gScreenWidth, 210);
  EXPECT_EQ(form.globals.gScreenHeight, 190);
  EXPECT_EQ(form.globals.gLevel, 0);
  EXPECT_EQ(form.BeginningPlayed, 0) << "sounds were still off when start-up drew the title";
  EXPECT_FALSE(form.Gobbler.has_value()) << "no hero before the first game";
  EXPECT_TRUE(form.Ghosts.empty()) << "no ghost before the first level";

  EXPECT_EQ(platform.GameAreaWidth(), 210);
  EXPECT_EQ(platform.GameAreaHeight(), 190);
  // Fifteen twips to a pixel: a window of 215 by 238 pixels gives 3225 by 3570 twips, 5 and 48
  // pixels more than the 210 by 190 game area.
  EXPECT_EQ(platform.WindowWidthTwips(), 215 * 15);
  EXPECT_EQ(platform.WindowHeightTwips(), 238 * 15);
  EXPECT_FALSE(platform.MenuChecked(MenuItem::mnuPause));
  EXPECT_TRUE(platform.MenuChecked(MenuItem::mnuTimesOne));
  EXPECT_TRUE(platform.MenuChecked(MenuItem::mnuSoundOn));
  EXPECT_FALSE(platform.MenuChecked(MenuItem::mnuSoundOff));
  EXPECT_TRUE(platform.events.empty()) << "start-up plays nothing and shows no box";

  // The title picture fills the game area, stretched from the sheet's title region.
  ASSERT_EQ(platform.GameArea(), &form.picGame);
  const SpriteSheet::Region& title = SpriteSheet::kTitle;
  // Each game-area pixel maps down to the sheet by integer scaling: x becomes title.x + x *
  // title.width / 210. Title pixels are therefore repeated or skipped to fill 210 columns, and
  // each result is compared with PatternPixel at those sheet coordinates.
  for (int y = 0; y < 190; ++y)
    for (int x = 0; x < 210; ++x)
      ASSERT_EQ(form.picGame.Pixel(x, y), PatternPixel(title.x + x * title.width / 210, title.y + y * title.height / 190))
          << "title pixel (" << x << ", " << y << ")";
}

TEST(StartUp, TheFirstTitleFramesPlayTheBeginningSoundOnce) {
  HeadlessGame game;
  game.StartUp();
  game.RunFrames(3);
  // Exactly one event after three frames means the jingle does not start again on the second or
  // third frame; BeginningPlayed records that it has been played.
  ASSERT_EQ(game.platform->events.size(), 1u);
  EXPECT_TRUE(IsSound(game.platform->events[0], "\\sounds\\GAMEBEGINNING.wav"));
  EXPECT_EQ(game.platform->events[0].number, 1) << "played without waiting for it";
  EXPECT_EQ(game.form->BeginningPlayed, 1);
}

TEST(StartUp, MessagesWaitingAtStartUpAreServedWhileTheWindowIsSized) {
  // The window's first sizing serves the queue: a close then ends the program before the
  // sounds are on and before the main loop would run.
  HeadlessGame game;
  // The close is queued before Form_Activate, so it is already waiting when the window is first
  // sized.
  game.platform->PushClose();
  EXPECT_EQ(game.ExitCodeOf([&] { game.form->Form_Activate(); }), 0);
  const auto& events = game.platform->events;
  // Only two events, a stop call and the end, with no jingle, because the program ends before the
  // title loop runs; bSoundOn is still False.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(IsSound(events[0], "")) << "the stop call";
  EXPECT_EQ(events[0].number, 9);
  EXPECT_EQ(events[1].kind, Event::Kind::End);
  EXPECT_EQ(game.form->bSoundOn, False);
}

// Each message ends the program from the title with code 0. Events are cleared first, so only the
// shutdown events are compared. Quit records only the end and leaves gGameRunning True. The close
// button first records a stop call carrying SND_ASYNC | SND_LOOP and leaves gGameRunning False.
TEST(Shutdown, QuitAndCloseEndTheProgramFromTheTitle) {
  struct Case {
    const char* name;
    Message message;
    bool stopsSound;
    Integer gameRunningAfter;
  };
  const Case cases[] = {
      {"File > Quit", Message::Menu(MenuItem::mnuQuit), false, True},
      {"the close button", Message::CloseRequest(), true, False},
  };
  for (const Case& c : cases) {
    HeadlessGame game;
    game.StartUp();
    game.RunFrames(2);
    game.platform->events.clear();
    game.platform->PushMessage(c.message);
    EXPECT_EQ(game.ExitCodeOf([&] { game.form->Game_Loop(); }), 0) << c.name;

    std::vector<Event> expected;
    if (c.stopsSound) expected.push_back({Event::Kind::Sound, "", "", SND_ASYNC | SND_LOOP});
    expected.push_back({Event::Kind::End, "", "", 0});
    // Stops this case before the loop indexes past the recorded events.
    ASSERT_EQ(game.platform->events.size(), expected.size()) << c.name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(game.platform->events[i].kind, expected[i].kind) << c.name << ", event " << i;
      EXPECT_EQ(game.platform->events[i].text, expected[i].text) << c.name << ", event " << i;
      EXPECT_EQ(game.platform->events[i].number, expected[i].number) << c.name << ", event " << i;
    }
    EXPECT_EQ(game.form->globals.gGameRunning, c.gameRunningAfter) << c.name;
  }
}

// Each damaged gb.bmp must make start-up exit with 1 after one box titled "Gobbler". The box must
// name the file's full path and a reason, and the same text must be logged once as an error. An
// empty reason matches any text, because find("") returns 0, so "not a bitmap" and "truncated"
// check only the file name.
TEST(StartUp, AFaultySpriteSheetIsReportedAndEndsTheProgram) {
  struct Case {
    const char* name;
    std::function<void(const TempProgramFolder&)> prepare;
    const char* reason;
  };
  const Case cases[] = {
      {"missing", [](const TempProgramFolder& folder) { std::filesystem::remove(folder.Path() / "gb.bmp"); },
       "does not exist"},
      {"not a bitmap", [](const TempProgramFolder& folder) { folder.WriteFile("gb.bmp", "GIF89a, not a bitmap"); }, ""},
      {"truncated",
       [](const TempProgramFolder& folder) {
         std::ifstream in(folder.Path() / "gb.bmp", std::ios::binary);
         // Reads the sheet in the folder whole and keeps its first 60 bytes, so the file ends
         // early.
         std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         folder.WriteFile("gb.bmp", bytes.substr(0, 60));
       },
       ""},
      {"a folder",
       [](const TempProgramFolder& folder) {
         std::filesystem::remove(folder.Path() / "gb.bmp");
         std::filesystem::create_directory(folder.Path() / "gb.bmp");
       },
       "not a file"},
      // Found by the sprite-sheet fuzzer: a few damaged header bytes once had the game ask for
      // terabytes before reading a single row.
      {"a header claiming a huge picture",
       [](const TempProgramFolder& folder) {
         // The length is passed explicitly because the bytes contain zeros, which would end a
         // plain C string early.
         folder.WriteFile("gb.bmp", std::string("\x42\x4d\x5e\x00\x00\x00\x00\x00\x00\x1a\x00\x00\x00\x34\x12\x00\x00\x40\x00\x00\x1d\x00\x00\x00\x10\x00\x00\x00\x0f\x00\x00\x00\x00\x80\x00", 35));
       },
       "its header claims"},
      {"cut inside the header",
       [](const TempProgramFolder& folder) {
         // Explicit length for the same reason: zero bytes inside the literal.
         folder.WriteFile("gb.bmp", std::string("\x42\x4d\x00\x00\x00\x01\x00\x00\x00\x25\x00\x00\x91\x91\x90\x91\x91\x91\x91\x91\x91\x01\x00\x00\x91\x91\x91\x91\x10", 29));
       },
       "ends inside its header"},
      // A whole sheet, 1024 pixels wide and a row taller than the cap holds: only its size
      // refuses it.
      {"larger than a sheet can be",
       [](const TempProgramFolder& folder) {
         // At 3 bytes a pixel and 1024 pixels a row, a row is 3072 bytes. With the 4194304-byte
         // cap named in the reason, 4194304 / 3072 = 1365 rows fit, so 1366 rows give 4196352
         // bytes of pixels alone, over the cap.
         folder.WriteSpriteSheet(1024, static_cast<int>(kBmpFileMaxBytes / (3 * 1024)) + 1);
       },
       "it is larger than 4194304 bytes"},
      // Opened as a file, it would hold start-up until a writer came.
      {"a FIFO",
       [](const TempProgramFolder& folder) {
         // Removed first because mkfifo fails on a path that already exists.
         std::filesystem::remove(folder.Path() / "gb.bmp");
         // A failed ASSERT inside this lambda only returns from the lambda; the case then goes on
         // with whatever is at the path.
         ASSERT_EQ(mkfifo((folder.Path() / "gb.bmp").c_str(), 0600), 0);
       },
       "not a file"},
      {"too narrow", [](const TempProgramFolder& folder) { folder.WriteSpriteSheet(409, 100); }, "409 by 100"},
      {"too low", [](const TempProgramFolder& folder) { folder.WriteSpriteSheet(410, 99); }, "410 by 99"},
  };
  for (const Case& c : cases) {
    HeadlessGame game;
    c.prepare(game.folder);
    // Start-up alone: a sheet it took would leave the main loop running for good.
    EXPECT_EQ(game.ExitCodeOf([&] { game.form->Start_Up(); }), 1) << c.name << " (-1000: start-up took the sheet)";

    const auto& events = game.platform->events;
    // Exactly two events, the box and then the end, so the reason is read from events[0].
    ASSERT_EQ(events.size(), 2u) << c.name << ": the box, then the end";
    EXPECT_EQ(events[0].kind, Event::Kind::MessageBox) << c.name;
    EXPECT_EQ(events[0].title, "Gobbler") << c.name;
    const std::string sheet = (game.folder.Path() / "gb.bmp").string();
    EXPECT_NE(events[0].text.find(sheet), std::string::npos) << c.name << ": the box names the file: " << events[0].text;
    EXPECT_NE(events[0].text.find(c.reason), std::string::npos) << c.name << ": the box says why: " << events[0].text;
    ASSERT_EQ(game.platform->LoggedErrors().size(), 1u) << c.name;
    EXPECT_EQ(game.platform->LoggedErrors()[0], events[0].text) << c.name << ": stderr says the same";
    EXPECT_EQ(game.form->globals.gGameRunning, False) << c.name << ": the main loop never started";
  }
}

// A sheet larger than 410 by 100 is taken as it is: Bmps keeps the file's own width and no box is
// shown.
TEST(StartUp, ALargerSpriteSheetIsAccepted) {
  HeadlessGame game;
  game.folder.WriteSpriteSheet(640, 480);
  game.StartUp();
  EXPECT_EQ(game.form->Bmps.width, 640);
  EXPECT_TRUE(game.platform->events.empty());
}

}  // namespace
