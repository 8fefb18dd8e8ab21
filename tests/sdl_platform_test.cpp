// The SDL platform under SDL's dummy video driver: input is pushed as SDL events, pictures are
// read back from the renderer before they are presented.
#include "platform/sdl/sdl_platform.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Describe(const std::optional<Message>& message) {
  if (!message) return "nothing";
  switch (message->kind) {
    case Message::Kind::KeyDown:
      return "key " + std::to_string(message->keyCode);
    case Message::Kind::MenuCommand:
      return "menu " + std::string(MenuItemName(message->item));
    case Message::Kind::Close:
      return "close";
    case Message::Kind::LostFocus:
      return "lost focus";
  }
  return "?";
}

std::vector<std::string> Drain(SdlPlatform& platform) {
  std::vector<std::string> messages;
  while (std::optional<Message> message = platform.NextMessage()) messages.push_back(Describe(message));
  return messages;
}

class SdlPlatformTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // ctest sets these; a run by hand gets them too, so no window opens on the desktop.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }

  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

  void PushKey(SDL_Keycode key, Uint32 type = SDL_KEYDOWN) {
    SDL_Event event{};
    event.type = type;
    event.key.windowID = SDL_GetWindowID(platform->Window());
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    Push(event);
  }

  void PushWindowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(platform->Window());
    event.window.event = what;
    Push(event);
  }

  // Moves the pointer to the middle of the rectangle.
  void PushMotion(const SDL_Rect& rect) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(platform->Window());
    motion.motion.x = rect.x + rect.w / 2;
    motion.motion.y = rect.y + rect.h / 2;
    Push(motion);
  }

  // Presses and releases the left button in the middle of the rectangle, both at once.
  void PushPressAndRelease(const SDL_Rect& rect) {
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event button{};
      button.type = type;
      button.button.windowID = SDL_GetWindowID(platform->Window());
      button.button.button = SDL_BUTTON_LEFT;
      button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      button.button.clicks = 1;
      button.button.x = rect.x + rect.w / 2;
      button.button.y = rect.y + rect.h / 2;
      Push(button);
    }
  }

  // Moves to the middle of the rectangle, presses and releases: all three arrive together.
  void PushClick(const SDL_Rect& rect) {
    PushMotion(rect);
    PushPressAndRelease(rect);
  }

  // Paints until ImGui has laid out what the last input opened (a popup shows on its second frame).
  void Settle() {
    for (int i = 0; i < 3; ++i) platform->Paint();
  }

  SDL_Rect EntryRect(const char* name) {
    const std::optional<SDL_Rect> rect = platform->MenuEntryRect(name);
    EXPECT_TRUE(rect.has_value()) << name << " is not on the screen";
    return rect.value_or(SDL_Rect{-100, -100, 1, 1});
  }

  // Clicks the menu path's entries one after the other, letting each menu open; the input is
  // handled as a paint handles it (the game's message step would wait while a menu is open).
  void Open(const std::vector<const char*>& path) {
    for (const char* name : path) {
      Settle();
      PushClick(EntryRect(name));
      platform->WaitForMessages(0, 1);
    }
  }
  // Opens the path down to an item and clicks it: the menus close, and the game's next message
  // is the item's command.
  void Choose(const std::vector<const char*>& path) {
    Open(path);
    platform->NextMessage().swap(lastMessage);
  }

  std::unique_ptr<SdlPlatform> platform = std::make_unique<SdlPlatform>();
  std::optional<Message> lastMessage;
};

