// The real game on the SDL platform, with SDL's dummy drivers and the build's program folder:
// its input is pushed as SDL events and served by the game's own frames. A game controller
// steers as the arrow keys do, and looking away pauses a game in play.
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <sys/resource.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "shell/frmGobbler.h"

namespace {

// The SDL window, reading the game's data from the program folder of the build.
class ProgramFolderPlatform : public SdlPlatform {
 public:
  std::string AppPath() const override { return GOBBLER_PROGRAM_DIR; }
};

SDL_Event PadButton(Uint8 button) {
  SDL_Event event{};
  event.type = SDL_CONTROLLERBUTTONDOWN;
  event.cbutton.button = button;
  event.cbutton.state = SDL_PRESSED;
  return event;
}

SDL_Event PadAxis(Uint8 axis, Sint16 value) {
  SDL_Event event{};
  event.type = SDL_CONTROLLERAXISMOTION;
  event.caxis.axis = axis;
  event.caxis.value = value;
  return event;
}

SDL_Event KeyPress(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  return event;
}

// The left button pressed and released at (x, y) of the window, the pointer moved there first.
std::vector<SDL_Event> Click(int x, int y) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = x;
  motion.motion.y = y;
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.x = x;
  press.button.y = y;
  SDL_Event release = press;
  release.type = SDL_MOUSEBUTTONUP;
  release.button.state = SDL_RELEASED;
  return {motion, press, release};
}

SDL_Event KeyRelease(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event = KeyPress(key, modifiers);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  return event;
}

// Alt held while the key is pressed and released.
std::vector<SDL_Event> AltAnd(SDL_Keycode key) {
  return {KeyPress(SDLK_LALT, KMOD_LALT), KeyPress(key, KMOD_LALT), KeyRelease(key, KMOD_LALT), KeyRelease(SDLK_LALT)};
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  return event;
}

// One run of the game, from start-up to the title's first frame.
struct SdlGame {
  SdlGame() {
    // ctest sets these; a run by hand gets them too, so no window opens on the desktop.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The dummy driver never gives the window the keyboard focus, and SDL drops what a pad
    // does while the game's window lacks it.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 0);
    platform = std::make_unique<ProgramFolderPlatform>();
    form = std::make_unique<frmGobbler>(*platform);
    form->Start_Up();
    form->Game_Frame();
  }
  ~SdlGame() {
    form.reset();  // the form lets go of the platform first
    platform.reset();
  }

