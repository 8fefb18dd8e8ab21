// Joining walls: a level designer draws every wall with any wall code, and the joiner rewrites
// each wall cell to the piece that meets its wall neighbours (tools/assets/wall_pieces.h), so
// the maze shows continuous walls.
#pragma once

#include <string>
#include <variant>

#include "level/level_file.h"

struct JoinedLevel {
  std::string text;  // the level with its walls joined, every other byte as it was
  int changedCells;  // how many map characters differ from the level read
};

// Rewrites the wall cells of the map rows of a level file's text. A neighbour counts as a wall
// when its code is a wall; a neighbour outside the maze counts as a wall, and one the map does
// not reach as a path (as after a fresh start). Path cells, the gate, the line ends and every
// other byte stay as they are; joining a joined level changes nothing. A level the game could
// not read is not rewritten: its first format error comes back instead.
std::variant<JoinedLevel, LevelError> JoinWalls(const std::string& text);

// Joins the walls of the level file at path in place, through a temporary file, writing only
// when something changed. False with a reason in `problem` when the file could not be read,
// parsed or written; the file is then left as it was.
bool JoinWallsInFile(const std::string& path, int& changedCells, std::string& problem);