TEST_F(SdlPlatformTest, ChoosingAnItemQueuesItsCommandAndLeavesTheCheckMarksAlone) {
  struct Case {
    std::vector<const char*> path;
    MenuItem expected;
  };
  const Case cases[] = {
      {{"File", "mnuQuit"}, MenuItem::mnuQuit},
      {{"File", "mnuPause"}, MenuItem::mnuPause},
      {{"File", "mnuNew", "mnuHard"}, MenuItem::mnuHard},
      {{"Settings", "ScreenSz", "mnuTimesTwo"}, MenuItem::mnuTimesTwo},
      {{"Settings", "SNDs", "mnuSoundOn"}, MenuItem::mnuSoundOn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(MenuItemName(c.expected));
    Choose(c.path);
    EXPECT_EQ(Describe(lastMessage), Describe(Message::Menu(c.expected)));
    EXPECT_EQ(Drain(*platform), std::vector<std::string>{});
    for (int i = 0; i < kMenuItemCount; ++i)
      EXPECT_EQ(platform->MenuChecked(static_cast<MenuItem>(i)), InitialCheckMarks()[static_cast<std::size_t>(i)])
          << MenuItemName(static_cast<MenuItem>(i));
    // The menu closed with the choice.
    Settle();
    EXPECT_FALSE(platform->MenuEntryRect(c.path.back()).has_value());
  }
}

TEST_F(SdlPlatformTest, KeysAndCloseRequestsArriveInOrderAsWindowsCodes) {
  PushKey(SDLK_LEFT);
  PushKey(SDLK_LEFT, SDL_KEYUP);
  PushKey(SDLK_UP);
  PushKey(SDLK_RIGHT);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  PushKey(SDLK_DOWN);
  PushKey(SDLK_RETURN);
  PushKey(SDLK_KP_ENTER);
  PushKey(SDLK_a);
  PushKey(SDLK_z);
  PushKey(SDLK_0);
  PushKey(SDLK_9);
  PushKey(SDLK_SPACE);
  PushKey(SDLK_ESCAPE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  const std::vector<std::string> expected = {"key 37", "key 38", "key 39", "close",  "key 40", "key 13", "key 13",
                                             "key 65", "key 90", "key 48", "key 57", "key 32", "key 27", "close"};
  EXPECT_EQ(Drain(*platform), expected);
}

TEST_F(SdlPlatformTest, KeysPressedWhileAMenuIsOpenGoToTheMenu) {
  Open({"File"});
  PushKey(SDLK_LEFT);
  platform->WaitForMessages(0, 1);
  // A click beside the menus closes them; keys reach the game again.
  Settle();
  PushClick(SDL_Rect{100, platform->MenuBarHeight() + 150, 1, 1});
  Settle();
  PushKey(SDLK_RIGHT);
  EXPECT_EQ(Drain(*platform), std::vector<std::string>{"key 39"});
}

// Clicks the message box's OK button once the box has been painted.
class ClickingPlatform : public SdlPlatform {
 public:
  void MsgBox(const std::string& text, const std::string& title) override {
    boxes.push_back(text);
    SdlPlatform::MsgBox(text, title);
  }
  std::vector<std::string> boxes;
  void Paint() override {
    SdlPlatform::Paint();
    if (!clickOk) return;
    const std::optional<SDL_Rect> ok = MessageBoxButtonRect();
    if (ok && ++paintsWithBox == 20) {
      // The click did not close the box: Escape ends it, so the test fails instead of hanging.
      ADD_FAILURE() << "the click on OK did not close the message box";
      SDL_Event escape{};
      escape.type = SDL_KEYDOWN;
      escape.key.keysym.sym = SDLK_ESCAPE;
      SDL_PushEvent(&escape);
    }
    if (ok && paintsWithBox == 2) {
      SDL_Event event{};
      event.type = SDL_MOUSEMOTION;
      event.motion.x = ok->x + ok->w / 2;
      event.motion.y = ok->y + ok->h / 2;
      SDL_PushEvent(&event);
      for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        event = SDL_Event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = ok->x + ok->w / 2;
        event.button.y = ok->y + ok->h / 2;
        SDL_PushEvent(&event);
      }
    }
  }
  bool clickOk = false;
  int paintsWithBox = 0;
};

TEST_F(SdlPlatformTest, TheKeyOrClickThatClosesAMessageBoxNeverReachesTheGame) {
  platform.reset();
  auto clicking = std::make_unique<ClickingPlatform>();
  ClickingPlatform& box = *clicking;
  platform = std::move(clicking);

  struct Case {
    SDL_Keycode closingKey;  // SDLK_UNKNOWN: the OK button is clicked
  };
  for (const Case c : {Case{SDLK_RETURN}, Case{SDLK_KP_ENTER}, Case{SDLK_ESCAPE}, Case{SDLK_UNKNOWN}}) {
    SCOPED_TRACE(c.closingKey);
    Settle();
    const SDL_Rect file = EntryRect("File");
    // Everything before the closing key waits in the queue; a click on the bar opens nothing.
    PushKey(SDLK_a);
    PushClick(file);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    box.clickOk = c.closingKey == SDLK_UNKNOWN;
    box.paintsWithBox = 0;
    if (!box.clickOk) {
      PushKey(c.closingKey);
      PushKey(c.closingKey, SDL_KEYUP);
      PushKey(SDLK_LEFT);
    }
    platform->MsgBox("A message long enough to need more than one line in a narrow window.", "Gobbler");
    EXPECT_FALSE(platform->MessageBoxButtonRect().has_value());
    const std::vector<std::string> expected = box.clickOk ? std::vector<std::string>{"key 65", "close"}
                                                          : std::vector<std::string>{"key 65", "close", "key 37"};
    EXPECT_EQ(Drain(*platform), expected);
    // No menu opened behind the box: keys still reach the game.
    Settle();
    PushKey(SDLK_UP);
    EXPECT_EQ(Drain(*platform), std::vector<std::string>{"key 38"});
  }
}

// Counts the pixels in the right-hand end of a menu item, where its check mark goes, that are
// as dark as the menu's text.
int MarkPixels(const Surface& window, const SDL_Rect& item) {
  int dark = 0;
  for (int y = item.y; y < item.y + item.h; ++y)
    for (int x = item.x + item.w - 16; x < item.x + item.w; ++x)
      if ((window.Pixel(x, y) & 0xFF) < 0x60) ++dark;
  return dark;
}

TEST_F(SdlPlatformTest, FileSaveReplayKeepsTheSessionInThePlayersDataFolderAndSaysWhere) {
  platform.reset();
  auto clicking = std::make_unique<ClickingPlatform>();
  ClickingPlatform& window = *clicking;
  platform = std::move(clicking);
  window.clickOk = true;
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("gobbler-data-" + std::to_string(getpid()));
  const std::filesystem::path replays = data / "gobbler" / "replays";
  setenv("XDG_DATA_HOME", data.c_str(), 1);

  // Greyed until there is a session to keep: a click leaves the menu open, and Escape closes it.
  Open({"File", "mnuSaveReplay"});
  EXPECT_TRUE(platform->MenuEntryRect("mnuSaveReplay").has_value());
  PushKey(SDLK_ESCAPE);
  EXPECT_EQ(Drain(*platform), std::vector<std::string>{});
  EXPECT_TRUE(window.boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(replays));

  int sessions = 0;
  window.OfferReplaySaving([&] { return "replay 1\nframes " + std::to_string(++sessions) + "\n"; });
  for (int save = 1; save <= 2; ++save) {
    window.paintsWithBox = 0;
    Choose({"File", "mnuSaveReplay"});
    EXPECT_FALSE(lastMessage.has_value()) << "the game hears nothing of it";
    ASSERT_EQ(window.boxes.size(), static_cast<std::size_t>(save));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(replays)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), static_cast<std::size_t>(save)) << "a new file each time, never over an older one";
    // The box names the new file.
    const std::string& box = window.boxes.back();
    const std::size_t at = box.find(replays.string());
    ASSERT_NE(at, std::string::npos) << box;
    const std::filesystem::path newest = box.substr(at, box.find('\n', at) - at);
    EXPECT_EQ(newest.filename().string().rfind("gobbler-", 0), 0u) << newest;
    std::ifstream in(newest);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "replay 1\nframes " + std::to_string(save) + "\n");
  }

  // A folder that cannot be made: the box says why, and so does stderr.
  std::ofstream(data / "not-a-folder") << "x";
  setenv("XDG_DATA_HOME", (data / "not-a-folder").c_str(), 1);
  window.paintsWithBox = 0;
  Choose({"File", "mnuSaveReplay"});
  ASSERT_EQ(window.boxes.size(), 3u);
  EXPECT_EQ(window.boxes.back().rfind("The replay was not saved: cannot write ", 0), 0u) << window.boxes.back();
  unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(data);
}

