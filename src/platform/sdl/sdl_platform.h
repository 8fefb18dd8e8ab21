// The real platform: an SDL2 window with an ImGui menu bar on top and the game area under it.
// Input is only queued here; the game takes it from NextMessage once per frame. Between frames
// the platform sleeps in SDL_WaitEventTimeout and keeps the window painted and the menus live.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/font.h"
#include "platform/platform.h"
#include "platform/sdl/cue_player.h"

class SdlPlatform : public Platform {
 public:
  // Opens the window (menu bar over the game area at 1:1). Throws ProgramEnded{1} after
  // telling the player when no window or renderer can be made at all.
  SdlPlatform();
  ~SdlPlatform() override;

  // --- Platform ---
  bool QueryPerformanceFrequency(std::int64_t& frequency) override;
  std::int64_t QueryPerformanceCounter() override;
  std::uint32_t timeGetTime() override;
  void Sleep(std::uint32_t milliseconds) override;
  void WaitForMessages(std::int64_t ticks, std::int64_t ticksPerSecond) override;
  void sndPlaySoundA(const std::string& name, std::uint32_t flags) override;
  std::optional<Message> NextMessage() override;
  void SetMenuChecked(MenuItem item, bool checked) override;
  void ShowStatus(const GameStatus& status) override;
  void MsgBox(const std::string& text, const std::string& title) override;
  int TwipsPerPixelX() const override { return twipsPerPixelX_; }
  int TwipsPerPixelY() const override { return twipsPerPixelY_; }
  void SetWindowSize(std::int32_t widthTwips, std::int32_t heightTwips) override;
  std::string AppPath() const override;
  double ClockTimeOfDay() const override;
  const GlyphFont* BackBufferFont() const override { return font_.get(); }

  // --- Keeping the session, and watching a replay ---
  // What File > Save Replay saves: the session so far, as a replay's text. Without it the item
  // stays greyed.
  void OfferReplaySaving(std::function<std::string()> sessionReplay) { sessionReplay_ = std::move(sessionReplay); }
  // From now on the window shows a replay: the player's input works the replay's controls
  // (NextWatchCommand) and reaches no game, and the menus show the replay's check marks and
  // choose nothing. Waits end early when a control is used.
  void StartWatching() { watching_ = true; }
  std::optional<WatchCommand> NextWatchCommand();
  // The title bar's caption.
  void SetCaption(const std::string& caption);
  // Words over the middle of the game area in place of the paused notice; nullopt takes them away.
  void ShowNotice(std::optional<std::string> notice);

  // --- For tests and tools ---
  // Draws the window once and shows it when it changed. Every wait, pause and message box paints
  // through here.
  virtual void Paint();
  // Paints as Paint does and returns what the window shows (0x00RRGGBB), read back before
  // presenting.
  Surface CaptureWindow();
  // Where a menu bar entry ("File", "mnuQuit", ...) was drawn by the latest paint, in window
  // pixels; nullopt when it was not drawn (its menu is closed).
  std::optional<SDL_Rect> MenuEntryRect(std::string_view name) const;
  // The message box's OK button as the latest paint drew it; nullopt when no box is shown.
  std::optional<SDL_Rect> MessageBoxButtonRect() const;
  // F11 and Alt+Enter: the window fills the screen at the desktop's resolution, or leaves it for
  // the window of the current screen size. In full screen the menus and the message box grow
  // with the display (MenuScaleFor); the window keeps the sizes the game sets.
  void ToggleFullScreen();
  // The whole multiple the menus are drawn at on a display that many pixels high (1 for none).
  static int MenuScaleFor(int displayHeight);
  // Draws the menu bar, its menus and the message box at that whole multiple.
  void ScaleMenus(int scale);
  bool FullScreen() const { return fullScreen_; }
  // Where the game area is shown in the window, in window pixels: under the menu bar at its own
  // size, or in full screen at the largest whole multiple that fits, centred.
  SDL_Rect GameAreaPlace() const;
  // How many pictures were presented: a picture that stays the same is presented once.
  std::uint64_t Presents() const { return presents_; }
  int MenuBarHeight() const { return menuBarHeight_; }
  int MenuBarWidth() const { return menuBarWidth_; }
  SDL_Window* Window() const { return window_; }
  // A menu of the bar is open, or the bar has the keys: the game's message step waits.
  bool MenuHolds() const { return MenuOpen(); }

 private:
  // Longest sleep while a menu is open or ImGui still wants frames (about 60 pictures a second).
  static constexpr int kUiFrameMs = 16;
  // Longest sleep in a message box with nothing to draw; only a safety net, input wakes it.
  static constexpr int kIdleWakeMs = 500;

  struct MouseState {
    float x = -1.0f;  // window pixels; negative while the pointer is outside
    float y = -1.0f;
    bool down = false;
  };
  struct EntryRect {
    SDL_Rect rect{};
    std::uint64_t frame = 0;  // the UI frame that drew it last
  };
  // A game controller: opened when it is plugged in, closed when it is pulled out.
  struct Pad {
    SDL_GameController* controller = nullptr;  // nullptr for a pad we only hear of (pushed events)
    int stickX = 0;                            // left stick, SDL's axis units
    int stickY = 0;
    StickState stick;
  };
  struct MessageBoxState {
    bool open = false;
    bool closeRequested = false;  // Enter or Escape was pressed
    std::string text;
    std::string title;
  };

  // File > Save Replay: the session so far into a new file under the player's data folder, and a
  // box that says where (or why not).
  void SaveReplay();

