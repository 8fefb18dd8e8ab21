// The browser platform's input, as sdl_input.cpp is the desktop's: the page's raw events (keys,
// game controllers, fingers and the mouse on the game, the touch pad, menu items, looking away)
// arrive at the exported functions at the end of this file, go through the shared input policy
// and are only queued; the game takes them from NextMessage once per frame. The page's side is
// site/input.js and site/menu_bar.js; the canvas, sound and waits are web_platform.cpp's.
#include <emscripten.h>

#include <iterator>
#include <string>

#include "web_platform.h"

namespace {

// The page's side of each call: GobblerPage in site/page.js.
EM_JS(void, page_build_touch_pad, (const char* table), { GobblerPage.buildTouchPad(UTF8ToString(table)); });
EM_JS(void, page_close_box, (), { GobblerPage.closeBox(); });
// Escape in the menus: the page closes one level at a time, as a menubar does.
EM_JS(void, page_close_menus, (), { GobblerPage.escapeMenus(); });
EM_JS(void, page_toggle_full_screen, (), { GobblerPage.toggleFullScreen(); });
EM_JS(int, page_menu_open, (), { return GobblerPage.menuOpen() ? 1 : 0; });
EM_ASYNC_JS(void, page_wait_for_menus_closed, (), { await GobblerPage.menusClosed(); });

// A game controller's buttons by their index in the browser's standard mapping.
struct PadButtonIndex {
  int index;
  PadButton button;
};
constexpr PadButtonIndex kStandardPadButtons[] = {
    {14, PadButton::DpadLeft}, {15, PadButton::DpadRight}, {12, PadButton::DpadUp},
    {13, PadButton::DpadDown}, {9, PadButton::Start},      {0, PadButton::A},
    {8, PadButton::Pause},
};

// The direction pad a touch screen shows, in the page's reading order: each button's place in
// the pad's grid, its caption and its name for a screen reader.
struct TouchPadButton {
  PadButton button;
  const char* place;  // the grid area of page.css
  const char* caption;
  const char* name;
};
constexpr TouchPadButton kTouchPad[] = {
    {PadButton::DpadUp, "up", "\u25B2", "Up"},        {PadButton::DpadLeft, "left", "\u25C0", "Left"},
    {PadButton::Pause, "pause", "\u275A\u275A", "Pause"}, {PadButton::DpadRight, "right", "\u25B6", "Right"},
    {PadButton::DpadDown, "down", "\u25BC", "Down"},
};

// The touch pad as the page reads it: one button a line, "place|caption|name".
std::string TouchPadText() {
  std::string text;
  for (const TouchPadButton& button : kTouchPad)
    text += std::string(button.place) + "|" + button.caption + "|" + button.name + "\n";
  return text;
}

}  // namespace

void WebPlatform::BuildTouchPad() { page_build_touch_pad(TouchPadText().c_str()); }

WindowState WebPlatform::WhatIsOpen() const {
  return {boxOpen_, page_menu_open() != 0, ShowsPaused(), watching_};
}

void WebPlatform::Carry(const InputOutcome& outcome) {
  Queue(outcome);
  if (outcome.watch) UseWatchControl(*outcome.watch);
  if (outcome.closeBox) page_close_box();
  if (outcome.closeMenus) page_close_menus();
  if (outcome.toggleFullScreen) page_toggle_full_screen();
}

bool WebPlatform::KeyDown(const KeyPress& key) {
  const InputOutcome outcome = input_.KeyDown(key, WhatIsOpen());
  Carry(outcome);
  return outcome.taken;
}

void WebPlatform::KeyUp(int keyCode) { Carry(input_.KeyUp(keyCode, WhatIsOpen())); }

void WebPlatform::PadButtonDown(int button) {
  for (const PadButtonIndex& mapping : kStandardPadButtons)
    if (mapping.index == button) Carry(input_.PadButtonDown(mapping.button, WhatIsOpen()));
}

void WebPlatform::PadStickMoved(int pad, double x, double y) {
  Carry(input_.PadStickMoved(sticks_[pad], x, y, WhatIsOpen()));
}

