#include "actors/CGhosts.h"

#include <cstdlib>

#include "actors/directions.h"
#include "actors/ghost_steps.h"
#include "actors/sprite_sheet.h"

namespace {

constexpr Integer kWholeCellSpeed = 10;  // pixels per step
constexpr Integer kGlideSpeed = 2;       // pixels per step while the hero is super
// An eaten ghost starts again here, in the pen.
constexpr Integer kPenX = 7;
constexpr Integer kPenY = 7;
constexpr Integer kPenColor = 4;

// The heading of a hunter on (x, y) heading `heading`: among the open ways other than back, the
// one whose cell `distanceFrom` ranks nearest, the lower heading on a tie; back when nothing else
// is open; else the heading it has.
template <typename Distance>
Integer HeadingTowards(const MazeGrid<Integer>& gMap, int x, int y, Integer heading, Distance distanceFrom) {
  const Integer back = IsDirection(heading) ? Reverse(heading) : Integer{-1};
  bool backOpen = false;
  std::optional<Integer> nearest;
  decltype(distanceFrom(x, y)) nearestDistance{};
  for (Integer next = 0; next < static_cast<Integer>(kDirections.size()); ++next) {
    const Step& step = kDirections[static_cast<std::size_t>(next)];
    if (!GhostMayEnter(gMap, x + step.dx, y + step.dy)) continue;
    if (next == back) {
      backOpen = true;
      continue;
    }
    const auto distance = distanceFrom(x + step.dx, y + step.dy);
    if (!nearest || distance < nearestDistance) {
      nearest = next;
      nearestDistance = distance;
    }
  }
  if (nearest) return *nearest;
  return backOpen ? back : heading;
}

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
  ghDirection = HeadingTowards(gMap, ghSrcX, ghSrcY, ghDirection, [heroCell](int x, int y) {
    return std::abs(x - heroCell.X) + std::abs(y - heroCell.Y);
  });
}

void CGhosts::Hunt_As_Pack(const MazeGrid<Integer>& gMap, CellXY heroCell, const Pack& pack) {
  MazeGrid<bool> othersStand{};
  for (const CGhosts& other : pack.ghosts)
    if (&other != this && other.ghAlive == True && InsideMaze(other.ghSrcX, other.ghSrcY))
      othersStand[other.ghSrcX][other.ghSrcY] = true;
  const MazeGrid<Integer> steps = GhostStepsTo(gMap, heroCell, othersStand);
  ghDirection = HeadingTowards(gMap, ghSrcX, ghSrcY, ghDirection, [&](int x, int y) {
    return std::pair{steps[x][y], pack.openSteps[x][y]};
  });
}

void CGhosts::Move_Ghost(const MazeGrid<Integer>& gMap, Integer gbSuperMode, Platform& platform,
                         std::optional<CellXY> heroCell, const Pack* pack) {
  // A ghost gliding onto its next cell as super mode ends goes on until it stands on it.
  const bool hunts =
      heroCell && gbSuperMode != True && ghAlive == True && ghScreenX == 10 * ghSrcX && ghScreenY == 10 * ghSrcY;
  if (hunts && pack)
    Hunt_As_Pack(gMap, *heroCell, *pack);
  else if (hunts)
    Hunt(gMap, *heroCell);
  const Integer heading = ghDirection;
  if (IsDirection(heading)) {
    const Step& step = kDirections[static_cast<std::size_t>(heading)];
    const bool alongX = step.dx != 0;
    const auto sign = static_cast<Integer>(alongX ? step.dx : step.dy);
    if (!GhostMayEnter(gMap, ghSrcX + step.dx, ghSrcY + step.dy)) {
      // The way is closed: stand still this step and try a new heading in the next. A pack
      // hunter is only stopped when shut in on every side, and keeps its heading.
      ghSpeedX = 0;
      ghSpeedY = 0;
      if (!(hunts && pack)) ghDirection = Random_Direction(platform);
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