  // Handles every pending event: queues input and feeds the menus. Returns true when it took
  // any event.
  bool PumpEvents();
  void HandleEvent(const SDL_Event& event);
  // Queues the outcome's message and carries out the rest: the box's closing, full screen.
  void Carry(const InputOutcome& outcome);
  // What is open as input arrives.
  WindowState WhatIsOpen() const;
  // A pad's button or stick as the key it stands for: arrows, and Enter for Start and A.
  void HandlePadButton(const SDL_ControllerButtonEvent& button);
  void HandlePadAxis(const SDL_ControllerAxisEvent& axis);
  // On plugging in and pulling out.
  void OpenPad(int deviceIndex);
  void ClosePad(SDL_JoystickID id);
  // While a menu of the bar is open: paints, keeps the menus live and queues what the player
  // does, until the menu closes.
  void HoldWhileMenuOpen();
  // Blocks until an event arrives or timeoutMs passes; handles what arrived. True when woken
  // by an event.
  bool WaitAndPump(int timeoutMs);
  // The longest wait that keeps open menus and pending ImGui frames smooth.
  int WaitLimitMs(int wantedMs) const;
  // Waits in paint-and-queue mode until the counter reaches deadline.
  void HoldUntil(std::uint64_t deadline);

  // Sets ImGui up on the window; the reason when it cannot, else nullptr. StopMenus undoes it.
  const char* StartMenus();
  void StopMenus();
  // One ImGui frame from the mouse state received so far; no drawing on screen yet.
  void RunUiFrame();
  void DrawMenuBar();
  void DrawMessageBox();
  // "Paused: ..." over the game area while a game stands paused.
  void DrawPauseNotice();
  // Paint's one path; with `capture`, also reads back what the window shows.
  void Show(Surface* capture);
  // Draws the window's picture (the game area as last seen, the menus) without presenting it.
  void Compose();
  // True when the window would show something other than the latest present did (the game
  // area, the menus and box, the window's size), and remembers it as shown.
  bool PictureChanged();
  EntryRect ItemRect() const;
  // A menu of the bar is open, or the bar has the keys: the game is held, the menus take keys.
  bool MenuOpen() const;
  // The bar's titles have the keys, one of them marked, no menu open.
  bool BarHasKeys() const;
  // The menus' keys, carried out through ImGui's keyboard navigation.
  void CarryMenuKey(MenuKey key, int menu);
  // Presses and releases the key for ImGui alone, one UI frame each.
  void PressUiKey(ImGuiKey key);
  // The bar takes the keys, the title of its menu `menu` (from 0) marked.
  void ReachMenuBar(int menu);
  // Every menu closes, and the bar gives the keys back to the game.
  void LeaveMenuBar();
  // Escape: the innermost menu closes.
  void MenuBack();
  // The submenu of that entry of kMenuBar as last drawn: its width, 0 before it ever was; whether
  // it has room beside the menu being drawn, its parent.
  float SubmenuWidth(std::size_t submenu) const;
  bool SubmenuFitsBeside(std::size_t submenu) const;
  // ImGui::BeginMenu for a submenu that opens below its entry (above, where there is no room
  // below), its entry left to read.
  bool BeginMenuBelow(const char* caption);
  // Sizes the window's client around the menu bar and the room the game asked for under it
  // (in full screen, only once it leaves), keeping a window that grows on its display.
  void FitClient();
  // Moves the window back onto the display's usable area, as far as it must.
  void KeepOnDisplay(int display);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // streaming copy of the game area's surface
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  bool imguiReady_ = false;
  ImGuiStyle baseStyle_;  // the menus' look at 1:1
  int menuScale_ = 1;

  std::array<EntryRect, kMenuBar.size()> entryRects_{};
  EntryRect okButtonRect_{};
  std::uint64_t uiFrame_ = 0;
  int framesWanted_ = 0;  // ImGui frames still to run before the picture settles
  MouseState mouse_;
  bool mouseFramePending_ = false;  // a button change that ImGui has not seen yet
  int openMenu_ = -1;               // the bar's menu the latest UI frame drew open, counted from 0
  MessageBoxState box_;
  std::map<SDL_JoystickID, Pad> pads_;  // by instance id

  // What the latest present showed. A present moves every pixel of the window, a whole display in
  // full screen, so a paint with nothing new (a paused game) presents nothing.
  struct ShownPicture {
    ShownGameArea gameArea;
    std::vector<unsigned char> menus;         // the menu bar's and box's drawing, vertices and indices
    std::vector<unsigned char> menusDrawing;  // the latest paint's, to compare with menus
    SDL_Rect place{};
    bool stale = true;  // the window was exposed, resized or never presented
  };
  ShownPicture shown_;
  std::uint64_t presents_ = 0;

  bool fullScreen_ = false;
  int roomWidth_ = 0;  // the room under the menu bar the game sized its window for, in pixels
  int roomHeight_ = 0;
  int clientWidth_ = 0;  // the window's client around it, as last set; kept in full screen
  int clientHeight_ = 0;
  int menuBarHeight_ = 0;
  int menuBarWidth_ = 0;
  int twipsPerPixelX_ = 15;
  int twipsPerPixelY_ = 15;
  std::uint64_t counterFrequency_ = 1;
  std::unique_ptr<GlyphFont> font_;
  CuePlayer cues_;  // the sound device; silent without one

  std::function<std::string()> sessionReplay_;  // File > Save Replay's text
  bool saveAsked_ = false;                      // File > Save Replay chosen, for the next message step
  bool watching_ = false;                       // the window shows a replay
  std::deque<WatchCommand> watchCommands_;      // the replay's controls used, oldest first
  std::optional<std::string> notice_;           // words over the game area, in place of the paused notice
};
