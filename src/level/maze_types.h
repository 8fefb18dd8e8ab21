// The records of the maze model.
#pragma once

#include <array>

#include "actors/sprite_sheet.h"
#include "platform/types.h"

inline constexpr int kMazeColumns = 21;  // x, 0 to 20 from the left
inline constexpr int kMazeRows = 19;     // y, 0 to 18 from the top

// A value per cell of the maze, indexed [x][y].
template <typename T>
using MazeGrid = std::array<std::array<T, kMazeRows>, kMazeColumns>;

// Code 0 is the path, open to all; the gate is open to the ghosts only; every other code is a wall.
constexpr bool OpenToHero(int code) { return code == 0; }
constexpr bool OpenToGhosts(int code) { return code == 0 || code == SpriteSheet::kGateTile; }

constexpr bool InsideMaze(int x, int y) { return x >= 0 && x < kMazeColumns && y >= 0 && y < kMazeRows; }

// Whether an actor may enter cell (x, y). A cell outside the maze is closed to all, so a level
// with an open border keeps its actors inside.
constexpr bool HeroMayEnter(const MazeGrid<Integer>& map, int x, int y) {
  return InsideMaze(x, y) && OpenToHero(map[x][y]);
}
constexpr bool GhostMayEnter(const MazeGrid<Integer>& map, int x, int y) {
  return InsideMaze(x, y) && OpenToGhosts(map[x][y]);
}

// Where a tile's picture lies in the sprite sheet.
struct CTilesAndFoods {
  Integer tSrcX = 0;  // left edge, pixels: 10 * tile code
  Integer tSrcY = 0;  // top edge, pixels: 0
  friend bool operator==(const CTilesAndFoods&, const CTilesAndFoods&) = default;
};

// A cell of the maze; a special food that has been eaten is marked (-1, -1).
struct CellXY {
  Integer X = 0;  // column
  Integer Y = 0;  // row
  friend bool operator==(const CellXY&, const CellXY&) = default;
};