  void Push(const std::vector<SDL_Event>& events) {
    for (SDL_Event event : events) {
      if (event.type == SDL_WINDOWEVENT) event.window.windowID = SDL_GetWindowID(platform->Window());
      if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
        event.key.windowID = SDL_GetWindowID(platform->Window());
      if (event.type == SDL_MOUSEMOTION) event.motion.windowID = SDL_GetWindowID(platform->Window());
      if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
        event.button.windowID = SDL_GetWindowID(platform->Window());
      ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
  }
  void Frame() { form->Game_Frame(); }
  // Enter on the title, as a player starts a game.
  void StartPlaying() {
    Push({KeyPress(SDLK_RETURN)});
    Frame();
    ASSERT_EQ(form->bInPlay, True);
  }
  // The hero's heading; -1 while no game has been played (the title shows).
  Integer Heading() const { return form->bInPlay == True ? form->Gobbler->pDirection : Integer{-1}; }

  std::unique_ptr<ProgramFolderPlatform> platform;
  std::unique_ptr<frmGobbler> form;
};

// Where the hero is and heads, frame after frame.
std::vector<std::string> Walk(SdlGame& game, int frames) {
  std::vector<std::string> steps;
  for (int i = 0; i < frames; ++i) {
    game.Frame();
    const CGobbler& hero = *game.form->Gobbler;
    steps.push_back(std::to_string(hero.pScreenX) + "," + std::to_string(hero.pScreenY) + " heading " +
                    std::to_string(hero.pDirection));
  }
  return steps;
}

TEST(Keypad, ItsArrowsSteerWithNumLockOffAndDoNothingWithItOn) {
  struct Case {
    SDL_Keycode key;
    Integer heading;  // with NumLock off
  };
  const Case cases[] = {{SDLK_KP_4, 0}, {SDLK_KP_6, 1}, {SDLK_KP_8, 2}, {SDLK_KP_2, 3}};
  SdlGame game;
  game.StartPlaying();
  for (const Case& c : cases) {
    // Each key turns the hero from a heading of its own: the right arrow's, or the down arrow's.
    const SDL_Keycode away = c.heading == 1 ? SDLK_DOWN : SDLK_RIGHT;
    const Integer awayHeading = c.heading == 1 ? 3 : 1;
    game.Push({KeyPress(away), KeyPress(c.key, KMOD_NUM)});
    game.Frame();
    EXPECT_EQ(game.Heading(), awayHeading) << SDL_GetKeyName(c.key) << " with NumLock on is a digit";
    game.Push({KeyPress(c.key)});
    game.Frame();
    EXPECT_EQ(game.Heading(), c.heading) << SDL_GetKeyName(c.key) << " with NumLock off";
  }
}

TEST(FullScreen, F11AndAltEnterToggleItAndNeverReachTheGame) {
  SdlGame game;
  ASSERT_FALSE(game.platform->FullScreen());
  game.Push({KeyPress(SDLK_F11)});
  game.Frame();
  EXPECT_TRUE(game.platform->FullScreen());
  game.Push({KeyPress(SDLK_RETURN, KMOD_LALT)});
  game.Frame();
  EXPECT_FALSE(game.platform->FullScreen());
  EXPECT_EQ(game.form->bInPlay, False) << "Alt+Enter started a game";
  game.Push({KeyPress(SDLK_KP_ENTER, KMOD_RALT), KeyPress(SDLK_F11)});
  game.Frame();
  EXPECT_FALSE(game.platform->FullScreen()) << "twice is back in the window";
  EXPECT_EQ(game.form->bInPlay, False);
}

// In full screen a new screen size changes the picture's base and keeps full screen; leaving it
// gives back the window of the size chosen meanwhile.
TEST(FullScreen, ANewScreenSizeStaysInFullScreenAndLeavingGivesItsWindow) {
  SdlGame game;
  game.Push({KeyPress(SDLK_F11)});
  game.Frame();
  ASSERT_TRUE(game.platform->FullScreen());
  game.form->mnuTimesTwo_Click();
  game.Frame();
  EXPECT_TRUE(game.platform->FullScreen()) << "a new screen size left full screen";
  int screenWidth = 0;
  int screenHeight = 0;
  SDL_GetWindowSize(game.platform->Window(), &screenWidth, &screenHeight);
  const int bar = game.platform->MenuBarHeight();
  const SDL_Rect place = game.platform->GameAreaPlace();
  const int scale = place.w / 420;
  EXPECT_EQ(place.w, 420 * scale);
  EXPECT_EQ(place.h, 380 * scale) << "the same whole multiple both ways";
  EXPECT_GE(scale, 1);
  EXPECT_TRUE(420 * (scale + 1) > screenWidth || 380 * (scale + 1) > screenHeight - bar) << "a larger multiple fits";
  EXPECT_EQ(place.x, (screenWidth - place.w) / 2);
  EXPECT_EQ(place.y, bar + (screenHeight - bar - place.h) / 2);

  game.Push({KeyPress(SDLK_F11)});
  game.Frame();
  ASSERT_FALSE(game.platform->FullScreen());
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(game.platform->Window(), &width, &height);
  EXPECT_EQ(width, std::max(420, game.platform->MenuBarWidth()));
  EXPECT_EQ(height, bar + 380);
}

// A window that grows near the display's edge moves back onto its usable area, no further than
// it must; one that shrinks stays where the player put it.
TEST(WindowSize, AWindowGrowingNearTheDisplaysEdgeStaysOnIt) {
  SdlGame game;
  SDL_Window* window = game.platform->Window();
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable), 0) << SDL_GetError();
  const SDL_Point corner{usable.x + usable.w - 250, usable.y + usable.h - 250};
  SDL_SetWindowPosition(window, corner.x, corner.y);
  game.form->Menu_Click(MenuItem::mnuThreeTimesOne);
  game.Frame();
  SDL_Rect grown{};
  SDL_GetWindowPosition(window, &grown.x, &grown.y);
  SDL_GetWindowSize(window, &grown.w, &grown.h);
  ASSERT_EQ(grown.h, game.platform->MenuBarHeight() + 570);
  EXPECT_EQ(grown.x + grown.w, usable.x + usable.w) << "right edge";
  EXPECT_EQ(grown.y + grown.h, usable.y + usable.h) << "bottom edge";

  game.form->Menu_Click(MenuItem::mnuTimesOne);
  game.Frame();
  SDL_Point shrunk{};
  SDL_GetWindowPosition(window, &shrunk.x, &shrunk.y);
  EXPECT_EQ(shrunk.x, grown.x);
  EXPECT_EQ(shrunk.y, grown.y);
}

