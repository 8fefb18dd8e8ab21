// The real form on the SDL platform under the dummy video driver, closed while the game holds
// still: in the death scene, in the level-end pause and with the level's message box open. What
// arrives meanwhile waits in the queue, the held part runs to its end, and the next frame serves
// the close request, which ends the program with exit code 0. Also held: a frame while a menu
// is open, and start-up in the box of a faulty sprite sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/sdl/sdl_platform.h"

namespace {

// The SDL platform with the program folder of a test, pauses a tenth as long, and hooks that
// push input while the game is held.
class HeldPlatform : public SdlPlatform {
 public:
  explicit HeldPlatform(std::string folder) : folder_(std::move(folder)) {}

  std::string AppPath() const override { return folder_; }
  void Sleep(std::uint32_t milliseconds) override {
    ++sleeps;
    held = true;
    if (duringSleep) duringSleep(sleeps);
    SdlPlatform::Sleep(milliseconds / 10);
    held = false;
  }
  void MsgBox(const std::string& text, const std::string& title) override {
    boxes.push_back(text);
    held = true;
    SdlPlatform::MsgBox(text, title);
    held = false;
  }
  void Paint() override {
    SdlPlatform::Paint();
    if (onPaint) onPaint();
    if (MessageBoxButtonRect() && whileBoxShows) {
      auto hook = std::move(whileBoxShows);
      whileBoxShows = nullptr;
      hook();
    }
  }
  std::optional<Message> NextMessage() override {
    std::optional<Message> message = SdlPlatform::NextMessage();
    if (message && held) servedWhileHeld = true;
    return message;
  }

  void PushEvent(SDL_Event event) {
    if (event.type == SDL_WINDOWEVENT) event.window.windowID = SDL_GetWindowID(Window());
    if (event.type == SDL_KEYDOWN) event.key.windowID = SDL_GetWindowID(Window());
    SDL_PushEvent(&event);
  }
  void PushClose() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    PushEvent(event);
  }
  // Moves to the middle of the rectangle, presses and releases: all three arrive together.
  void PushClick(const SDL_Rect& rect) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(Window());
    motion.motion.x = rect.x + rect.w / 2;
    motion.motion.y = rect.y + rect.h / 2;
    SDL_PushEvent(&motion);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event button{};
      button.type = type;
      button.button.windowID = motion.motion.windowID;
      button.button.button = SDL_BUTTON_LEFT;
      button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      button.button.clicks = 1;
      button.button.x = motion.motion.x;
      button.button.y = motion.motion.y;
      SDL_PushEvent(&button);
    }
  }
  void PushKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    PushEvent(event);
  }

  std::function<void(int sleep)> duringSleep;  // called at the start of every pause, counted from 1
  std::function<void()> onPaint;               // called after every paint
  std::function<void()> whileBoxShows;         // called once, when a message box has been painted
  int sleeps = 0;
  bool held = false;
  bool servedWhileHeld = false;
  std::vector<std::string> boxes;

 private:
  std::string folder_;
};