TEST_F(SdlPlatformTest, AReplayBeingWatchedTakesTheKeysForItsControlsAndTheGameHearsNothing) {
  platform->StartWatching();
  for (const SDL_Keycode key : {SDLK_SPACE, SDLK_RIGHT, SDLK_EQUALS, SDLK_KP_PLUS, SDLK_MINUS, SDLK_LEFT, SDLK_RETURN,
                                SDLK_p, SDLK_HOME, SDLK_ESCAPE})
    PushKey(key);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  std::vector<WatchCommand> commands;
  while (const std::optional<WatchCommand> command = platform->NextWatchCommand()) commands.push_back(*command);
  EXPECT_EQ(commands, (std::vector<WatchCommand>{WatchCommand::PlayOrPause, WatchCommand::StepFrame,
                                                 WatchCommand::Faster, WatchCommand::Faster, WatchCommand::Slower,
                                                 WatchCommand::Restart, WatchCommand::End, WatchCommand::End}));
  EXPECT_EQ(Drain(*platform), std::vector<std::string>{});
  // The menus show the replay's check marks and choose nothing.
  Choose({"File", "mnuPause"});
  EXPECT_FALSE(lastMessage.has_value());
  EXPECT_EQ(Drain(*platform), std::vector<std::string>{});
}

