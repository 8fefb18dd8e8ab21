// The window messages a platform queues for the game, and the key codes they carry.
#pragma once

#include "platform/menu.h"

// Key codes as a Windows window reports them (virtual keys): the game reads the arrows and
// Enter; the window's own keys are the platform's.
namespace KeyCode {
inline constexpr int Enter = 13;
inline constexpr int Alt = 18;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Home = 36;
inline constexpr int P = 80;
inline constexpr int KeypadPlus = 107;
inline constexpr int KeypadMinus = 109;
inline constexpr int Plus = 187;   // the = and + key
inline constexpr int Minus = 189;  // the - and _ key
inline constexpr int F10 = 121;
inline constexpr int F11 = 122;
}  // namespace KeyCode

// One queued window message: a key pressed on the game area (a game controller's buttons and
// stick arrive as their keys), a menu command, the close request, or the player looking away
// (the window lost the keyboard focus or was minimised).
struct Message {
  enum class Kind { KeyDown, MenuCommand, Close, LostFocus };
  Kind kind = Kind::KeyDown;
  int keyCode = 0;                    // KeyDown: the key's code (KeyCode)
  MenuItem item = MenuItem::mnuEasy;  // MenuCommand: the item chosen

  static Message Key(int code) { return {Kind::KeyDown, code, MenuItem::mnuEasy}; }
  static Message Menu(MenuItem item) { return {Kind::MenuCommand, 0, item}; }
  static Message CloseRequest() { return {Kind::Close, 0, MenuItem::mnuEasy}; }
  static Message FocusLost() { return {Kind::LostFocus, 0, MenuItem::mnuEasy}; }
};
