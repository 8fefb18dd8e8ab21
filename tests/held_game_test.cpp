// The real form on the SDL platform under the dummy video driver, closed while the game holds
// still: in the death scene, in the level-end pause and with the level's message box open. What
// arrives meanwhile waits in the queue, the held part runs to its end, and the next frame serves
// the close request, which ends the program with exit code 0.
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
  void PushKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    PushEvent(event);
  }

  std::function<void(int sleep)> duringSleep;  // called at the start of every pause, counted from 1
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

class HeldGameTest : public ::testing::TestWithParam<HeldCase> {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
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

INSTANTIATE_TEST_SUITE_P(Closes, HeldGameTest,
                         ::testing::Values(HeldCase{"DuringTheDeathScene", false, false, 3},
                                           HeldCase{"DuringTheLevelEndPause", true, false, 1},
                                           HeldCase{"WhileTheMessageBoxIsOpen", true, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