TEST_F(SdlPlatformTest, CheckMarksShowWhatTheGameSet) {
  Open({"File"});
  Settle();
  const Surface initial = platform->CaptureWindow();
  const SDL_Rect pause = EntryRect("mnuPause");
  const SDL_Rect quit = EntryRect("mnuQuit");
  EXPECT_GT(MarkPixels(initial, pause), 0);
  EXPECT_EQ(MarkPixels(initial, quit), 0);

  platform->SetMenuChecked(MenuItem::mnuPause, false);
  platform->SetMenuChecked(MenuItem::mnuQuit, true);
  const Surface changed = platform->CaptureWindow();
  EXPECT_FALSE(platform->MenuChecked(MenuItem::mnuPause));
  EXPECT_EQ(MarkPixels(changed, pause), 0);
  EXPECT_GT(MarkPixels(changed, quit), 0);
}

TEST_F(SdlPlatformTest, TheGameAreaShowsOneToOneUnderTheMenuBar) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{210, 190}, Case{105, 95}, Case{420, 380}}) {
    SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height));
    Surface picGame(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        picGame.Pixel(x, y) = Rgb(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0x80);
    platform->ShowGameArea(&picGame);
    platform->SetGameAreaSize(c.width, c.height);
    // As the game sizes a Windows window: the game area plus a frame of 5 by 48 pixels.
    platform->SetWindowSize((c.width + 5) * platform->TwipsPerPixelX(), (c.height + 48) * platform->TwipsPerPixelY());

    const Surface window = platform->CaptureWindow();
    const int bar = platform->MenuBarHeight();
    ASSERT_EQ(window.width, std::max(c.width, platform->MenuBarWidth()));
    ASSERT_EQ(window.height, bar + c.height);
    int wrong = 0;
    for (int y = 0; y < window.height; ++y)
      for (int x = 0; x < window.width; ++x) {
        std::uint32_t expected = 0;  // black beside a game area narrower than the bar
        if (y < bar) continue;
        if (x < c.width) expected = picGame.Pixel(x, y - bar);
        if (window.Pixel(x, y) != expected && wrong++ < 5)
          ADD_FAILURE() << "window pixel (" << x << ", " << y << ") is " << std::hex << window.Pixel(x, y)
                        << ", expected " << expected;
      }
    EXPECT_EQ(wrong, 0);
    // The bar's last row is the bar, not the game.
    EXPECT_NE(window.Pixel(0, bar - 1), picGame.Pixel(0, 0));
  }
  platform->ShowGameArea(nullptr);
}

