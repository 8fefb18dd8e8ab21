// Where every picture lies in the sprite sheet "\gb.bmp". All drawing takes its source places
// from here, and the asset generator lays the sheet out from the same table.
#pragma once

#include <array>

namespace SpriteSheet {

struct Region {
  int x;
  int y;
  int width;
  int height;
};

inline constexpr int kMinWidth = 410;   // a smaller sheet is refused at start-up
inline constexpr int kMinHeight = 100;

// The top strip: 41 cells of 10 by 10; cell k is the picture of maze tile k.
inline constexpr int kCellSize = 10;
inline constexpr int kStripCells = 41;
constexpr int CellX(int cell) { return cell * kCellSize; }

// Cells of the strip that also serve as the foods and the actors.
inline constexpr int kDotX = 210;           // an ordinary food
inline constexpr int kSpecialFoodX = 370;   // the special food
inline constexpr int kGateTile = 38;        // the pen's gate: ghosts cross it, the hero does not
// The hero's two phase pictures per heading (0 left, 1 right, 2 up, 3 down) start here.
inline constexpr std::array<int, 4> kHeroX = {230, 250, 270, 290};
// The ghost's two phase pictures; colour c adds 10 * c (0 normal, 2 frightened, 4 green: after
// super mode and in the pen).
inline constexpr int kGhostX = 310;
inline constexpr std::array<int, 3> kGhostColors = {0, 2, 4};

inline constexpr Region kTitle = {0, 10, 110, 90};
inline constexpr std::array<Region, 3> kDeath = {{{120, 20, 60, 60}, {180, 20, 60, 60}, {240, 20, 60, 60}}};

}  // namespace SpriteSheet
