#include "actors/CGhosts.h"

#include <cstdlib>

#include "actors/directions.h"
#include "actors/sprite_sheet.h"

namespace {

constexpr Integer kWholeCellSpeed = 10;  // pixels per step
constexpr Integer kGlideSpeed = 2;       // pixels per step while the hero is super
// An eaten ghost starts again here, in the pen.
constexpr Integer kPenX = 7;
constexpr Integer kPenY = 7;
constexpr Integer kPenColor = 4;

}  // namespace

void CGhosts::ReGenerate_Ghosts() {
  ghColorPointer = kPenColor;
  ghSrcX = kPenX;
  ghSrcY = kPenY;
  gReleaseCounter = 0;
  ghScreenX = kPenX * 10;
  ghScreenY = kPenY * 10;
  gReleaseFlag = True;
  ghDirection = 1;
  ghFrame = 1;
}

Integer CGhosts::Random_Direction(Platform& platform) {
  platform.Randomize(platform.Timer());
  // Rnd is below 1 by at least 2^-53, so four times it is below 4: never a fifth heading.
  return static_cast<Integer>(platform.Rnd() * 4);
}

void CGhosts::Hunt(const MazeGrid<Integer>& gMap, CellXY heroCell) {
  if (ghAlive != True || ghScreenX != 10 * ghSrcX || ghScreenY != 10 * ghSrcY) return;
  const Integer back = IsDirection(ghDirection) ? Reverse(ghDirection) : Integer{-1};
  bool backOpen = false;
  std::optional<Integer> nearest;
  int nearestDistance = 0;
  for (Integer heading = 0; heading < static_cast<Integer>(kDirections.size()); ++heading) {
    const Step& step = kDirections[static_cast<std::size_t>(heading)];
    const int x = ghSrcX + step.dx;
    const int y = ghSrcY + step.dy;
    if (!GhostMayEnter(gMap, x, y)) continue;
    if (heading == back) {
      backOpen = true;
      continue;
    }
    const int distance = std::abs(x - heroCell.X) + std::abs(y - heroCell.Y);
    if (!nearest || distance < nearestDistance) {
      nearest = heading;
      nearestDistance = distance;
    }
  }
  if (nearest)
    ghDirection = *nearest;
  else if (backOpen)
    ghDirection = back;
}

void CGhosts::Move_Ghost(const MazeGrid<Integer>& gMap, Integer gbSuperMode, Platform& platform,
                         std::optional<CellXY> heroCell) {
  if (heroCell && gbSuperMode != True) Hunt(gMap, *heroCell);
  const Integer heading = ghDirection;
  if (IsDirection(heading)) {
    const Step& step = kDirections[static_cast<std::size_t>(heading)];
    const bool alongX = step.dx != 0;
    const auto sign = static_cast<Integer>(alongX ? step.dx : step.dy);
    if (!GhostMayEnter(gMap, ghSrcX + step.dx, ghSrcY + step.dy)) {
      // The way is closed: stand still this step and try a new heading in the next.
      ghSpeedX = 0;
      ghSpeedY = 0;
      ghDirection = Random_Direction(platform);
    } else if (gbSuperMode == True) {
      // Gliding: the cell changes in the step whose move lands exactly on the next cell.
      const auto speed = static_cast<Integer>(kGlideSpeed * sign);
      ghSpeedX = alongX ? speed : Integer{0};
      ghSpeedY = alongX ? Integer{0} : speed;
      if (alongX && (ghScreenX + speed) % 10 == 0) ghSrcX = static_cast<Integer>(ghSrcX + sign);
      if (!alongX && (ghScreenY + speed) % 10 == 0) ghSrcY = static_cast<Integer>(ghSrcY + sign);
    } else {
      // A whole cell: the picture is first set onto the ghost's cell, then moves one cell on.
      ghScreenY = static_cast<Integer>(10 * ghSrcY);
      ghScreenX = static_cast<Integer>(10 * ghSrcX);
      const auto speed = static_cast<Integer>(kWholeCellSpeed * sign);
      ghSpeedX = alongX ? speed : Integer{0};
      ghSpeedY = alongX ? Integer{0} : speed;
      ghSrcX = static_cast<Integer>(ghSrcX + step.dx);
      ghSrcY = static_cast<Integer>(ghSrcY + step.dy);
    }
    if (ghFrame == 1) {
      ghBltX = static_cast<Integer>(SpriteSheet::kGhostX + SpriteSheet::kCellSize);
      ghFrame = 0;
    } else {
      ghBltX = static_cast<Integer>(SpriteSheet::kGhostX);
      ghFrame = 1;
    }
  }
  ghScreenY = static_cast<Integer>(ghScreenY + ghSpeedY);
  ghScreenX = static_cast<Integer>(ghScreenX + ghSpeedX);
}

void CGhosts::Draw_Ghost(Surface& picBG, const Surface& Bmps) const {
  // Colours without pictures of their own show whatever the strip holds there; the transfer
  // is clipped to the sheet, so a source beyond it draws nothing.
  const int sourceX = 10 * ghColorPointer + ghBltX;
  BitBlt(picBG, ghScreenX, ghScreenY, SpriteSheet::kCellSize, SpriteSheet::kCellSize, Bmps, sourceX, 0,
         RasterOp::SRCCOPY);
}
