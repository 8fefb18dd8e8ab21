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
  bool menuOpen = false;  // a menu of the bar is open, or the bar has the keys (F10 reached it)
  bool paused = false;    // a game in play stands paused (the window says so over it)
};

// A key for the menu bar, which the window's menus carry out.
enum class MenuKey {
  None,
  ReachBar,  // the bar takes the keys, its first menu's title marked
  LeaveBar,  // every menu closes and the keys go back to the game
  OpenMenu,  // the menu `InputOutcome::menu` of the bar opens, its first entry marked
  Up,        // the mark moves, in a menu or along the bar; Right opens a submenu, Left closes it
  Down,
  Left,
  Right,
  Choose,  // the marked entry: an item's command, a menu or submenu opens
};

// What the platform does with an input.
struct InputOutcome {
  std::optional<Message> message;  // for the game's queue
  bool closeBox = false;           // the message box closes, as by its OK
  bool closeMenus = false;         // Escape for the menus: the innermost closes, at last the bar gives the keys back
  MenuKey menuKey = MenuKey::None;
  int menu = 0;                   // MenuKey::OpenMenu: the bar's menus counted from 0 (File)
  bool toggleFullScreen = false;  // the window enters or leaves full screen
  bool taken = false;             // the game or the window used the key: nothing else may act on it
};

// A key as the window reports it: the code a Windows window would give it (KeyCode), whether it
// is the keyboard's own repeat of a held key, and the modifiers held.
struct KeyPress {
  int keyCode = 0;     // 0 for a key the game never sees
  bool repeat = false;
  bool alt = false;
  int shift = 0;       // Windows' shift-state bits: 1 Shift, 2 Ctrl, 4 Alt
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
  // box takes Enter and Escape (and their repeats, until released); the menus, while they have
  // the keys, take the arrows, Enter, Space and Escape and leave the game none; F10 reaches the
  // bar, and Alt with a menu's first letter opens that menu; P is File > Pause; the game gets
  // the rest (not Alt, which is the window's).
  InputOutcome KeyDown(const KeyPress& key, const WindowState& window);
  // A key released: a key that closed a box may repeat no more, and Alt pressed and released
  // alone reaches the bar, or leaves it.
  InputOutcome KeyUp(int keyCode, const WindowState& window);
  // A pad's button pressed: its arrow or Enter, as a key press, or File > Pause; A and Start
  // close a box.
  InputOutcome PadButtonDown(PadButton button, const WindowState& window) const;
  // A finger on the game area has moved (dx, dy) since it touched down or since its last swipe:
  // at kSwipeDistance or more it is a swipe, the arrow key of its longer axis. Nothing before.
  static InputOutcome FingerMoved(double dx, double dy, const WindowState& window);
  // A finger lifted from the game area without a swipe: a tap is Enter (it starts a game from
  // the title), and resumes a paused game.
  static InputOutcome Tapped(const WindowState& window);
  // The mouse's button pressed on the game area: it resumes a paused game and does nothing else
  // (a click is no Enter: the title waits for its key).
  static InputOutcome Clicked(const WindowState& window);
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
  bool altAlone_ = false;  // Alt is down, and no other key came since
};