struct HeldCase {
  const char* name;
  bool levelEnd;    // false: the hero is caught and the death scene plays
  bool closeInBox;  // the close arrives while the message box is open; otherwise during a pause
  int pauses;       // the pauses the held part runs to its end
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

// SDL's dummy drivers, unless ctest set others.
void UseDummyDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

class HeldGameTest : public ::testing::TestWithParam<HeldCase> {
 protected:
  static void SetUpTestSuite() { UseDummyDrivers(); }
};

TEST_P(HeldGameTest, TheCloseWaitsForTheNextFrameAndEndsWithZero) {
  const HeldCase& c = GetParam();
  TempProgramFolder folder;
  folder.WriteSpriteSheet();
  const std::string level = JoinLines(BoxedGhostsLevel(kCorridor));
  folder.WriteFile("leveldata/level1.gob", level);
  folder.WriteFile("leveldata/level2.gob", level);
  HeldPlatform platform(folder.Path().string());
  frmGobbler form(platform);
  form.Start_Up();
  platform.PushKey(SDLK_RETURN);
  form.Game_Frame();
  ASSERT_EQ(form.bInPlay, True) << "Enter on the title starts a game";

  if (c.levelEnd) {
    form.globals.gFoodsLeft = 0;
  } else {
    PlaceHero(form, 5, 3, 1);
    PlaceGhost(form, 0, 7, 3, 0);
  }
  // The player presses an arrow and closes the window while the game is held; a box is closed
  // with Enter, which the box keeps to itself.
  const auto closeNow = [&platform] {
    platform.PushKey(SDLK_LEFT);
    platform.PushClose();
  };
  if (c.closeInBox) {
    platform.whileBoxShows = [&] {
      closeNow();
      platform.PushKey(SDLK_RETURN);
    };
  } else {
    if (c.levelEnd) platform.whileBoxShows = [&platform] { platform.PushKey(SDLK_RETURN); };
    platform.duringSleep = [&](int sleep) {
      if (sleep == 1) closeNow();
    };
  }

  // The held frame runs to its end: the close does not cut it short.
  ASSERT_NO_THROW(form.Game_Frame());
  EXPECT_EQ(platform.sleeps, c.pauses);
  EXPECT_EQ(form.bInPlay, False);
  EXPECT_EQ(platform.boxes, c.levelEnd ? std::vector<std::string>{"Level Complete"} : std::vector<std::string>{});
  EXPECT_FALSE(platform.servedWhileHeld) << "input was served while the game was held";

  // The next frame serves the arrow and then the close: the program ends with 0.
  int exitCode = -1;
  try {
    form.Game_Frame();
  } catch (const ProgramEnded& ended) {
    exitCode = ended.exitCode;
  }
  EXPECT_EQ(exitCode, 0) << "the close request ends the program with 0 (-1: it did not end)";
  EXPECT_EQ(form.globals.gGameRunning, False);
}

// A menu of the bar, as on a desktop window, holds the game: while it is open the frame waits at
// its message step, and the command chosen is served in that same frame. The Paint hook plays the
// player: with File open it waits ten seconds (on Hard the ghosts hunt: a game that ran on would
// move them every fifth of a second), then chooses File > Pause.
TEST(MenuHold, AMenuOpenTenSecondsOnHardHoldsTheFrameAndItsChoiceIsServedInIt) {
  constexpr Uint64 kHeldMs = 10'000;
  UseDummyDrivers();
  TempProgramFolder folder;
  folder.WriteSpriteSheet();
  folder.WriteFile("leveldata/level1.gob", JoinLines(SoundLevelLines()));
  HeldPlatform platform(folder.Path().string());
  frmGobbler form(platform);
  form.Start_Up();
  form.mnuHard_Click();
  for (int i = 0; i < 3; ++i) form.Game_Frame();
  ASSERT_EQ(form.bInPlay, True);

  const auto where = [&form] {
    std::string text = std::to_string(form.Hero().pScreenX) + "," + std::to_string(form.Hero().pScreenY);
    for (const CGhosts& ghost : form.Ghosts)
      text += " " + std::to_string(ghost.ghScreenX) + "," + std::to_string(ghost.ghScreenY);
    return text;
  };
  const std::string before = where();
  std::optional<Uint64> menuOpenSince;
  bool moved = false;
  platform.onPaint = [&] {
    moved = moved || where() != before;
    if (!platform.MenuEntryRect("mnuPause")) return;
    if (!menuOpenSince) menuOpenSince = SDL_GetTicks64();
    if (SDL_GetTicks64() - *menuOpenSince >= kHeldMs) platform.PushClick(*platform.MenuEntryRect("mnuPause"));
  };
  platform.Paint();
  platform.PushClick(*platform.MenuEntryRect("File"));

  const Uint64 start = SDL_GetTicks64();
  form.Game_Frame();
  const Uint64 frameMs = SDL_GetTicks64() - start;
  platform.onPaint = nullptr;
  if (!menuOpenSince) {
    // The frame's own paints never saw the menu: it may have opened only after the frame.
    platform.Paint();
    ASSERT_FALSE(platform.MenuEntryRect("mnuPause").has_value())
        << "the frame ran on with the File menu open, ending after " << frameMs << " ms: the menu did not hold it";
    FAIL() << "the File menu never opened";
  }
  EXPECT_GE(frameMs, kHeldMs) << "the frame did not wait for the menu";
  EXPECT_FALSE(moved) << "the game moved while the menu was open";
  EXPECT_EQ(form.bPaused, True) << "File > Pause is served in the frame that waited";
  EXPECT_TRUE(platform.MenuChecked(MenuItem::mnuPause));
  EXPECT_EQ(where(), before) << "the frame that served Pause moved nothing";
}

// A sprite sheet the game cannot load holds start-up in a message box, and the reason is told
// on stderr once, as the box says it.
TEST(StartUp, AFaultySpriteSheetIsToldOnceOnStderr) {
  UseDummyDrivers();
  TempProgramFolder folder;  // without gb.bmp
  HeldPlatform platform(folder.Path().string());
  frmGobbler form(platform);
  platform.whileBoxShows = [&platform] { platform.PushKey(SDLK_RETURN); };
  ::testing::internal::CaptureStderr();
  int exitCode = -1;
  try {
    form.Start_Up();
  } catch (const ProgramEnded& ended) {
    exitCode = ended.exitCode;
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(exitCode, 1);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(said, "gobbler: " + platform.boxes[0] + "\n");
}

INSTANTIATE_TEST_SUITE_P(Closes, HeldGameTest,
                         ::testing::Values(HeldCase{"DuringTheDeathScene", false, false, 3},
                                           HeldCase{"DuringTheLevelEndPause", true, false, 1},
                                           HeldCase{"WhileTheMessageBoxIsOpen", true, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
