// The level designer's checks: the file's first format error, as the game reads it, or else
// everything in the level that the game cannot play as meant.
#pragma once

#include <string>
#include <vector>

#include "level/level_file.h"

struct Finding {
  enum class Kind { Error, Warning };
  Kind kind;
  FilePlace place;  // line 0 when the file could not be read at all
  std::string text;
};

// Errors: the format, a border open to the actors, start cells on the border or in walls,
// special foods off the path, dots the hero cannot reach, a pen the ghosts cannot cross, and a
// [LevelID] whose file is not beside this one. Warnings: tiles that show food or actor
// pictures, ghost colours without pictures, and a map smaller than the maze.
std::vector<Finding> CheckLevelFile(const std::string& path);
