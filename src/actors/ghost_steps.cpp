/*
 * Counts the fewest ghost steps from every cell to a goal with a breadth-first search outward from
 * the goal. Each cell taken from the fixed queue gives its count plus one to each neighbour that
 * ghosts may enter, that is not closed and that has no count yet.
 */
#include "actors/ghost_steps.h"

#include <array>

#include "actors/directions.h"

MazeGrid<Integer> GhostStepsTo(const MazeGrid<Integer>& gMap, CellXY goal, const MazeGrid<bool>& closed) {
  MazeGrid<Integer> steps;
  for (auto& column : steps) column.fill(kNoWay);
  if (!InsideMaze(goal.X, goal.Y)) return steps;
  // Every cell enters the queue at most once.
  std::array<CellXY, std::size_t{kMazeColumns} * kMazeRows> queue;
  std::size_t head = 0;
  std::size_t tail = 0;
  steps[goal.X][goal.Y] = 0;
  queue[tail++] = goal;
  while (head < tail) {
    const CellXY cell = queue[head++];
    const auto next = static_cast<Integer>(steps[cell.X][cell.Y] + 1);
    for (const Step& step : kDirections) {
      const int x = cell.X + step.dx;
      const int y = cell.Y + step.dy;
      // A cell with a count was reached earlier, at no more steps, so that count is already the
      // fewest and is never lowered.
      if (!GhostMayEnter(gMap, x, y) || closed[x][y] || steps[x][y] != kNoWay) continue;
      steps[x][y] = next;
      queue[tail++] = CellXY{static_cast<Integer>(x), static_cast<Integer>(y)};
    }
  }
  return steps;
}
