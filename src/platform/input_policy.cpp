#include "platform/input_policy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

namespace {

constexpr double kStickPressed = 0.5;
constexpr double kStickReleased = 0.25;

// The keys a player of the game presses; nothing else (a page scrolling, say) may act on them.
constexpr std::array kPlayingKeys = {KeyCode::Enter, KeyCode::Space, KeyCode::Left,
                                     KeyCode::Up,    KeyCode::Right, KeyCode::Down};

struct PadButtonKey {
  PadButton button;
  int keyCode;
};
constexpr std::array kPadButtonKeys = {
    PadButtonKey{PadButton::DpadLeft, KeyCode::Left}, PadButtonKey{PadButton::DpadRight, KeyCode::Right},
    PadButtonKey{PadButton::DpadUp, KeyCode::Up},     PadButtonKey{PadButton::DpadDown, KeyCode::Down},
    PadButtonKey{PadButton::Start, KeyCode::Enter},   PadButtonKey{PadButton::A, KeyCode::Enter},
};

// The keys of a replay's controls; a browser may report + and - as 61 and 173.
struct WatchKey {
  int keyCode;
  WatchCommand command;
};
constexpr std::array kWatchKeys = {
    WatchKey{KeyCode::Space, WatchCommand::PlayOrPause},
    WatchKey{KeyCode::Right, WatchCommand::StepFrame},
    WatchKey{KeyCode::Plus, WatchCommand::Faster},
    WatchKey{KeyCode::KeypadPlus, WatchCommand::Faster},
    WatchKey{61, WatchCommand::Faster},
    WatchKey{KeyCode::Minus, WatchCommand::Slower},
    WatchKey{KeyCode::KeypadMinus, WatchCommand::Slower},
    WatchKey{173, WatchCommand::Slower},
    WatchKey{KeyCode::Home, WatchCommand::Restart},
    WatchKey{KeyCode::Escape, WatchCommand::End},
};

InputOutcome WatchOutcome(std::optional<WatchCommand> command) {
  InputOutcome outcome;
  outcome.watch = command;
  outcome.taken = command.has_value();
  return outcome;
}

// A press of `keyCode` from a pad or a finger, as the game or the box gets it.
InputOutcome Press(int keyCode, const WindowState& window) {
  InputOutcome outcome;
  outcome.taken = true;
  if (window.boxOpen && keyCode == KeyCode::Enter)
    outcome.closeBox = true;  // like Enter, the button closes the box and goes no further
  else if (!window.menuOpen)
    outcome.message = Message::Key(keyCode);
  return outcome;
}

// File > Pause from a key, a pad's button or a tap: the game's own command, so that its check
// mark stays true; not while a box waits or a menu has the keys.
InputOutcome PauseCommand(const WindowState& window) {
  InputOutcome outcome;
  outcome.taken = true;
  if (!window.boxOpen && !window.menuOpen) outcome.message = Message::Menu(MenuItem::mnuPause);
  return outcome;
}

// The menu of the bar that Alt and this key open: the one whose caption starts with its letter.
std::optional<int> MenuOfAccessKey(int keyCode) {
  int menu = 0;
  for (const MenuEntry& entry : kMenuBar) {
    if (entry.kind != MenuEntry::Kind::Menu) continue;
    if (!entry.caption.empty() && std::toupper(static_cast<unsigned char>(entry.caption[0])) == keyCode) return menu;
    ++menu;
  }
  return std::nullopt;
}

InputOutcome MenuKeyOutcome(MenuKey menuKey, int menu = 0) {
  InputOutcome outcome;
  outcome.menuKey = menuKey;
  outcome.menu = menu;
  outcome.taken = true;
  return outcome;
}

// A key while the menus have the keys: theirs, or nobody's.
InputOutcome MenuKeyDown(const KeyPress& key) {
  if (key.keyCode == KeyCode::Escape) {
    InputOutcome outcome;
    outcome.closeMenus = true;
    outcome.taken = true;
    return outcome;
  }
  if (key.alt) {
    if (const std::optional<int> menu = MenuOfAccessKey(key.keyCode)) return MenuKeyOutcome(MenuKey::OpenMenu, *menu);
    return {};
  }
  switch (key.keyCode) {
    case KeyCode::Up:
      return MenuKeyOutcome(MenuKey::Up);
    case KeyCode::Down:
      return MenuKeyOutcome(MenuKey::Down);
    case KeyCode::Left:
      return MenuKeyOutcome(MenuKey::Left);
    case KeyCode::Right:
      return MenuKeyOutcome(MenuKey::Right);
    case KeyCode::Enter:
    case KeyCode::Space:
      return MenuKeyOutcome(key.repeat ? MenuKey::None : MenuKey::Choose);
    case KeyCode::F10:
      return MenuKeyOutcome(key.repeat ? MenuKey::None : MenuKey::LeaveBar);
    default:
      return {};
  }
}

}  // namespace