bool WebPlatform::FingerMoved(double dx, double dy) {
  const InputOutcome outcome = InputPolicy::FingerMoved(dx, dy, WhatIsOpen());
  Carry(outcome);
  return outcome.taken;
}

void WebPlatform::Tapped() { Carry(InputPolicy::Tapped(WhatIsOpen())); }

void WebPlatform::Clicked() { Carry(InputPolicy::Clicked(WhatIsOpen())); }

void WebPlatform::TouchPadButtonDown(int button) {
  if (button >= 0 && button < static_cast<int>(std::size(kTouchPad)))
    Carry(input_.PadButtonDown(kTouchPad[button].button, WhatIsOpen()));
}

void WebPlatform::EndRun(int exitCode) {
  if (active_ == nullptr) return;
  active_->endAsked_ = exitCode;
  if (active_->boxOpen_) page_close_box();
}

void WebPlatform::MenuChosen(MenuItem item) { Carry(InputPolicy::MenuChosen(item, WhatIsOpen())); }

void WebPlatform::LookedAway() { Carry(InputPolicy::LookedAway(WhatIsOpen())); }

void WebPlatform::Play(const Message& message) {
  switch (message.kind) {
    case Message::Kind::KeyDown:
      KeyDown({message.keyCode, false, false});
      KeyUp(message.keyCode);
      break;
    case Message::Kind::MenuCommand:
      MenuChosen(message.item);
      break;
    case Message::Kind::LostFocus:
      LookedAway();
      break;
    case Message::Kind::Close:
      Carry(InputPolicy::CloseRequested(WhatIsOpen()));
      break;
  }
}

std::optional<Message> WebPlatform::NextMessage() {
  while (page_menu_open() != 0) {
    Paint();
    page_wait_for_menus_closed();
  }
  if (endAsked_) End(*endAsked_);
  return Platform::NextMessage();
}

std::optional<WatchCommand> WebPlatform::NextWatchCommand() {
  if (watchCommands_.empty()) return std::nullopt;
  const WatchCommand command = watchCommands_.front();
  watchCommands_.pop_front();
  return command;
}

// --- What the page calls: each raw input, handed to the platform of the game that runs ---

extern "C" {

EMSCRIPTEN_KEEPALIVE int gobbler_key_down(int keyCode, int repeat, int alt, int shift) {
  WebPlatform* platform = WebPlatform::Active();
  return platform != nullptr && platform->KeyDown({keyCode, repeat != 0, alt != 0, shift}) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void gobbler_key_up(int keyCode) {
  if (WebPlatform* platform = WebPlatform::Active()) platform->KeyUp(keyCode);
}

EMSCRIPTEN_KEEPALIVE void gobbler_pad_button(int button) {
  if (WebPlatform* platform = WebPlatform::Active()) platform->PadButtonDown(button);
}

EMSCRIPTEN_KEEPALIVE void gobbler_pad_stick(int pad, double x, double y) {
  if (WebPlatform* platform = WebPlatform::Active()) platform->PadStickMoved(pad, x, y);
}

EMSCRIPTEN_KEEPALIVE int gobbler_finger_moved(double dx, double dy) {
  WebPlatform* platform = WebPlatform::Active();
  return platform != nullptr && platform->FingerMoved(dx, dy) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void gobbler_tapped() {
  if (WebPlatform* platform = WebPlatform::Active()) platform->Tapped();
}

EMSCRIPTEN_KEEPALIVE void gobbler_clicked() {
  if (WebPlatform* platform = WebPlatform::Active()) platform->Clicked();
}

EMSCRIPTEN_KEEPALIVE void gobbler_touch_pad_button(int button) {
  if (WebPlatform* platform = WebPlatform::Active()) platform->TouchPadButtonDown(button);
}

EMSCRIPTEN_KEEPALIVE void gobbler_menu_chosen(int item) {
  WebPlatform* platform = WebPlatform::Active();
  if (platform != nullptr && item >= 0 && item < kMenuItemCount) platform->MenuChosen(static_cast<MenuItem>(item));
}

EMSCRIPTEN_KEEPALIVE void gobbler_looked_away() {
  if (WebPlatform* platform = WebPlatform::Active()) platform->LookedAway();
}

}  // extern "C"
