// The three difficulties of File > New Game and what each changes. Easy is the gentle game:
// ghosts wander at random. In Normal some ghosts hunt the hero, each on its own; in Hard all hunt
// as a pack, through the maze and around each other. Both shorten super mode and an eaten
// ghost's wait in the pen.
#pragma once

#include <array>

#include "platform/menu.h"
#include "platform/types.h"

enum class DifficultyLevel : Integer { Easy = 0, Normal = 1, Hard = 2 };

struct DifficultyRules {
  DifficultyLevel level;
  MenuItem item;             // its item under File > New Game
  Integer superModePasses;   // super mode ends when its timer passes this
  Integer penWait;           // an eaten ghost is released once its counter passes this
  Integer hunterEvery;       // ghost i hunts when i is a multiple of this; 0: none hunts
  bool huntsAsPack;          // hunters go by steps through the maze, the others' cells closed

  constexpr bool Hunts(Integer ghostIndex) const { return hunterEvery > 0 && ghostIndex % hunterEvery == 0; }
};

inline constexpr std::array<DifficultyRules, 3> kDifficulties = {{
    {DifficultyLevel::Easy, MenuItem::mnuEasy, 50, 100, 0, false},
    {DifficultyLevel::Normal, MenuItem::mnuNormal, 40, 75, 2, false},  // ghosts 0, 2, 4, ... hunt
    {DifficultyLevel::Hard, MenuItem::mnuHard, 30, 50, 1, true},
}};

constexpr const DifficultyRules& RulesOf(DifficultyLevel level) {
  return kDifficulties[static_cast<std::size_t>(level)];
}
