// The window's menu bar: every item in its order, with the captions the player sees.
#pragma once

#include <array>
#include <optional>
#include <string_view>

enum class MenuItem {
  mnuEasy,
  mnuNormal,
  mnuHard,
  mnuPause,
  mnuQuit,
  mnuTimesHalf,
  mnuTimesOne,
  mnuTimesTwo,
  mnuThreeTimesOne,
  mnuSoundOn,
  mnuSoundOff,
};

// The window's own commands, which the game never sees.
enum class WindowCommand {
  SaveReplay,  // the desktop keeps the session so far as a replay file
};

// One line of the menu bar. Menus and submenus open and close; items carry the game's commands
// and check marks; a command is the window's own; a separator is a line between items.
struct MenuEntry {
  enum class Kind { Menu, Submenu, Item, Command, Separator, End };
  Kind kind;
  std::string_view name;
  std::string_view caption;
  std::optional<MenuItem> item;            // set for items
  std::optional<WindowCommand> command{};  // set for commands
};

// The bar in order; each Menu and Submenu is closed by an End line. No item has a shortcut key.
inline constexpr std::array kMenuBar = {
    MenuEntry{MenuEntry::Kind::Menu, "File", "File", {}},
    MenuEntry{MenuEntry::Kind::Submenu, "mnuNew", "New Game", {}},
    MenuEntry{MenuEntry::Kind::Item, "mnuEasy", "Easy", MenuItem::mnuEasy},
    MenuEntry{MenuEntry::Kind::Item, "mnuNormal", "Normal", MenuItem::mnuNormal},
    MenuEntry{MenuEntry::Kind::Item, "mnuHard", "Hard", MenuItem::mnuHard},
    MenuEntry{MenuEntry::Kind::End, "", "", {}},
    MenuEntry{MenuEntry::Kind::Item, "mnuPause", "Pause", MenuItem::mnuPause},
    MenuEntry{MenuEntry::Kind::Command, "mnuSaveReplay", "Save Replay", {}, WindowCommand::SaveReplay},
    MenuEntry{MenuEntry::Kind::Separator, "sp1", "-", {}},
    MenuEntry{MenuEntry::Kind::Item, "mnuQuit", "Quit", MenuItem::mnuQuit},
    MenuEntry{MenuEntry::Kind::End, "", "", {}},
    MenuEntry{MenuEntry::Kind::Menu, "Settings", "Settings", {}},
    MenuEntry{MenuEntry::Kind::Submenu, "ScreenSz", "Screen Size", {}},
    MenuEntry{MenuEntry::Kind::Item, "mnuTimesHalf", "1:2", MenuItem::mnuTimesHalf},
    MenuEntry{MenuEntry::Kind::Item, "mnuTimesOne", "1:1", MenuItem::mnuTimesOne},
    MenuEntry{MenuEntry::Kind::Item, "mnuTimesTwo", "2:1", MenuItem::mnuTimesTwo},
    MenuEntry{MenuEntry::Kind::Item, "mnuThreeTimesOne", "3:1", MenuItem::mnuThreeTimesOne},
    MenuEntry{MenuEntry::Kind::End, "", "", {}},
    MenuEntry{MenuEntry::Kind::Submenu, "SNDs", "Sounds", {}},
    MenuEntry{MenuEntry::Kind::Item, "mnuSoundOn", "On", MenuItem::mnuSoundOn},
    MenuEntry{MenuEntry::Kind::Item, "mnuSoundOff", "Off", MenuItem::mnuSoundOff},
    MenuEntry{MenuEntry::Kind::End, "", "", {}},
    MenuEntry{MenuEntry::Kind::End, "", "", {}},
};

// How many items the bar holds. Check marks are kept in arrays of this size, by item number.
constexpr int CountMenuItems() {
  int count = 0;
  for (const MenuEntry& entry : kMenuBar) count += entry.item.has_value() ? 1 : 0;
  return count;
}
inline constexpr int kMenuItemCount = CountMenuItems();

// True when the bar's items are numbered 0 to kMenuItemCount - 1, each number once.
constexpr bool ItemsNumberedFromZero() {
  for (int number = 0; number < kMenuItemCount; ++number) {
    int found = 0;
    for (const MenuEntry& entry : kMenuBar) found += entry.item && static_cast<int>(*entry.item) == number ? 1 : 0;
    if (found != 1) return false;
  }
  return true;
}
static_assert(ItemsNumberedFromZero(), "each MenuItem must stand in kMenuBar once, numbered 0 to kMenuItemCount - 1");

// The check marks as the window is laid out, before start-up changes them: Pause and Sounds > On.
constexpr std::array<bool, kMenuItemCount> InitialCheckMarks() {
  std::array<bool, kMenuItemCount> checked{};
  checked[static_cast<int>(MenuItem::mnuPause)] = true;
  checked[static_cast<int>(MenuItem::mnuSoundOn)] = true;
  return checked;
}

// The item of that name ("mnuEasy", ...), if there is one.
constexpr std::optional<MenuItem> FindMenuItem(std::string_view name) {
  for (const MenuEntry& entry : kMenuBar)
    if (entry.item && entry.name == name) return entry.item;
  return std::nullopt;
}

constexpr std::string_view MenuItemName(MenuItem item) {
  for (const MenuEntry& entry : kMenuBar)
    if (entry.item == item) return entry.name;
  return {};
}

// What the player reads on the item ("1:2", ...).
constexpr std::string_view MenuItemCaption(MenuItem item) {
  for (const MenuEntry& entry : kMenuBar)
    if (entry.item == item) return entry.caption;
  return {};
}
