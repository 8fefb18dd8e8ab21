// Steps through the maze as the ghosts go, counted by a breadth-first search over the 21 by 19
// grid in fixed arrays: the pack of Hard counts them every pass without allocating.
#pragma once

#include <limits>

#include "level/maze_types.h"

// The count of a cell that is closed, or cut off from the goal: farther than any way.
inline constexpr Integer kNoWay = std::numeric_limits<Integer>::max();
// No cell closed: the maze as it is.
inline constexpr MazeGrid<bool> kNoneClosed{};

// The fewest steps from every cell to `goal` through cells open to ghosts, none through a cell
// marked in `closed` (the goal itself is never closed); kNoWay where there is no such way.
MazeGrid<Integer> GhostStepsTo(const MazeGrid<Integer>& gMap, CellXY goal, const MazeGrid<bool>& closed);