// A paused game paints every frame; in full screen a present moves a whole display, so a picture
// that stays the same is presented once, and again only when it changes or the window needs it.
TEST_F(SdlPlatformTest, AStillPictureIsPresentedOnce) {
  Surface picGame(210, 190);
  platform->ShowGameArea(&picGame);
  platform->SetGameAreaSize(210, 190);
  for (int i = 0; i < 3; ++i) platform->WaitForMessages(0, 1);  // the window's first events, the menus' layout
  std::uint64_t presents = platform->Presents();
  const auto expectPresented = [&](bool expected, const char* what, auto change) {
    change();
    platform->WaitForMessages(0, 1);  // paints, then handles the events pushed
    platform->Paint();
    EXPECT_EQ(platform->Presents() > presents, expected) << what;
    presents = platform->Presents();
  };
  expectPresented(false, "nothing changed", [] {});
  expectPresented(true, "a pixel of the game area", [&] { picGame.Pixel(105, 95) = Rgb(0xff, 0xff, 0); });
  expectPresented(false, "the same pixel again", [&] { picGame.Pixel(105, 95) = Rgb(0xff, 0xff, 0); });
  expectPresented(true, "the window exposed", [&] { PushWindowEvent(SDL_WINDOWEVENT_EXPOSED); });

  // The pointer comes to rest on File first: then the click has only the open menu to show.
  const SDL_Rect file = EntryRect("File");
  expectPresented(true, "the pointer on File", [&] { PushMotion(file); });
  Settle();
  const int windowsBeforeTheMenu = ImGui::GetDrawData()->CmdListsCount;
  PushPressAndRelease(file);
  platform->WaitForMessages(0, 1);
  bool menuShown = false;
  for (int paint = 0; paint < 4 && !menuShown; ++paint) {
    presents = platform->Presents();
    platform->Paint();
    // The open menu is a window of its own in what ImGui drew.
    menuShown = ImGui::GetDrawData()->CmdListsCount > windowsBeforeTheMenu;
    if (menuShown) {
      EXPECT_GT(platform->Presents(), presents) << "the paint that first drew the open menu did not present it";
    }
  }
  EXPECT_TRUE(menuShown) << "the click opened no menu";
  presents = platform->Presents();

  expectPresented(true, "a new screen size", [&] { platform->SetGameAreaSize(105, 95); });
  platform->ShowGameArea(nullptr);
}

TEST_F(SdlPlatformTest, WaitingLastsItsTimeAndQueuesInput) {
  std::int64_t frequency = 0;
  ASSERT_TRUE(platform->QueryPerformanceFrequency(frequency));
  const std::int64_t ticks = frequency / 50;
  PushKey(SDLK_DOWN);
  const std::int64_t start = platform->QueryPerformanceCounter();
  platform->WaitForMessages(ticks, frequency);
  EXPECT_GE(platform->QueryPerformanceCounter() - start, ticks);
  EXPECT_EQ(Drain(*platform), std::vector<std::string>{"key 40"});
}

// Started where no display can be reached, the game says so and ends, rather than play unseen
// on SDL's offscreen driver.
TEST(SdlStart, WithoutADisplayTheGameSaysSoAndEnds) {
  unsetenv("SDL_VIDEODRIVER");
  setenv("DISPLAY", ":65000", 1);
  setenv("WAYLAND_DISPLAY", "gobbler-test-no-such-display", 1);
  ::testing::internal::CaptureStderr();
  int exitCode = -1;
  try {
    SdlPlatform platform;
  } catch (const ProgramEnded& ended) {
    exitCode = ended.exitCode;
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(exitCode, 1) << "-1: a platform was made";
  EXPECT_NE(said.find("gobbler: cannot open the game window: no display could be reached (DISPLAY is :65000)\n"),
            std::string::npos)
      << said;
}

}  // namespace