TEST(GamePad, SteersAsTheArrowKeysDoAndStartActsAsEnter) {
  struct Case {
    const char* name;
    bool inPlay;                    // a game is in play; else the title shows
    std::vector<SDL_Event> pad;     // pushed before one frame
    std::vector<SDL_Keycode> keys;  // what a player presses on the keyboard for the same
    Integer heading;                // the hero's heading after the frame; -1: the title still shows
  };
  const Case cases[] = {
      {"d-pad left", true, {PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT)}, {SDLK_LEFT}, 0},
      {"d-pad right", true, {PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)}, {SDLK_RIGHT}, 1},
      {"d-pad up", true, {PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP)}, {SDLK_UP}, 2},
      {"d-pad down", true, {PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN)}, {SDLK_DOWN}, 3},
      {"stick left", true, {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768)}, {SDLK_LEFT}, 0},
      {"stick right", true, {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767)}, {SDLK_RIGHT}, 1},
      {"stick up", true, {PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -20000)}, {SDLK_UP}, 2},
      {"stick down", true, {PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 20000)}, {SDLK_DOWN}, 3},
      {"two in one frame: the second counts",
       true,
       {PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP), PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
       {SDLK_UP, SDLK_RIGHT},
       1},
      {"stick up and right, mostly up",
       true,
       {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 20000), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -30000)},
       {SDLK_RIGHT, SDLK_UP},
       2},
      {"a stick held over is one press",
       true,
       {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 20000), PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP),
        PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 30000), PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 12000)},
       {SDLK_RIGHT, SDLK_UP},
       2},
      {"back to the middle and out again is a second press",
       true,
       {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -20000), PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP),
        PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0), PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -20000)},
       {SDLK_LEFT, SDLK_UP, SDLK_LEFT},
       0},
      {"a stick pushed less than half way does nothing",
       true,
       {PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN), PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -14000),
        PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, -32768)},
       {SDLK_DOWN},
       3},
      {"Start and A in play do nothing",
       true,
       {PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN), PadButton(SDL_CONTROLLER_BUTTON_START),
        PadButton(SDL_CONTROLLER_BUTTON_A)},
       {SDLK_DOWN, SDLK_RETURN, SDLK_RETURN},
       3},
      {"Start on the title starts a game", false, {PadButton(SDL_CONTROLLER_BUTTON_START)}, {SDLK_RETURN}, 0},
      {"A on the title starts a game", false, {PadButton(SDL_CONTROLLER_BUTTON_A)}, {SDLK_RETURN}, 0},
      {"arrows and other buttons on the title do nothing",
       false,
       {PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767),
        PadButton(SDL_CONTROLLER_BUTTON_B), PadButton(SDL_CONTROLLER_BUTTON_BACK)},
       {SDLK_LEFT, SDLK_DOWN},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same game twice: steered with the pad, then with the keys.
    std::vector<std::string> walks[2];
    for (const bool withPad : {true, false}) {
      SdlGame game;
      if (c.inPlay) {
        game.StartPlaying();
        game.form->bPaused = True;  // the hero stays put: its heading shows the input
      }
      if (withPad) {
        game.Push(c.pad);
      } else {
        std::vector<SDL_Event> keys;
        for (const SDL_Keycode key : c.keys) keys.push_back(KeyPress(key));
        game.Push(keys);
      }
      game.Frame();
      EXPECT_EQ(game.Heading(), c.heading) << (withPad ? "with the pad" : "with the keys");
      if (game.form->bInPlay == True) {
        game.form->bPaused = False;
        walks[withPad ? 0 : 1] = Walk(game, 3);
      }
    }
    EXPECT_EQ(walks[0], walks[1]) << "the hero's walk with the pad, then with the keys";
  }
}