InputOutcome InputPolicy::KeyDown(const KeyPress& key, const WindowState& window) {
  InputOutcome outcome;
  altAlone_ = key.keyCode == KeyCode::Alt && (!key.repeat || altAlone_);
  if (key.keyCode == KeyCode::F11 || (key.keyCode == KeyCode::Enter && key.alt)) {
    outcome.toggleFullScreen = !key.repeat;
    outcome.taken = true;
    return outcome;
  }
  if (window.watching && !window.boxOpen) {
    const auto found = std::find_if(kWatchKeys.begin(), kWatchKeys.end(),
                                    [&](const WatchKey& watchKey) { return watchKey.keyCode == key.keyCode; });
    // Holding Right steps on; the others act once a press.
    const bool acts = found != kWatchKeys.end() && (!key.repeat || found->command == WatchCommand::StepFrame);
    return WatchOutcome(acts ? std::optional(found->command) : std::nullopt);
  }
  if (window.boxOpen) {
    if (key.keyCode == KeyCode::Enter || key.keyCode == KeyCode::Escape) {
      // The box takes its closing key: the game never sees it, nor its repeats.
      outcome.closeBox = true;
      outcome.taken = true;
      swallowedKey_ = key.keyCode;
      return outcome;
    }
  } else if (window.menuOpen) {
    return MenuKeyDown(key);
  } else if (key.keyCode == KeyCode::F10 && key.shift == 0) {
    return MenuKeyOutcome(key.repeat ? MenuKey::None : MenuKey::ReachBar);
  } else if (key.alt) {
    if (const std::optional<int> menu = MenuOfAccessKey(key.keyCode)) return MenuKeyOutcome(MenuKey::OpenMenu, *menu);
  }
  if (key.keyCode == 0 || key.keyCode == KeyCode::Alt || (key.repeat && key.keyCode == swallowedKey_)) return outcome;
  if (key.keyCode == KeyCode::P) {
    if (!key.repeat) return PauseCommand(window);
    outcome.taken = true;
    return outcome;
  }
  outcome.message = Message::Key(key.keyCode);
  outcome.taken = std::find(kPlayingKeys.begin(), kPlayingKeys.end(), key.keyCode) != kPlayingKeys.end();
  return outcome;
}

InputOutcome InputPolicy::KeyUp(int keyCode, const WindowState& window) {
  if (keyCode == swallowedKey_) swallowedKey_ = 0;
  if (keyCode != KeyCode::Alt || !std::exchange(altAlone_, false) || window.boxOpen || window.watching) return {};
  return MenuKeyOutcome(window.menuOpen ? MenuKey::LeaveBar : MenuKey::ReachBar);
}

InputOutcome InputPolicy::PadButtonDown(PadButton button, const WindowState& window) const {
  if (window.watching)
    return WatchOutcome(button == PadButton::Pause || button == PadButton::Start
                            ? std::optional(WatchCommand::PlayOrPause)
                        : button == PadButton::DpadRight ? std::optional(WatchCommand::StepFrame)
                                                         : std::nullopt);
  if (button == PadButton::Pause) return PauseCommand(window);
  for (const PadButtonKey& mapping : kPadButtonKeys)
    if (mapping.button == button) return Press(mapping.keyCode, window);
  return {};
}

InputOutcome InputPolicy::FingerMoved(double dx, double dy, const WindowState& window) {
  if (std::max(std::abs(dx), std::abs(dy)) < kSwipeDistance || window.watching) return {};
  // The longer axis gives the way; y grows downwards, as the maze's does.
  const int key =
      std::abs(dx) >= std::abs(dy) ? (dx < 0 ? KeyCode::Left : KeyCode::Right) : (dy < 0 ? KeyCode::Up : KeyCode::Down);
  return Press(key, window);
}

InputOutcome InputPolicy::Tapped(const WindowState& window) {
  if (window.watching) return WatchOutcome(WatchCommand::PlayOrPause);
  if (window.paused) return PauseCommand(window);
  return Press(KeyCode::Enter, window);
}

InputOutcome InputPolicy::Clicked(const WindowState& window) {
  if (window.watching) return WatchOutcome(WatchCommand::PlayOrPause);
  if (window.paused) return PauseCommand(window);
  return {};
}

InputOutcome InputPolicy::PadStickMoved(StickState& stick, double x, double y, const WindowState& window) const {
  const double across = std::abs(x);
  const double along = std::abs(y);
  int key = stick.key;
  if (std::max(across, along) < kStickReleased) {
    key = 0;
  } else if (std::max(across, along) >= kStickPressed) {
    // The stronger push wins; y grows downwards, as the maze's does.
    key = across >= along ? (x < 0 ? KeyCode::Left : KeyCode::Right) : (y < 0 ? KeyCode::Up : KeyCode::Down);
  }
  if (key == stick.key) return {};
  stick.key = key;
  if (key == 0 || window.watching) return {};
  InputOutcome outcome;
  if (!window.menuOpen) outcome.message = Message::Key(key);
  return outcome;
}

InputOutcome InputPolicy::MenuChosen(MenuItem item, const WindowState& window) {
  InputOutcome outcome;
  outcome.taken = true;
  // Choosing only asks the game; the game sets the check marks it wants.
  if (!window.boxOpen && !window.watching) outcome.message = Message::Menu(item);
  return outcome;
}

InputOutcome InputPolicy::CommandChosen(WindowCommand command, const WindowState& window) {
  InputOutcome outcome;
  outcome.taken = true;
  if (!window.boxOpen && !window.watching) outcome.command = command;
  return outcome;
}

InputOutcome InputPolicy::LookedAway(const WindowState& window) {
  // A replay looks on regardless: the game's own looks away are in it.
  if (window.watching) return {};
  return {.message = Message::FocusLost()};
}

InputOutcome InputPolicy::CloseRequested(const WindowState& window) {
  if (window.watching) return WatchOutcome(WatchCommand::End);
  return {.message = Message::CloseRequest()};
}
