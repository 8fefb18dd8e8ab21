// The input policy every platform shares: what a key, a pad or a menu item means with the window
// as it is. The platforms' own tests (desktop_input_test, the browser tests) drive it through
// their raw events.
#include "platform/input_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A WindowState is set, in order, by whether a box is open, whether a menu is open and whether the
// game is paused; kPlaying leaves all three false.
constexpr WindowState kPlaying{};
constexpr WindowState kBoxOpen{true, false};
constexpr WindowState kMenuOpen{false, true};
constexpr WindowState kPaused{false, false, true};

// Flattens an outcome into one string: the message first, then closeBox, closeMenus, the menu key,
// full screen and taken, joined by ", ". An expected string therefore also checks that no other
// part was set, and an outcome with nothing set reads "nothing".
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
  if (outcome.menuKey != MenuKey::None) {
    // The table is indexed by the MenuKey value, so its order must follow the enum, with None at 0
    // left empty. "open menu " ends in a space because the menu number is appended after it.
    constexpr const char* kNames[] = {"",     "reach bar", "leave bar", "open menu ", "up",
                                      "down", "left",      "right",     "choose"};
    text += (text.empty() ? "" : ", ") + std::string(kNames[static_cast<int>(outcome.menuKey)]);
    // Only OpenMenu carries a menu index, so Alt+F reads "open menu 0" and Alt+S reads "open menu
    // 1".
    if (outcome.menuKey == MenuKey::OpenMenu) text += std::to_string(outcome.menu);
  }
  if (outcome.toggleFullScreen) text += text.empty() ? "full screen" : ", full screen";
  if (outcome.taken) text += text.empty() ? "taken" : ", taken";
  return text.empty() ? "nothing" : text;
}

TEST(InputPolicy, EachKeyGoesWhereTheWindowSays) {
  constexpr int kTab = 9;
  constexpr int kLetterF = 70;
  constexpr int kLetterQ = 81;
  constexpr int kLetterS = 83;
  struct Case {
    const char* what;
    // A KeyPress is built from the key code and then, as the case names show, whether it is a
    // repeat and whether Alt is down, followed by a further field the cases fill in as given.
    KeyPress key;
    WindowState window;
    const char* outcome;
  };
  // An outcome without "taken" leaves the key to the window as well, as with Tab and plain
  // letters. A repeat of P, F11, F10 or a menu's Enter yields only "taken", so holding such a key
  // acts once. A box swallows P and F10 but still lets arrows queue for the game.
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
      {"an open menu takes its arrows", {KeyCode::Down}, kMenuOpen, "down, taken"},
      {"and their repeats", {KeyCode::Left, true}, kMenuOpen, "left, taken"},
      {"Enter chooses in a menu", {KeyCode::Enter}, kMenuOpen, "choose, taken"},
      {"so does Space", {KeyCode::Space}, kMenuOpen, "choose, taken"},
      {"a held Enter chooses once", {KeyCode::Enter, true}, kMenuOpen, "taken"},
      {"Escape closes an open menu", {KeyCode::Escape}, kMenuOpen, "close menus, taken"},
      {"a letter in a menu", {kLetterQ}, kMenuOpen, "nothing"},
      {"F10 reaches the bar", {KeyCode::F10}, kPlaying, "reach bar, taken"},
      {"F10 held down reaches it once", {KeyCode::F10, true}, kPlaying, "taken"},
      {"Shift+F10 is no way to the bar", {KeyCode::F10, false, false, 1}, kPlaying, "key 121"},
      {"F10 in the menus leaves them", {KeyCode::F10}, kMenuOpen, "leave bar, taken"},
      {"F10 under a box", {KeyCode::F10}, kBoxOpen, "key 121"},
      {"Alt+F opens File", {kLetterF, false, true, 4}, kPlaying, "open menu 0, taken"},
      {"Alt+S opens Settings", {kLetterS, false, true, 4}, kPlaying, "open menu 1, taken"},
      {"Alt+S from another menu", {kLetterS, false, true, 4}, kMenuOpen, "open menu 1, taken"},
      {"Alt+Q opens nothing", {kLetterQ, false, true, 4}, kPlaying, "key 81"},
      {"Alt+F under a box", {kLetterF, false, true, 4}, kBoxOpen, "key 70"},
      {"Alt itself is the window's", {KeyCode::Alt, false, true, 4}, kPlaying, "nothing"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh policy, because the policy remembers keys between calls, as the
    // release tests below rely on.
    InputPolicy policy;
    EXPECT_EQ(Describe(policy.KeyDown(c.key, c.window)), c.outcome) << c.what;
  }
}

TEST(InputPolicy, TheKeyThatClosesABoxRepeatsNoFurtherUntilReleased) {
  InputPolicy policy;
  EXPECT_EQ(Describe(policy.KeyDown({KeyCode::Enter}, kBoxOpen)), "close box, taken");
  // The box has closed; the player still holds Enter.
  EXPECT_EQ(Describe(policy.KeyDown({KeyCode::Enter, true}, kPlaying)), "nothing");
  // Only the key that closed the box is held back; repeats of every other key still reach the
  // game.
  EXPECT_EQ(Describe(policy.KeyDown({KeyCode::Left, true}, kPlaying)), "key 37, taken") << "another key repeats";
  policy.KeyUp(KeyCode::Left, kPlaying);
  EXPECT_EQ(Describe(policy.KeyDown({KeyCode::Enter, true}, kPlaying)), "nothing") << "only its own release counts";
  policy.KeyUp(KeyCode::Enter, kPlaying);
  // Once Enter has been released it is an ordinary key again, and its repeats reach the game as
  // they do in play.
  EXPECT_EQ(Describe(policy.KeyDown({KeyCode::Enter}, kPlaying)), "key 13, taken");
  EXPECT_EQ(Describe(policy.KeyDown({KeyCode::Enter, true}, kPlaying)), "key 13, taken");
}

