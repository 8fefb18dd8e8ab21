/*
 * Picks the hero's next arrow key for an automated player. When asked to keep clear and the hero
 * is not super, AutopilotKey first marks each living ghost's cell and its four edge neighbours as
 * dangerous. HeadingToFood then runs a breadth-first search from the hero that skips those cells
 * and returns the first step toward the nearest reachable food. If nothing is found and care was
 * asked, HeadingAwayFromGhosts picks the enterable neighbour farthest, by Manhattan distance, from
 * the nearest living ghost. Headings are the indices 0 to 3 into kDirections, and kKeyOfHeading
 * turns them into keys.
 */
#include "autopilot.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <limits>

#include "actors/directions.h"

namespace sim {

namespace {

constexpr int kKeyOfHeading[] = {KeyCode::Left, KeyCode::Right, KeyCode::Up, KeyCode::Down};

// Cells on or beside a ghost that can catch the hero.
MazeGrid<bool> DangerousCells(const frmGobbler& form) {
  MazeGrid<bool> danger{};
  for (const CGhosts& ghost : form.Ghosts) {
    if (ghost.ghAlive != True) continue;
    // The |dx|+|dy| <= 1 test keeps the ghost's cell and its four edge neighbours but no
    // diagonals, so there are at most five cells, fewer at the maze edge.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (std::abs(dx) + std::abs(dy) <= 1 && InsideMaze(ghost.ghSrcX + dx, ghost.ghSrcY + dy))
          danger[ghost.ghSrcX + dx][ghost.ghSrcY + dy] = true;
  }
  return danger;
}

// The first heading of a shortest way from the hero to a food through cells that are not
// dangerous.
std::optional<int> HeadingToFood(const frmGobbler& form, const MazeGrid<bool>& danger) {
  // kStart marks the hero's own cell, which is never taken as the goal, so food under the hero
  // does not end the search.
  constexpr int kUnreached = -2;
  constexpr int kStart = -1;
  const MazeGrid<Integer>& map = form.globals.gMap;
  const int startX = form.Gobbler->pSrcX;
  const int startY = form.Gobbler->pSrcY;
  MazeGrid<int> firstHeading;  // of the way that reached each cell first
  for (auto& column : firstHeading) column.fill(kUnreached);
  firstHeading[startX][startY] = kStart;
  std::deque<std::pair<int, int>> frontier = {{startX, startY}};
  while (!frontier.empty()) {
    const auto [x, y] = frontier.front();
    frontier.pop_front();
    const int heading = firstHeading[x][y];
    // A goal needs Foods True and a map value of 0. The queue pops cells in order of step count,
    // so the first goal found is a nearest one: food two cells to the left returns the left
    // heading.
    if (heading != kStart && form.Foods[x][y] == True && map[x][y] == 0) return heading;
    for (int next = 0; next < 4; ++next) {
      const int nx = x + kDirections[next].dx, ny = y + kDirections[next].dy;
      // With an all-false danger grid the search ignores the ghosts entirely. The start cell is
      // already marked as visited, so its own danger is never checked.
      if (!HeroMayEnter(map, nx, ny) || danger[nx][ny] || firstHeading[nx][ny] != kUnreached) continue;
      // Each neighbour of the start records its own direction, and every later cell inherits its
      // parent's, so every cell carries the first step of the way that reached it.
      firstHeading[nx][ny] = heading == kStart ? next : heading;
      frontier.emplace_back(nx, ny);
    }
  }
  return std::nullopt;
}

// The heading of the open neighbour cell farthest from the nearest living ghost.
std::optional<int> HeadingAwayFromGhosts(const frmGobbler& form) {
  const CGobbler& hero = *form.Gobbler;
  std::optional<int> best;
  int bestDistance = -1;
  for (int heading = 0; heading < 4; ++heading) {
    const int x = hero.pSrcX + kDirections[heading].dx, y = hero.pSrcY + kDirections[heading].dy;
    if (!HeroMayEnter(form.globals.gMap, x, y)) continue;
    int nearest = std::numeric_limits<int>::max();
    for (const CGhosts& ghost : form.Ghosts)
      if (ghost.ghAlive == True) nearest = std::min(nearest, std::abs(ghost.ghSrcX - x) + std::abs(ghost.ghSrcY - y));
    // The strict > keeps the lowest heading on a tie. With no living ghost, nearest stays at the
    // int maximum, so the first enterable heading wins.
    if (nearest > bestDistance) {
      best = heading;
      bestDistance = nearest;
    }
  }
  return best;
}

}  // namespace

std::optional<int> AutopilotKey(const frmGobbler& form, bool keepClearOfGhosts) {
  // A missing hero, or one outside the maze, gives no key; this also keeps the grid lookups in
  // range.
  if (!form.Gobbler || !InsideMaze(form.Gobbler->pSrcX, form.Gobbler->pSrcY)) return std::nullopt;
  const bool careful = keepClearOfGhosts && form.Gobbler->pbSuperGobbler != True;
  // When not careful, the grid is all false, so the food search ignores the ghosts.
  const MazeGrid<bool> danger = careful ? DangerousCells(form) : MazeGrid<bool>{};
  std::optional<int> heading = HeadingToFood(form, danger);
  if (!heading && careful) heading = HeadingAwayFromGhosts(form);
  if (!heading) return std::nullopt;
  return kKeyOfHeading[*heading];
}

}  // namespace sim
