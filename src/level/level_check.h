// The level designer's checks: the level's first format error, as the game reads it, or else
// everything in the level that the game cannot play as meant. gobbler-levelcheck checks files;
// an editor checks the level text it holds and shows each finding on its cell.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "level/maze_types.h"

struct Finding {
  enum class Kind { Error, Warning };
  Kind kind;
  FilePlace place;             // where in the text; line 0 when the file could not be read at all
  std::optional<CellXY> cell;  // the cell of the maze it is about, where there is one
  std::string text;
};

// Whether the level file of that name ("level4.gob") lies where the level is played from.
using LevelFileExists = std::function<bool(const std::string& fileName)>;

// Errors: the format, a border open to the actors, start cells on the border or in walls,
// special foods off the path, dots the hero cannot reach, a pen the ghosts cannot cross, and a
// [LevelID] whose file levelFileExists does not find. Warnings: tiles that show food or actor
// pictures, ghost colours without pictures, a ghost that starts near the hero, and a map smaller
// than the maze. Without levelFileExists the next level is not looked for.
std::vector<Finding> CheckLevel(const std::string& text, const LevelFileExists& levelFileExists);

// CheckLevel on the file at path, its next level looked for beside it; a file that cannot be
// read (or is larger than a level may be) is one error.
std::vector<Finding> CheckLevelFile(const std::string& path);