// A release of Alt acts only if nothing else happened while Alt was down: any key pressed in
// between, even Enter for full screen, cancels it. An open box cancels it too.
TEST(InputPolicy, AltPressedAndReleasedAloneReachesTheBarOrLeavesIt) {
  constexpr KeyPress kAlt{KeyCode::Alt, false, true, 4};
  struct Case {
    const char* what;
    std::vector<KeyPress> between;  // pressed while Alt is down
    WindowState window;
    const char* outcome;  // of Alt's release
  };
  const Case cases[] = {
      {"alone", {}, kPlaying, "reach bar, taken"},
      {"alone, the bar has the keys", {}, kMenuOpen, "leave bar, taken"},
      {"held down, repeating", {{KeyCode::Alt, true, true, 4}}, kPlaying, "reach bar, taken"},
      {"with a letter", {{70, false, true, 4}}, kPlaying, "nothing"},
      {"with Enter, for full screen", {{KeyCode::Enter, false, true, 4}}, kPlaying, "nothing"},
      {"alone, a box open", {}, kBoxOpen, "nothing"},
  };
  for (const Case& c : cases) {
    InputPolicy policy;
    policy.KeyDown(kAlt, c.window);
    // The keys in between go through the same policy, so the policy can note that Alt was not
    // pressed alone.
    for (const KeyPress& key : c.between) policy.KeyDown(key, c.window);
    EXPECT_EQ(Describe(policy.KeyUp(KeyCode::Alt, c.window)), c.outcome) << c.what;
    // The first release has already used up the pending Alt press, so a second release finds
    // nothing to act on.
    EXPECT_EQ(Describe(policy.KeyUp(KeyCode::Alt, c.window)), "nothing") << c.what << ": released twice";
  }
}

// The d-pad gives the arrow keys and A and Start give Enter, as the expected key numbers show.
// When a box is open, A and Start close it instead. Under an open menu the pad is only taken, and
// Pause toggles the pause only when neither a box nor a menu is open.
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
  // The calls go through a const policy, so pad buttons keep no state inside the policy.
  const InputPolicy policy;
  for (const Case& c : cases)
    EXPECT_EQ(Describe(policy.PadButtonDown(c.button, c.window)), c.outcome)
        << static_cast<int>(c.button) << " box " << c.window.boxOpen << " menu " << c.window.menuOpen;
}

// The stick's state lives in StickState, which the caller owns. A push past half way fires once
// and fires again only after the stick has come back under a quarter. The stronger axis picks the
// direction, a tie goes across, and stick outcomes are never "taken".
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
  // Under a menu the push yields nothing but still marks the stick as pressed, so the same push
  // once the menu has closed is not a new press.
  EXPECT_EQ(Describe(policy.PadStickMoved(underMenu, -1.0, 0.0, kMenuOpen)), "nothing");
  EXPECT_EQ(Describe(policy.PadStickMoved(underMenu, -1.0, 0.0, kPlaying)), "nothing");
}

// A finger move is a swipe once its stronger axis reaches 24 pixels. (-30, 30) shows that a tie
// goes across, and (-20, -20) stays short. Under a menu a swipe is only taken; under a box the
// arrow still queues.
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

  // A tap acts as Enter in play, resumes a paused game, closes a box, and under a menu is only
  // taken.
  EXPECT_EQ(Describe(InputPolicy::Tapped(kPlaying)), "key 13, taken") << "Enter starts a game from the title";
  EXPECT_EQ(Describe(InputPolicy::Tapped(kPaused)), "menu mnuPause, taken") << "a tap resumes a paused game";
  EXPECT_EQ(Describe(InputPolicy::Tapped(kBoxOpen)), "close box, taken");
  EXPECT_EQ(Describe(InputPolicy::Tapped(kMenuOpen)), "taken");

  // A click acts only to resume a paused game; in play it is left to the window. With a box or a
  // menu over the paused game, the click is taken without resuming.
  EXPECT_EQ(Describe(InputPolicy::Clicked(kPaused)), "menu mnuPause, taken") << "a click resumes a paused game";
  EXPECT_EQ(Describe(InputPolicy::Clicked(kPlaying)), "nothing") << "a click is no Enter, nor a pause";
  EXPECT_EQ(Describe(InputPolicy::Clicked({true, false, true})), "taken") << "a box over the paused game";
  EXPECT_EQ(Describe(InputPolicy::Clicked({false, true, true})), "taken") << "the click only closes the menu";
}

// Menu commands reach the game even while a menu is open, but under a box they are swallowed.
// Losing focus and the close request always yield a bare message with no flags.
TEST(InputPolicy, MenuItemsAskTheGameUnlessABoxIsOpen) {
  EXPECT_EQ(Describe(InputPolicy::MenuChosen(MenuItem::mnuPause, kPlaying)), "menu mnuPause, taken");
  EXPECT_EQ(Describe(InputPolicy::MenuChosen(MenuItem::mnuHard, kMenuOpen)), "menu mnuHard, taken");
  EXPECT_EQ(Describe(InputPolicy::MenuChosen(MenuItem::mnuQuit, kBoxOpen)), "taken");
  EXPECT_EQ(Describe(InputPolicy::LookedAway()), "lost focus");
  EXPECT_EQ(Describe(InputPolicy::CloseRequested()), "close");
}

}  // namespace
