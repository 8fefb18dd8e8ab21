// The browser's platform: the game area is a canvas, the menu bar and the message box are HTML,
// sound is Web Audio. The page (site/; README.md here maps the folder) hands each raw input
// to the exported functions of web_input.cpp, which ask the shared input policy and only queue;
// the game takes the queue from NextMessage once per frame. Waits, pauses and the message box
// (web_platform.cpp) give the browser back through Asyncify, so the game's blocking loop runs
// unchanged while the page stays live. The page's program and test mode are src/app/web_*.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cue_rules.h"
#include "platform/font.h"
#include "platform/platform.h"

// Where the page puts the files it fetched from beside itself: gb.bmp, leveldata/, sounds/.
inline constexpr const char* kWebProgramFolder = "/gobbler";

class WebPlatform : public Platform {
 public:
  struct Options {
    std::optional<std::uint64_t> seed;  // the random generator's seed; drawn afresh when not given
    std::optional<double> timeOfDay;    // seconds since midnight, fixed; the browser's clock when not given
    std::function<void()> frameShown;   // called as each frame ends (the browser tests' live trace)
    // Chosen as the platform opens, before any input of the page's: a new game at once.
    std::optional<MenuItem> firstCommand;
  };

  // The exit code of a run that the page ended to start another at once (EndRun).
  static constexpr int kEndedForAnotherRun = -1;

  // Builds the page's menu bar and takes the page's input until it is destroyed. One at a time.
  explicit WebPlatform(Options options = {});
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // The menu bar with the check marks a window opens with, and the touch pad, before any game
  // runs (they do nothing until one does).
  static void BuildWindow();
  // Puts a picture on the canvas, as a frame of the game is shown.
  static void Present(const Surface& picture);
  // The platform that takes the page's input now, or nullptr before and after a game.
  static WebPlatform* Active() { return active_; }
  // Ends the game that runs, with `exitCode`, at its next message step or wait, whichever comes
  // first, closing its message box; nothing when none runs. The page ends a run so to play a
  // maze at once (kEndedForAnotherRun) or to watch the last game in its place (0).
  static void EndRun(int exitCode);

  // --- The page's input, from the exported functions ---
  // True when the game or the window used the key: the page then keeps it from the browser.
  bool KeyDown(const KeyPress& key);
  void KeyUp(int keyCode);
  // A pad's button by its index in the browser's standard mapping; its stick from -1 to 1.
  void PadButtonDown(int button);
  void PadStickMoved(int pad, double x, double y);
  // A finger on the game area: moved by (dx, dy) CSS pixels since it touched down or last
  // swiped (true: this was a swipe), or lifted without a swipe; the mouse's button pressed on
  // it. A button of the touch pad, by its index in the pad's table.
  bool FingerMoved(double dx, double dy);
  void Tapped();
  void Clicked();
  void TouchPadButtonDown(int button);
  void MenuChosen(MenuItem item);
  void LookedAway();
  // A test script's message, arriving as the page's input does.
  void Play(const Message& message);

  // Shows the game area on the canvas when it changed since it was last shown.
  void Paint();

  // --- Watching a replay (src/app/web_replays.cpp) ---
  // The player's input works the replay's controls from now on, and reaches no game.
  void StartWatching() { watching_ = true; }
  // The controls used since the last call, oldest first: the keys, taps and clicks the input
  // policy made controls of, and the page's own buttons (UseWatchControl).
  std::optional<WatchCommand> NextWatchCommand();
  void UseWatchControl(WatchCommand command) {
    watchCommands_.push_back(command);
    WakeWait();
  }
  // Ends a wait for messages in progress (the watch mode's, between looks at its controls) at
  // once: a control was used, or the bar asked for a jump.
  void WakeWait();

  // --- Platform ---
  bool QueryPerformanceFrequency(std::int64_t& frequency) override;
  std::int64_t QueryPerformanceCounter() override;
  std::uint32_t timeGetTime() override;
  void Sleep(std::uint32_t milliseconds) override;
  void WaitForMessages(std::int64_t ticks, std::int64_t ticksPerSecond) override;
  void sndPlaySoundA(const std::string& name, std::uint32_t flags) override;
  std::optional<Message> NextMessage() override;
  void ShowStatus(const GameStatus& status) override;
  void SetMenuChecked(MenuItem item, bool checked) override;
  void MsgBox(const std::string& text, const std::string& title) override;
  int TwipsPerPixelX() const override { return kTwipsPerPixel; }
  int TwipsPerPixelY() const override { return kTwipsPerPixel; }
  void SetWindowSize(std::int32_t widthTwips, std::int32_t heightTwips) override;
  std::string AppPath() const override { return kWebProgramFolder; }
  double ClockTimeOfDay() const override;
  const GlyphFont* BackBufferFont() const override { return font_.get(); }

 private:
  // A CSS pixel is 1/96 inch.
  static constexpr int kTwipsPerPixel = 15;
  // Counts per second of the high-resolution counter: microseconds of performance.now().
  static constexpr std::int64_t kCounterFrequency = 1'000'000;

  // Web Audio under the shared cue rules.
  class Sound : public SoundOutput {
   public:
    bool Load(const std::string& path, std::string& problem) override;
    void StartCue(const std::string& path) override;
    void StartAlert() override;
    void Silence() override;
    bool Playing() const override;
    bool Wake() override;
    void Rest() override;

   private:
    bool alertMade_ = false;
  };

  // The touch screen's direction pad, from the input's table (web_input.cpp).
  static void BuildTouchPad();
  // Queues the outcome's message and has the page carry out the rest: the box, full screen.
  void Carry(const InputOutcome& outcome);
  WindowState WhatIsOpen() const;
  // Paints, then gives the browser back until the counter reaches deadline, or until WakeWait
  // when it ends on a wake; input only queues.
  void HoldUntil(std::int64_t deadline, bool endsOnWake = false);

  static WebPlatform* active_;

  Options options_;
  bool boxOpen_ = false;
  bool watching_ = false;
  std::deque<WatchCommand> watchCommands_;
  bool woken_ = false;           // WakeWait was called during the wait in progress
  std::optional<int> endAsked_;  // the exit code EndRun asked for
  std::map<int, StickState> sticks_;  // by the pad's index
  std::unique_ptr<GlyphFont> font_;
  ShownGameArea shown_;  // the pixels last put on the canvas
  Sound sound_;
  CueRules cues_{sound_, [this](const std::string& text) { LogError(text); }};
};