TEST(GamePad, PluggedInWhileTheGameRunsItSteersAndPulledOutItChangesNothingElse) {
  SdlGame game;
  game.StartPlaying();
  game.form->bPaused = True;
  const std::array<bool, kMenuItemCount> marks = [&] {
    std::array<bool, kMenuItemCount> checked{};
    for (int i = 0; i < kMenuItemCount; ++i) checked[i] = game.platform->MenuChecked(static_cast<MenuItem>(i));
    return checked;
  }();

  // A pad of SDL's own making, announced and read like a real one.
  SDL_VirtualJoystickDesc pad{};
  pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  pad.naxes = SDL_CONTROLLER_AXIS_MAX;
  pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  pad.name = "test pad";
  const int device = SDL_JoystickAttachVirtualEx(&pad);
  ASSERT_GE(device, 0) << SDL_GetError();
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
  game.Frame();
  ASSERT_NE(SDL_GameControllerFromInstanceID(id), nullptr) << "the game did not open the pad plugged in";
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);

  struct Step {
    const char* what;
    Uint8 button;  // pressed, then released after the frame; SDL_CONTROLLER_BUTTON_INVALID: none
    Sint16 stickX;
    Integer heading;
  };
  const Step steps[] = {
      {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 2},
      {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 1},
      {"stick left", static_cast<Uint8>(SDL_CONTROLLER_BUTTON_INVALID), -32768, 0},
      {"stick back, d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 3},
  };
  for (const Step& step : steps) {
    if (step.button != static_cast<Uint8>(SDL_CONTROLLER_BUTTON_INVALID))
      SDL_JoystickSetVirtualButton(joystick, step.button, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, step.stickX);
    game.Frame();
    EXPECT_EQ(game.Heading(), step.heading) << step.what;
    if (step.button != static_cast<Uint8>(SDL_CONTROLLER_BUTTON_INVALID))
      SDL_JoystickSetVirtualButton(joystick, step.button, SDL_RELEASED);
  }

  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
  game.Frame();
  EXPECT_EQ(SDL_GameControllerFromInstanceID(id), nullptr) << "the game kept the pad pulled out open";
  EXPECT_EQ(game.form->bInPlay, True);
  EXPECT_EQ(game.form->bPaused, True);
  EXPECT_EQ(game.Heading(), 3);
  for (int i = 0; i < kMenuItemCount; ++i)
    EXPECT_EQ(game.platform->MenuChecked(static_cast<MenuItem>(i)), marks[i]) << MenuItemName(static_cast<MenuItem>(i));
}

// Presses Escape if a message box is still open after many paints, so a box that the pad
// failed to close ends the test instead of hanging it.
class BoxGuardPlatform : public ProgramFolderPlatform {
 public:
  void Paint() override {
    SdlPlatform::Paint();
    if (!MessageBoxButtonRect() || ++paintsWithBox != 50) return;
    ADD_FAILURE() << "the pad did not close the message box";
    SDL_Event escape = KeyPress(SDLK_ESCAPE);
    SDL_PushEvent(&escape);
  }
  int paintsWithBox = 0;
};

TEST(GamePad, StartOrAClosesAMessageBoxAndGoesNoFurther) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (const Uint8 button : {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_A}) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button)));
    BoxGuardPlatform platform;
    for (SDL_Event event :
         {PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP), PadButton(button), PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT)})
      SDL_PushEvent(&event);
    platform.MsgBox("Level Complete", "Gobbler");
    std::vector<int> keys;
    while (std::optional<Message> message = platform.NextMessage()) keys.push_back(message->keyCode);
    EXPECT_EQ(keys, (std::vector<int>{KeyCode::Up, KeyCode::Left})) << "what the game got";
  }
}

// Only under a real display: the dummy driver cannot block, so there every wait polls.
// tests/e2e/idle_pad.sh runs it under Xvfb.
TEST(GamePad, AnAttachedPadLetsTheGameSleepBetweenFrames) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ProgramFolderPlatform platform;
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "needs an X display (label e2e)";

  SDL_VirtualJoystickDesc pad{};
  pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  pad.naxes = SDL_CONTROLLER_AXIS_MAX;
  pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int device = SDL_JoystickAttachVirtualEx(&pad);
  ASSERT_GE(device, 0) << SDL_GetError();
  std::int64_t frequency = 0;
  ASSERT_TRUE(platform.QueryPerformanceFrequency(frequency));
  platform.WaitForMessages(frequency / 10, frequency);  // the pad is opened, the window settles
  ASSERT_NE(SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(device)), nullptr);

  // A wait that polls wakes every millisecond: some 500 times in half a second.
  rusage before{};
  rusage after{};
  getrusage(RUSAGE_THREAD, &before);
  platform.WaitForMessages(frequency / 2, frequency);
  getrusage(RUSAGE_THREAD, &after);
  const long wakes = (after.ru_nvcsw - before.ru_nvcsw) + (after.ru_nivcsw - before.ru_nivcsw);
  EXPECT_LT(wakes, 50) << "the game woke " << wakes << " times in half a second of waiting";
  SDL_JoystickDetachVirtual(device);
}

