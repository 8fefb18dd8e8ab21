// Joining walls: a level designer draws every wall with any wall code, and the joiner rewrites
// each wall cell to the piece that meets its wall neighbours (level/wall_pieces.h), so the maze
// shows continuous walls. gobbler-levelcheck --join-walls joins files; an editor joins the map
// it holds as it is drawn.
#pragma once

#include <string>
#include <variant>

#include "level/level_file.h"
#include "level/maze_types.h"

// Rewrites every wall cell of map to the piece joined to its wall neighbours; a neighbour outside
// the maze counts as a wall. Paths and the gate stay as they are, and joining a joined map
// changes nothing. Returns how many cells changed.
int JoinWalls(MazeGrid<Integer>& map);

struct JoinedLevel {
  std::string text;  // the level with its walls joined, every other byte as it was
  int changedCells;  // how many map characters differ from the level read
};

// Joins the walls of the map rows of a level file's text, as JoinWalls does a map; a cell the
// map does not reach counts as a path (as after a fresh start). The line ends and every byte
// outside the map's codes stay as they are. A level the game could not read is not rewritten:
// its first format error comes back instead.
std::variant<JoinedLevel, LevelError> JoinWalls(const std::string& text);

// Joins the walls of the level file at path in place, through a temporary file, writing only
// when something changed. False with a reason in `problem` when the file could not be read,
// parsed or written; the file is then left as it was.
bool JoinWallsInFile(const std::string& path, int& changedCells, std::string& problem);
