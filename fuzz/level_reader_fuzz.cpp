// Any bytes as a level file: the reader either yields a level whose every cell, position and
// count fits the game's grids, or an error; it never crashes, hangs or leaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "level/level_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ItemReader reader(std::string(reinterpret_cast<const char*>(data), size));
  const LevelResult result = ParseLevel(reader);
  const LevelData* level = std::get_if<LevelData>(&result);
  if (level == nullptr) return 0;

  MazeGrid<Integer> map{};
  ApplyMapRows(*level, map);
  const auto inGrid = [](const PlacedCell& p) {
    return p.cell.X >= 0 && p.cell.X < kMazeColumns && p.cell.Y >= 0 && p.cell.Y < kMazeRows;
  };
  if (level->ghostColors.empty() || level->ghostColors.size() != level->ghostCells.size()) std::abort();
  if (!inGrid(level->heroCell)) std::abort();
  for (const PlacedCell& cell : level->ghostCells)
    if (!inGrid(cell)) std::abort();
  for (const PlacedCell& cell : level->specialFoods)
    if (!inGrid(cell)) std::abort();
  for (const auto& column : map)
    for (Integer code : column)
      if (code < 0 || code > 40) std::abort();
  return 0;
}
