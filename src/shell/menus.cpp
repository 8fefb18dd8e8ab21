#include <array>

#include "shell/frmGobbler.h"

namespace {

// The arrow keys and the headings they give the hero.
struct ArrowKey {
  int keyCode;
  Integer direction;  // 0 left, 1 right, 2 up, 3 down
};
constexpr std::array<ArrowKey, 4> kArrowKeys = {{
    {KeyCode::Left, 0},
    {KeyCode::Right, 1},
    {KeyCode::Up, 2},
    {KeyCode::Down, 3},
}};

}  // namespace

void frmGobbler::DoEvents() {
  while (std::optional<Message> message = platform_.NextMessage()) {
    switch (message->kind) {
      case Message::Kind::KeyDown:
        picGame_KeyDown(message->keyCode);
        break;
      case Message::Kind::Close:
        Form_Unload();
        break;
      case Message::Kind::MenuCommand:
        Menu_Click(message->item);
        break;
      case Message::Kind::LostFocus:
        Form_LostFocus();
        break;
    }
  }
}

void frmGobbler::Menu_Click(MenuItem item) {
  switch (item) {
    case MenuItem::mnuPause:
      mnuPause_Click();
      break;
    case MenuItem::mnuQuit:
      mnuQuit_Click();
      break;
    case MenuItem::mnuTimesHalf:
      mnuTimesHalf_Click();
      break;
    case MenuItem::mnuTimesOne:
      mnuTimesOne_Click();
      break;
    case MenuItem::mnuTimesTwo:
      mnuTimesTwo_Click();
      break;
    case MenuItem::mnuThreeTimesOne:
      mnuThreeTimesOne_Click();
      break;
    case MenuItem::mnuSoundOn:
      mnuSoundOn_Click();
      break;
    case MenuItem::mnuSoundOff:
      mnuSoundOff_Click();
      break;
    case MenuItem::mnuEasy:
      mnuEasy_Click();
      break;
    case MenuItem::mnuNormal:
      mnuNormal_Click();
      break;
    case MenuItem::mnuHard:
      mnuHard_Click();
      break;
  }
}

void frmGobbler::NewGame_Click(DifficultyLevel level) {
  for (const DifficultyRules& rules : kDifficulties) platform_.SetMenuChecked(rules.item, rules.level == level);
  Difficulty = level;
  New_Game();
}

void frmGobbler::mnuPause_Click() {
  bPaused = bPaused == False ? True : False;
  platform_.SetMenuChecked(MenuItem::mnuPause, bPaused == True);
}

// Sets the pause rather than toggling it: a game the player paused stays paused, and so does
// one paused by an earlier look away. Coming back resumes nothing; File > Pause does.
void frmGobbler::Form_LostFocus() {
  if (bInPlay == False) return;  // the title has nothing to lose
  bPaused = True;
  platform_.SetMenuChecked(MenuItem::mnuPause, true);
}

void frmGobbler::mnuSoundOn_Click() {
  platform_.SetMenuChecked(MenuItem::mnuSoundOn, true);
  platform_.SetMenuChecked(MenuItem::mnuSoundOff, false);
  bSoundOn = True;
}

// A sound already playing plays on to its end.
void frmGobbler::mnuSoundOff_Click() {
  platform_.SetMenuChecked(MenuItem::mnuSoundOn, false);
  platform_.SetMenuChecked(MenuItem::mnuSoundOff, true);
  bSoundOn = False;
}

void frmGobbler::ScreenSize_Click(MenuItem item) {
  for (const ScreenSize& size : kScreenSizes) {
    if (size.item != item) continue;
    globals.gScreenWidth = size.width;
    globals.gScreenHeight = size.height;
  }
  for (const ScreenSize& size : kScreenSizes) platform_.SetMenuChecked(size.item, size.item == item);
  Apply_ScreenSize();
}

void frmGobbler::picGame_KeyDown(int keyCode) {
  if (bInPlay == True) {
    for (const ArrowKey& arrow : kArrowKeys)
      if (arrow.keyCode == keyCode) Hero().pDirection = arrow.direction;
  } else if (keyCode == KeyCode::Enter) {
    New_Game();
  }
}
