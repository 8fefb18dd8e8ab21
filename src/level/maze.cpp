/*
 * Turns a level file into the game's state and draws the maze and its foods. Load_Level reads and
 * checks the whole file before setting the ghosts, the hero, the special foods, the map and the
 * tile picture offsets. Place_Foods then fills Foods from the map and the special foods.
 * Draw_MazeLayer paints the background with Draw_Maze and then Draw_Foods, and keeps a copy along
 * with the inputs it came from, so an unchanged maze is copied instead of redrawn.
 */
#include <algorithm>

#include "actors/sprite_sheet.h"
#include "level/level_file.h"
#include "shell/frmGobbler.h"

namespace {

constexpr std::string_view kLevelFileProblem = "There was a problem with the initialization file!";
constexpr std::string_view kLevelFileProblemTitle = "Error.";

// The level in the file at path, or nullopt with what is wrong in `problem`.
std::optional<LevelData> ReadLevelFile(const Platform& platform, const std::string& path, std::string& problem) {
  std::optional<ItemReader> file = platform.OpenTextFile(path, kLevelFileMaxBytes, problem);
  if (!file) return std::nullopt;
  LevelResult result = ParseLevel(*file);
  if (const LevelError* error = std::get_if<LevelError>(&result)) {
    // The error becomes "line L, column C: reason", which Load_Level logs beside the file's path.
    problem = Describe(*error);
    return std::nullopt;
  }
  return std::get<LevelData>(std::move(result));
}

}  // namespace

void frmGobbler::Load_Level() {
  // Level 0 is treated as level 1, so a gLevel of 0 loads level1.gob.
  if (globals.gLevel == 0) globals.gLevel = 1;
  globals.gLevelPath = appPath_ + std::string(kLevelFolder);
  globals.gLevelFile = "level" + std::to_string(globals.gLevel) + ".gob";
  const std::string path = globals.gLevelPath + globals.gLevelFile;

  std::string problem;
  const std::optional<LevelData> read = ReadLevelFile(platform_, path, problem);
  if (!read) {
    // The file is read whole before any of it is used, so a faulty level changes nothing.
    platform_.LogError(platform_.TextFilePath(path) + ": " + problem);
    platform_.MsgBox(std::string(kLevelFileProblem), std::string(kLevelFileProblemTitle));
    platform_.End(1);
  }
  const LevelData& level = *read;

  // gLevel takes the file's [LevelID], the number of the level loaded next, not the number of the
  // file just read.
  globals.gLevel = level.levelId;
  // ParseLevel requires at least one ghost, so this never goes below 0; with 3 ghosts it is 2.
  globals.gLastGhost = static_cast<Integer>(level.ghostColors.size() - 1);
  // Ghosts are rebuilt from default records, so only the fields set below come from this level.
  Ghosts.assign(level.ghostColors.size(), CGhosts{});
  for (std::size_t i = 0; i < Ghosts.size(); ++i) {
    Ghosts[i].ghColorPointer = level.ghostColors[i];
    Ghosts[i].ghSrcX = level.ghostCells[i].cell.X;
    Ghosts[i].ghSrcY = level.ghostCells[i].cell.Y;
  }
  CGobbler& hero = Hero();
  hero.pSrcX = level.heroCell.cell.X;
  hero.pSrcY = level.heroCell.cell.Y;
  NumSpecialFoods = static_cast<Integer>(level.specialFoods.size());
  SpecialFoods.clear();
  for (const PlacedCell& food : level.specialFoods) SpecialFoods.push_back(food.cell);
  // The map is not cleared first: cells the rows do not reach keep what they held.
  ApplyMapRows(level, globals.gMap);
  // Every tile code from 0 to kTileCount - 1 gets its picture's left edge in the top row of the
  // sheet.
  for (int code = 0; code < kTileCount; ++code) {
    Tiles[code].tSrcX = static_cast<Integer>(SpriteSheet::CellX(code));
    Tiles[code].tSrcY = 0;
  }
}

void frmGobbler::Place_Foods() {
  globals.gFoodsLeft = 0;
  for (int y = 0; y < kMazeRows; ++y)
    for (int x = 0; x < kMazeColumns; ++x) {
      // Each path cell holds a food and counts toward gFoodsLeft, whether or not a special food
      // lies on it.
      if (globals.gMap[x][y] == 0) {
        Foods[x][y] = True;
        ++globals.gFoodsLeft;
        continue;
      }
      // A special food on a wall cell sets the flag but is never counted, drawn or reached.
      for (const CellXY& food : SpecialFoods)
        if (food.X == x && food.Y == y) Foods[x][y] = True;
    }
}

void frmGobbler::Draw_Maze() {
  for (int y = 0; y < kMazeRows; ++y)
    for (int x = 0; x < kMazeColumns; ++x) {
      const CTilesAndFoods& tile = Tiles[static_cast<std::size_t>(globals.gMap[x][y])];
      // Cells are 10 pixels apart. SRCPAINT combines the tile with the pixels already there, which
      // is why Draw_MazeLayer clears the picture first.
      BitBlt(picBG, 10 * x, 10 * y, SpriteSheet::kCellSize, SpriteSheet::kCellSize, Bmps, tile.tSrcX, tile.tSrcY,
             RasterOp::SRCPAINT);
    }
}

void frmGobbler::Draw_Foods() {
  for (int y = 0; y < kMazeRows; ++y)
    for (int x = 0; x < kMazeColumns; ++x) {
      // Foods are drawn only on path cells, and a special food is painted over the dot in the cell
      // it shares.
      if (Foods[x][y] != True || globals.gMap[x][y] != 0) continue;
      BitBlt(picBG, 10 * x, 10 * y, SpriteSheet::kCellSize, SpriteSheet::kCellSize, Bmps, SpriteSheet::kDotX, 0,
             RasterOp::SRCCOPY);
      for (const CellXY& food : SpecialFoods)
        if (food.X == x && food.Y == y)
          BitBlt(picBG, 10 * x, 10 * y, SpriteSheet::kCellSize, SpriteSheet::kCellSize, Bmps,
                 SpriteSheet::kSpecialFoodX, 0, RasterOp::SRCCOPY);
    }
}

void frmGobbler::Draw_MazeLayer() {
  const MazeLayer::Inputs inputs{globals.gMap,       Foods,           Tiles,       Bmps.pixels.data(),
                                 Bmps.pixels.size(), picBG.backColor, picBG.width, picBG.height};
  // The cached picture is reused only when the map, the foods, the tile offsets, the sheet's
  // pixels, the background colour, the size and the special foods all match what it was drawn
  // from.
  if (mazeLayer_ && mazeLayer_->drawnFrom == inputs && mazeLayer_->specialFoods == SpecialFoods) {
    std::copy(mazeLayer_->picture.pixels.begin(), mazeLayer_->picture.pixels.end(), picBG.pixels.begin());
    return;
  }
  Clear(picBG);
  Draw_Maze();
  // Foods are drawn after the maze so that their SRCCOPY replaces the path tile beneath them.
  Draw_Foods();
  // Assigned in place: the buffers of the last layer are reused.
  if (!mazeLayer_) mazeLayer_.emplace();
  mazeLayer_->picture = picBG;
  mazeLayer_->drawnFrom = inputs;
  mazeLayer_->specialFoods = SpecialFoods;
}
