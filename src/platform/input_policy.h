// What the player's input means, the same on every platform: which key reaches the game, which
// belongs to the window (full screen), to an open message box or to an open menu. A platform
// only turns its raw events (SDL's, the page's, a game controller's) into these calls and
// carries out the answer; the game sees nothing but the messages it queues.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/menu.h"
#include "platform/message.h"

// What is open in the window as the input arrives.
struct WindowState {
  bool boxOpen = false;   // a message box waits for its OK
  bool menuOpen = false;  // a menu of the bar is open and has the keys
  bool paused = false;    // a game in play stands paused (the window says so over it)
};

// What the platform does with an input.
struct InputOutcome {
  std::optional<Message> message;  // for the game's queue
  bool closeBox = false;           // the message box closes, as by its OK
  bool closeMenus = false;         // the open menus close, as by a click beside them
  bool toggleFullScreen = false;   // the window enters or leaves full screen
  bool taken = false;              // the game or the window used the key: nothing else may act on it
};

// A key as the window reports it: the code a Windows window would give it (KeyCode), whether it
// is the keyboard's own repeat of a held key, and whether Alt is held.
struct KeyPress {
  int keyCode = 0;  // 0 for a key the game never sees
  bool repeat = false;
  bool alt = false;
};

// A pad's buttons that mean something to the game, whatever the pad calls them: a game
// controller's, and the direction pad a touch screen shows.
enum class PadButton { DpadLeft, DpadRight, DpadUp, DpadDown, Start, A, Pause };

// A pad's left stick, as the policy last saw it: it counts as an arrow key once pushed past
// half way, and rests again under a quarter, so a stick wobbling about one mark sends nothing new.
struct StickState {
  int key = 0;  // the arrow key the stick last sent; 0 while it rests in the middle
};

class InputPolicy {
 public:
  // The shortest finger's move that is a swipe, in the window's logical pixels (CSS pixels).
  static constexpr double kSwipeDistance = 24;

  // A key pressed: F11 and Alt+Enter toggle full screen wherever the player is; an open message
  // box takes Enter and Escape (and their repeats, until released); an open menu takes every
  // other key, and Escape closes it; P is File > Pause; the game gets the rest.
  InputOutcome KeyDown(const KeyPress& key, const WindowState& window);
  // A key released: a key that closed a box may repeat no more.
  void KeyUp(int keyCode);
  // A pad's button pressed: its arrow or Enter, as a key press, or File > Pause; A and Start
  // close a box.
  InputOutcome PadButtonDown(PadButton button, const WindowState& window) const;
  // A finger on the game area has moved (dx, dy) since it touched down or since its last swipe:
  // at kSwipeDistance or more it is a swipe, the arrow key of its longer axis. Nothing before.
  static InputOutcome FingerMoved(double dx, double dy, const WindowState& window);
  // A finger lifted from the game area without a swipe: a tap is Enter (it starts a game from
  // the title), and resumes a paused game.
  static InputOutcome Tapped(const WindowState& window);
  // A pad's stick at (x, y), each from -1 (left, up) to 1 (right, down): a push past half way is
  // one press of its arrow key; holding it there sends no more.
  InputOutcome PadStickMoved(StickState& stick, double x, double y, const WindowState& window) const;
  // An item of the menu bar chosen: the game's command, unless a box is open.
  static InputOutcome MenuChosen(MenuItem item, const WindowState& window);
  // The player looked away (another window took the keyboard, the window went down or out of
  // sight), or asked to close the window.
  static InputOutcome LookedAway();
  static InputOutcome CloseRequested();

 private:
  int swallowedKey_ = 0;  // closed a message box; its repeats are dropped until it is released
};