TEST(LookingAway, PausesAGameInPlayAndLeavesTheTitleAlone) {
  struct Case {
    const char* name;
    bool inPlay;                // else the title shows
    bool pausedBefore;          // the player chose File > Pause first
    std::vector<Uint8> events;  // window events pushed before one frame
    Integer paused;             // bPaused afterwards, and the check mark of Pause
  };
  const Case cases[] = {
      {"the focus lost in play", true, false, {SDL_WINDOWEVENT_FOCUS_LOST}, True},
      {"minimised in play", true, false, {SDL_WINDOWEVENT_MINIMIZED}, True},
      {"minimised, which loses the focus too: set, never toggled",
       true,
       false,
       {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST},
       True},
      {"a game already paused stays paused", true, true, {SDL_WINDOWEVENT_FOCUS_LOST}, True},
      {"coming back resumes nothing",
       true,
       false,
       {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED},
       True},
      {"other window events leave play alone",
       true,
       false,
       {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_LEAVE, SDL_WINDOWEVENT_HIDDEN,
        SDL_WINDOWEVENT_SHOWN},
       False},
      {"the title is left alone", false, false, {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}, False},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SdlGame game;
    if (c.inPlay) game.StartPlaying();
    if (c.pausedBefore) game.form->Menu_Click(MenuItem::mnuPause);
    std::vector<SDL_Event> events;
    for (const Uint8 what : c.events) events.push_back(WindowEvent(what));
    game.Push(events);
    game.Frame();
    EXPECT_EQ(game.form->bInPlay, c.inPlay ? True : False);
    EXPECT_EQ(game.form->bPaused, c.paused);
    EXPECT_EQ(game.platform->MenuChecked(MenuItem::mnuPause), c.paused == True);
    EXPECT_EQ(game.platform->ShowsPaused(), c.paused == True) << "the window says whether the game is paused";
    if (c.paused == False) continue;
    // Paused, the hero stands still, frame after frame, until the player resumes.
    const std::vector<std::string> walk = Walk(game, 2);
    EXPECT_EQ(walk[0], walk[1]);
    game.form->Menu_Click(MenuItem::mnuPause);
    EXPECT_EQ(game.form->bPaused, False);
  }
}

// Whether the window shows the game area exactly as the game drew it, where it places it, once
// the wait after a frame has painted it.
bool ShowsTheGameAreaAsDrawn(SdlGame& game) {
  for (int i = 0; i < 3; ++i) game.platform->WaitForMessages(0, 1);
  const Surface window = game.platform->CaptureWindow();
  const SDL_Rect place = game.platform->GameAreaPlace();
  const Surface& picture = game.form->picGame;
  for (int y = 0; y < place.h; ++y)
    for (int x = 0; x < place.w; ++x)
      if (window.Pixel(place.x + x, place.y + y) != picture.Pixel(x, y)) return false;
  return true;
}

TEST(Pause, PTogglesFilePauseAndTheWindowSaysSoOverTheGameAreaNeverInIt) {
  SdlGame game;
  game.StartPlaying();
  EXPECT_TRUE(ShowsTheGameAreaAsDrawn(game));

  game.Push({KeyPress(SDLK_p)});
  game.Frame();
  EXPECT_EQ(game.form->bPaused, True);
  EXPECT_TRUE(game.platform->MenuChecked(MenuItem::mnuPause)) << "P is File > Pause: its check mark follows";
  EXPECT_TRUE(game.platform->ShowsPaused());
  const std::vector<std::string> paused = Walk(game, 2);
  EXPECT_EQ(paused[0], paused[1]) << "a paused hero stands still";
  // The notice lies over the game area in the window's menu layer; the game's picture is as ever.
  EXPECT_FALSE(ShowsTheGameAreaAsDrawn(game)) << "no notice over the paused game";

  game.Push({KeyPress(SDLK_p)});
  game.Frame();
  EXPECT_EQ(game.form->bPaused, False);
  EXPECT_FALSE(game.platform->MenuChecked(MenuItem::mnuPause));
  EXPECT_FALSE(game.platform->ShowsPaused());
  const std::vector<std::string> resumed = Walk(game, 2);
  EXPECT_NE(resumed[0], resumed[1]) << "the hero moves on";
  EXPECT_TRUE(ShowsTheGameAreaAsDrawn(game)) << "the notice stayed";
}

