// The input policy every platform shares: what a key, a pad or a menu item means with the window
// as it is. The platforms' own tests (desktop_input_test, the browser tests) drive it through
// their raw events.
#include <gtest/gtest.h>

#include <string>

#include "platform/input_policy.h"

namespace {

constexpr WindowState kPlaying{};
constexpr WindowState kBoxOpen{true, false};
constexpr WindowState kMenuOpen{false, true};
constexpr WindowState kPaused{false, false, true};

std::string Describe(const InputOutcome& outcome) {
  std::string text;
  if (outcome.message) {
    switch (outcome.message->kind) {
      case Message::Kind::KeyDown:
        text += "key " + std::to_string(outcome.message->keyCode);
        break;
      case Message::Kind::MenuCommand:
        text += "menu " + std::string(MenuItemName(outcome.message->item));
        break;
      case Message::Kind::Close:
        text += "close";
        break;
      case Message::Kind::LostFocus:
        text += "lost focus";
        break;
    }
  }
  if (outcome.closeBox) text += text.empty() ? "close box" : ", close box";
  if (outcome.closeMenus) text += text.empty() ? "close menus" : ", close menus";
  if (outcome.toggleFullScreen) text += text.empty() ? "full screen" : ", full screen";
  if (outcome.taken) text += text.empty() ? "taken" : ", taken";
  return text.empty() ? "nothing" : text;
}

TEST(InputPolicy, EachKeyGoesWhereTheWindowSays) {
  constexpr int kTab = 9;
  constexpr int kLetterQ = 81;
  struct Case {
    const char* what;
    KeyPress key;
    WindowState window;
    const char* outcome;
  };
  const Case cases[] = {
      {"an arrow in play", {KeyCode::Left}, kPlaying, "key 37, taken"},
      {"Enter on the title", {KeyCode::Enter}, kPlaying, "key 13, taken"},
      {"a held arrow repeats", {KeyCode::Up, true}, kPlaying, "key 38, taken"},
      {"Tab reaches the game but stays the browser's", {kTab}, kPlaying, "key 9"},
      {"a letter", {kLetterQ}, kPlaying, "key 81"},
      {"P pauses", {KeyCode::P}, kPlaying, "menu mnuPause, taken"},
      {"P resumes", {KeyCode::P}, kPaused, "menu mnuPause, taken"},
      {"P held down toggles once", {KeyCode::P, true}, kPlaying, "taken"},
      {"P under a box, as the menu item", {KeyCode::P}, kBoxOpen, "taken"},
      {"P under an open menu", {KeyCode::P}, kMenuOpen, "nothing"},
      {"a key the game never sees", {0}, kPlaying, "nothing"},
      {"F11", {KeyCode::F11}, kPlaying, "full screen, taken"},
      {"F11 held down toggles once", {KeyCode::F11, true}, kPlaying, "taken"},
      {"Alt+Enter", {KeyCode::Enter, false, true}, kPlaying, "full screen, taken"},
      {"F11 over a box", {KeyCode::F11}, kBoxOpen, "full screen, taken"},
      {"F11 over a menu", {KeyCode::F11}, kMenuOpen, "full screen, taken"},
      {"Enter closes a box", {KeyCode::Enter}, kBoxOpen, "close box, taken"},
      {"Escape closes a box", {KeyCode::Escape}, kBoxOpen, "close box, taken"},
      {"an arrow under a box still queues", {KeyCode::Right}, kBoxOpen, "key 39, taken"},
      {"an open menu keeps its arrows", {KeyCode::Down}, kMenuOpen, "nothing"},
      {"an open menu keeps Enter", {KeyCode::Enter}, kMenuOpen, "nothing"},
      {"Escape closes an open menu", {KeyCode::Escape}, kMenuOpen, "close menus, taken"},
  };
  for (const Case& c : cases) {
    InputPolicy policy;
    EXPECT_EQ(Describe(policy.KeyDown(c.key, c.window)), c.outcome) << c.what;
  }
}

TEST(InputPolicy, TheKeyThatClosesABoxRepeatsNoFurtherUntilReleased) {
  InputPolicy policy;
  EXPECT_EQ(Describe(policy.KeyDown({KeyCode::Enter}, kBoxOpen)), "close box, taken");
  // The box has closed; the player still holds Enter.
  EXPECT_EQ(Describe(policy.KeyDown({KeyCode::Enter, true}, kPlaying)), "nothing");
  EXPECT_EQ(Describe(policy.KeyDown({KeyCode::Left, true}, kPlaying)), "key 37, taken") << "another key repeats";
  policy.KeyUp(KeyCode::Left);
  EXPECT_EQ(Describe(policy.KeyDown({KeyCode::Enter, true}, kPlaying)), "nothing") << "only its own release counts";
  policy.KeyUp(KeyCode::Enter);
  EXPECT_EQ(Describe(policy.KeyDown({KeyCode::Enter}, kPlaying)), "key 13, taken");
  EXPECT_EQ(Describe(policy.KeyDown({KeyCode::Enter, true}, kPlaying)), "key 13, taken");
}

TEST(InputPolicy, PadButtonsAreTheirKeysAndAOrStartCloseABox) {
  struct Case {
    PadButton button;
    WindowState window;
    const char* outcome;
  };
  const Case cases[] = {
      {PadButton::DpadLeft, kPlaying, "key 37, taken"},  {PadButton::DpadRight, kPlaying, "key 39, taken"},
      {PadButton::DpadUp, kPlaying, "key 38, taken"},    {PadButton::DpadDown, kPlaying, "key 40, taken"},
      {PadButton::Start, kPlaying, "key 13, taken"},     {PadButton::A, kPlaying, "key 13, taken"},
      {PadButton::A, kBoxOpen, "close box, taken"},      {PadButton::Start, kBoxOpen, "close box, taken"},
      {PadButton::DpadUp, kBoxOpen, "key 38, taken"},    {PadButton::DpadUp, kMenuOpen, "taken"},
      {PadButton::Pause, kPlaying, "menu mnuPause, taken"}, {PadButton::Pause, kPaused, "menu mnuPause, taken"},
      {PadButton::Pause, kBoxOpen, "taken"},             {PadButton::Pause, kMenuOpen, "taken"},
  };
  const InputPolicy policy;
  for (const Case& c : cases)
    EXPECT_EQ(Describe(policy.PadButtonDown(c.button, c.window)), c.outcome)
        << static_cast<int>(c.button) << " box " << c.window.boxOpen << " menu " << c.window.menuOpen;
}

TEST(InputPolicy, TheStickPressesOncePastHalfWayAndRestsUnderAQuarter) {
  struct Step {
    double x;
    double y;
    const char* outcome;
  };
  const Step steps[] = {
      {0.49, 0.0, "nothing"},   // not yet half way
      {0.5, 0.0, "key 39"},     // right
      {0.9, 0.1, "nothing"},    // held there
      {0.3, 0.0, "nothing"},    // back under half way, not yet resting
      {0.6, 0.0, "nothing"},    // so pushing again is the same press
      {0.2, 0.1, "nothing"},    // resting under a quarter
      {0.6, 0.0, "key 39"},     // a new press
      {0.4, -0.7, "key 38"},    // the stronger push wins: up
      {-0.8, -0.8, "key 37"},   // a tie goes across
      {0.0, 0.0, "nothing"},
      {0.0, 0.55, "key 40"},
  };
  const InputPolicy policy;
  StickState stick;
  for (const Step& step : steps)
    EXPECT_EQ(Describe(policy.PadStickMoved(stick, step.x, step.y, kPlaying)), step.outcome)
        << "(" << step.x << ", " << step.y << ")";

  // A push while a menu is open is not for the game, and is spent.
  StickState underMenu;
  EXPECT_EQ(Describe(policy.PadStickMoved(underMenu, -1.0, 0.0, kMenuOpen)), "nothing");
  EXPECT_EQ(Describe(policy.PadStickMoved(underMenu, -1.0, 0.0, kPlaying)), "nothing");
}

TEST(InputPolicy, AFingerSwipesAtTwentyFourPixelsAndTapsOtherwise) {
  struct Case {
    double dx;
    double dy;
    WindowState window;
    const char* outcome;
  };
  const Case cases[] = {
      {23.9, 0, kPlaying, "nothing"},         {24, 0, kPlaying, "key 39, taken"},
      {-24, 10, kPlaying, "key 37, taken"},   {5, -30, kPlaying, "key 38, taken"},
      {-30, 30, kPlaying, "key 37, taken"},   {0, 40, kPlaying, "key 40, taken"},
      {-20, -20, kPlaying, "nothing"},        {0, 40, kMenuOpen, "taken"},
      {0, 40, kBoxOpen, "key 40, taken"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Describe(InputPolicy::FingerMoved(c.dx, c.dy, c.window)), c.outcome) << "(" << c.dx << ", " << c.dy << ")";

  EXPECT_EQ(Describe(InputPolicy::Tapped(kPlaying)), "key 13, taken") << "Enter starts a game from the title";
  EXPECT_EQ(Describe(InputPolicy::Tapped(kPaused)), "menu mnuPause, taken") << "a tap resumes a paused game";
  EXPECT_EQ(Describe(InputPolicy::Tapped(kBoxOpen)), "close box, taken");
  EXPECT_EQ(Describe(InputPolicy::Tapped(kMenuOpen)), "taken");

  EXPECT_EQ(Describe(InputPolicy::Clicked(kPaused)), "menu mnuPause, taken") << "a click resumes a paused game";
  EXPECT_EQ(Describe(InputPolicy::Clicked(kPlaying)), "nothing") << "a click is no Enter, nor a pause";
  EXPECT_EQ(Describe(InputPolicy::Clicked({true, false, true})), "taken") << "a box over the paused game";
  EXPECT_EQ(Describe(InputPolicy::Clicked({false, true, true})), "taken") << "the click only closes the menu";
}

TEST(InputPolicy, MenuItemsAskTheGameUnlessABoxIsOpen) {
  EXPECT_EQ(Describe(InputPolicy::MenuChosen(MenuItem::mnuPause, kPlaying)), "menu mnuPause, taken");
  EXPECT_EQ(Describe(InputPolicy::MenuChosen(MenuItem::mnuHard, kMenuOpen)), "menu mnuHard, taken");
  EXPECT_EQ(Describe(InputPolicy::MenuChosen(MenuItem::mnuQuit, kBoxOpen)), "taken");
  EXPECT_EQ(Describe(InputPolicy::LookedAway()), "lost focus");
  EXPECT_EQ(Describe(InputPolicy::CloseRequested()), "close");
}

}  // namespace