// The entries of the menus that show, by name ("File Settings ScreenSz SNDs" with Settings open),
// once the window has taken what was pushed and painted it.
std::string ShownEntries(SdlGame& game) {
  for (int i = 0; i < 3; ++i) game.platform->WaitForMessages(0, 1);
  std::string shown;
  for (const MenuEntry& entry : kMenuBar)
    if (!entry.name.empty() && game.platform->MenuEntryRect(entry.name))
      shown += (shown.empty() ? "" : " ") + std::string(entry.name);
  return shown;
}

TEST(KeyboardMenus, F10OrAltReachTheBarTheArrowsMoveAndEscapeClosesALevelAtATime) {
  constexpr const char* kBar = "File Settings";
  constexpr const char* kFile = "File mnuNew mnuPause mnuQuit Settings";
  constexpr const char* kSettings = "File Settings ScreenSz SNDs";
  constexpr const char* kScreenSize =
      "File Settings ScreenSz mnuTimesHalf mnuTimesOne mnuTimesTwo mnuThreeTimesOne SNDs";
  struct Step {
    const char* what;
    std::vector<SDL_Event> keys;
    const char* shown;  // the entries shown afterwards
    bool held;          // the menus have the keys, and the game waits
  };
  const Step steps[] = {
      {"F10 reaches the bar", {KeyPress(SDLK_F10), KeyRelease(SDLK_F10)}, kBar, true},
      {"Down opens File", {KeyPress(SDLK_DOWN)}, kFile, true},
      {"Escape closes File, the bar keeps the keys", {KeyPress(SDLK_ESCAPE)}, kBar, true},
      {"Escape again gives them back", {KeyPress(SDLK_ESCAPE)}, kBar, false},
      {"Alt alone reaches the bar", {KeyPress(SDLK_LALT, KMOD_LALT), KeyRelease(SDLK_LALT)}, kBar, true},
      {"Right marks Settings, Enter opens it", {KeyPress(SDLK_RIGHT), KeyPress(SDLK_RETURN)}, kSettings, true},
      {"Escape, then Alt alone leaves the bar",
       {KeyPress(SDLK_ESCAPE), KeyPress(SDLK_RALT, KMOD_RALT), KeyRelease(SDLK_RALT)},
       kBar,
       false},
      {"Alt with another key is no Alt alone",
       {KeyPress(SDLK_LALT, KMOD_LALT), KeyPress(SDLK_x, KMOD_LALT), KeyRelease(SDLK_x, KMOD_LALT),
        KeyRelease(SDLK_LALT)},
       kBar,
       false},
      {"Alt+S opens Settings", AltAnd(SDLK_s), kSettings, true},
      {"Right opens Screen Size", {KeyPress(SDLK_RIGHT)}, kScreenSize, true},
      {"Left closes it", {KeyPress(SDLK_LEFT)}, kSettings, true},
      {"Left again opens File beside", {KeyPress(SDLK_LEFT)}, kFile, true},
      {"Right on an item opens Settings beside", {KeyPress(SDLK_DOWN), KeyPress(SDLK_RIGHT)}, kSettings, true},
      {"Alt+F opens File from Settings", AltAnd(SDLK_f), kFile, true},
      {"F10 leaves the menus", {KeyPress(SDLK_F10)}, kBar, false},
  };
  SdlGame game;
  game.StartPlaying();
  game.form->bPaused = True;  // the hero stays put: its heading shows what reached the game
  const Integer heading = game.Heading();
  for (const Step& step : steps) {
    game.Push(step.keys);
    EXPECT_EQ(ShownEntries(game), step.shown) << step.what;
    EXPECT_EQ(game.platform->MenuHolds(), step.held) << step.what;
  }
  game.Frame();  // would wait for ever while the menus hold the game
  EXPECT_EQ(game.Heading(), heading) << "an arrow for the menus reached the game";
  game.Push({KeyPress(heading == 0 ? SDLK_RIGHT : SDLK_LEFT)});
  game.Frame();
  EXPECT_NE(game.Heading(), heading) << "the game did not get its arrows back";
}

TEST(KeyboardMenus, EnterOrSpaceChooseAnItemAndTheMenusGiveTheKeysBack) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> keys;
  };
  std::vector<SDL_Event> pause = AltAnd(SDLK_f);
  for (const SDL_Keycode key : {SDLK_DOWN, SDLK_RETURN}) pause.push_back(KeyPress(key));
  std::vector<SDL_Event> twoToOne = AltAnd(SDLK_s);
  for (const SDL_Keycode key : {SDLK_RIGHT, SDLK_DOWN, SDLK_DOWN, SDLK_SPACE}) twoToOne.push_back(KeyPress(key));

  SdlGame game;
  game.StartPlaying();
  game.Push(pause);
  game.Frame();
  EXPECT_EQ(game.form->bPaused, True) << "File > Pause from the keyboard";
  EXPECT_FALSE(game.platform->MenuHolds());
  game.Push(twoToOne);
  game.Frame();
  EXPECT_EQ(game.platform->GameAreaWidth(), 420) << "Settings > Screen Size > 2:1 from the keyboard";
  EXPECT_FALSE(game.platform->MenuHolds());
  EXPECT_EQ(ShownEntries(game), "File Settings");
}

TEST(KeyboardMenus, LookingAwayClosesThemAndAltTabIsNoWayToTheBar) {
  SdlGame game;
  game.Push(AltAnd(SDLK_s));
  ASSERT_EQ(ShownEntries(game), "File Settings ScreenSz SNDs");
  game.Push({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_EQ(ShownEntries(game), "File Settings");
  EXPECT_FALSE(game.platform->MenuHolds());
  // Alt+Tab: the window sees Alt go down, and up as the keyboard leaves it.
  game.Push({KeyPress(SDLK_LALT, KMOD_LALT), KeyRelease(SDLK_LALT), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
  ShownEntries(game);
  EXPECT_FALSE(game.platform->MenuHolds());
}

// Paints as the SDL window does; while the menus hold the game, after some paints, presses the
// keys given.
class KeysWhileHeldPlatform : public ProgramFolderPlatform {
 public:
  void Paint() override {
    SdlPlatform::Paint();
    if (!MenuHolds() || ++heldPaints != 5) return;
    for (SDL_Event event : keys) {
      event.key.windowID = SDL_GetWindowID(Window());
      SDL_PushEvent(&event);
    }
  }
  std::vector<SDL_Event> keys;
  int heldPaints = 0;
};

TEST(KeyboardMenus, AMenuOpenedFromTheKeyboardHoldsTheGameUntilItCloses) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  KeysWhileHeldPlatform platform;
  frmGobbler form(platform);
  form.Start_Up();
  form.Game_Frame();
  platform.keys = {KeyPress(SDLK_RIGHT), KeyPress(SDLK_RETURN)};  // New Game > Easy
  for (SDL_Event event : AltAnd(SDLK_f)) {
    event.key.windowID = SDL_GetWindowID(platform.Window());
    SDL_PushEvent(&event);
  }
  form.Game_Frame();
  EXPECT_GE(platform.heldPaints, 5) << "the frame went on under the open menu";
  EXPECT_EQ(form.bInPlay, True) << "File > New Game > Easy, chosen while the game was held";
}

// A submenu opens beside its entry where the window has room, else below it (above, at the
// window's foot): never over the entry, whose caption stays readable, and inside the window.
TEST(KeyboardMenus, ASubmenuOpensBesideOrBelowItsEntryNeverOverIt) {
  struct Submenu {
    SDL_Keycode menu;               // Alt and this letter open its menu
    std::vector<SDL_Keycode> keys;  // then these open the submenu
    const char* entry;              // its entry in the menu
    std::vector<const char*> rows;  // and its rows
  };
  const Submenu submenus[] = {
      {SDLK_f, {SDLK_RIGHT}, "mnuNew", {"mnuEasy", "mnuNormal", "mnuHard"}},
      {SDLK_s, {SDLK_RIGHT}, "ScreenSz", {"mnuTimesHalf", "mnuTimesOne", "mnuTimesTwo", "mnuThreeTimesOne"}},
      {SDLK_s, {SDLK_DOWN, SDLK_RIGHT}, "SNDs", {"mnuSoundOn", "mnuSoundOff"}},
  };
  for (const MenuItem size :
       {MenuItem::mnuTimesHalf, MenuItem::mnuTimesOne, MenuItem::mnuTimesTwo, MenuItem::mnuThreeTimesOne}) {
    SdlGame game;
    game.form->Menu_Click(size);
    game.Frame();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(game.platform->Window(), &width, &height);
    for (const Submenu& submenu : submenus) {
      SCOPED_TRACE(std::string(MenuItemCaption(size)) + ", " + submenu.entry);
      game.Push(AltAnd(submenu.menu));
      ShownEntries(game);  // the menu settles where it shows
      std::vector<SDL_Event> keys;
      for (const SDL_Keycode key : submenu.keys) keys.push_back(KeyPress(key));
      game.Push(keys);
      ShownEntries(game);
      const std::optional<SDL_Rect> entry = game.platform->MenuEntryRect(submenu.entry);
      ASSERT_TRUE(entry.has_value());
      for (const char* name : submenu.rows) {
        const std::optional<SDL_Rect> row = game.platform->MenuEntryRect(name);
        ASSERT_TRUE(row.has_value()) << name << " is not shown";
        EXPECT_FALSE(SDL_HasIntersection(&*row, &*entry)) << name << " lies over its entry";
        EXPECT_GE(row->x, 0) << name;
        EXPECT_LE(row->x + row->w, width) << name;
        EXPECT_LE(row->y + row->h, height) << name;
        if (size == MenuItem::mnuTimesTwo || size == MenuItem::mnuThreeTimesOne) {
          EXPECT_GE(row->x, entry->x + entry->w) << name << ": a wide window has room beside";
        }
      }
      game.Push({KeyPress(SDLK_F10)});
      ASSERT_EQ(ShownEntries(game), "File Settings");
    }
  }
}

TEST(Pause, EscapeClosesAnOpenMenuAndTheGameGoesOn) {
  SdlGame game;
  game.StartPlaying();
  game.platform->Paint();
  const std::optional<SDL_Rect> file = game.platform->MenuEntryRect("File");
  ASSERT_TRUE(file.has_value());
  game.Push(Click(file->x + file->w / 2, file->y + file->h / 2));
  for (int i = 0; i < 3; ++i) game.platform->WaitForMessages(0, 1);
  ASSERT_TRUE(game.platform->MenuEntryRect("mnuPause").has_value()) << "File did not open";

  game.Push({KeyPress(SDLK_ESCAPE)});
  for (int i = 0; i < 3; ++i) game.platform->WaitForMessages(0, 1);
  ASSERT_FALSE(game.platform->MenuEntryRect("mnuPause").has_value()) << "Escape left the menu open";
  const std::vector<std::string> walk = Walk(game, 2);  // would wait for ever with a menu open
  EXPECT_NE(walk[0], walk[1]);
}

// A click on the game area resumes a paused game, as the notice says; it is no Enter and no
// pause, and a click that closes a menu does only that.
TEST(Pause, AClickOnTheGameAreaResumesAPausedGameAndDoesNothingElse) {
  struct Case {
    const char* name;
    bool inPlay;    // else the title shows
    bool paused;    // File > Pause first
    bool fileOpen;  // File opened by a click first
    Integer pausedAfter;
  };
  const Case cases[] = {
      {"on the title", false, false, false, False},
      {"in play", true, false, false, False},
      {"paused", true, true, false, False},
      {"paused, a menu open", true, true, true, True},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SdlGame game;
    if (c.inPlay) game.StartPlaying();
    if (c.paused) game.form->Menu_Click(MenuItem::mnuPause);
    game.Frame();
    if (c.fileOpen) {
      const std::optional<SDL_Rect> file = game.platform->MenuEntryRect("File");
      ASSERT_TRUE(file.has_value());
      game.Push(Click(file->x + file->w / 2, file->y + file->h / 2));
      for (int i = 0; i < 3; ++i) game.platform->WaitForMessages(0, 1);
      ASSERT_TRUE(game.platform->MenuEntryRect("mnuPause").has_value()) << "File did not open";
    }
    // Low on the right of the game area, away from the menus that drop from the bar.
    const SDL_Rect area = game.platform->GameAreaPlace();
    game.Push(Click(area.x + area.w - 10, area.y + area.h - 10));
    game.Frame();
    EXPECT_FALSE(game.platform->MenuEntryRect("mnuPause").has_value()) << "the menu stayed open";
    EXPECT_EQ(game.form->bInPlay, c.inPlay ? True : False);
    EXPECT_EQ(game.form->bPaused, c.pausedAfter);
    EXPECT_EQ(game.platform->ShowsPaused(), c.pausedAfter == True);
  }
  // On the bar, beside its menus, a click leaves the pause alone.
  SdlGame game;
  game.StartPlaying();
  game.form->Menu_Click(MenuItem::mnuPause);
  game.Frame();
  ASSERT_GT(game.platform->GameAreaPlace().w - 5, game.platform->MenuBarWidth());
  game.Push(Click(game.platform->GameAreaPlace().w - 5, game.platform->MenuBarHeight() / 2));
  game.Frame();
  EXPECT_EQ(game.form->bPaused, True);
}

}  // namespace
