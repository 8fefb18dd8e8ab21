// One ghost. A plain record: the play rules read and write its fields directly.
#pragma once

#include <optional>
#include <vector>

#include "level/maze_types.h"
#include "platform/platform.h"
#include "platform/surface.h"
#include "platform/types.h"

struct Pack;

struct CGhosts {
  Integer ghSrcX = 0;           // column of its cell; kept while gliding until it lands on the next
  Integer ghSrcY = 0;           // row of its cell, by the same rule
  Integer ghScreenX = 0;        // x of its picture in the back buffer, pixels
  Integer ghScreenY = 0;        // y of its picture in the back buffer, pixels
  Integer ghBltX = 0;           // sheet x of its animation picture before the colour offset: 310 or 320
  Integer ghDirection = 0;      // heading: 0 left, 1 right, 2 up, 3 down
  Integer ghFrame = 0;          // animation phase, 1 or 0
  Integer ghSpeedX = 0;         // pixels added to ghScreenX per step: 0, +-2 or +-10
  Integer ghSpeedY = 0;         // pixels added to ghScreenY per step
  Integer ghAlive = False;      // flag: roaming (can catch or be eaten); false while eaten
  Integer ghFreePTR = 0;        // its own index, set when eaten
  Integer ghColorPointer = 0;   // colour: 0 normal, 2 frightened, 4 green (after super mode, in the pen)
  Integer gReleaseCounter = 0;  // passes counted while waiting in the pen
  Integer gReleaseFlag = False; // flag: waiting in the pen

  // Puts an eaten ghost back into the pen at (7, 7), heading right, in the pen's colour.
  void ReGenerate_Ghosts();
  // One step: straight on while the cell ahead is open to ghosts (a whole cell, or 2 pixels
  // while the hero is super); where it is closed, stand still and draw a new heading. A hunter
  // (given the hero's cell) that is alive and exactly on its cell first turns towards the hero,
  // as Hunt says, or as Hunt_As_Pack says when it is given its pack.
  void Move_Ghost(const MazeGrid<Integer>& gMap, Integer gbSuperMode, Platform& platform,
                  std::optional<CellXY> heroCell = std::nullopt, const Pack* pack = nullptr);
  // Copies the ghost's picture, in its colour and phase, into the back buffer.
  void Draw_Ghost(Surface& picBG, const Surface& Bmps) const;

 private:
  // A heading 0 to 3, each a quarter of the time; the time of day is mixed in at every draw.
  static Integer Random_Direction(Platform& platform);
  // Takes the open way, other than back, whose cell is nearest the hero's across the walls (the
  // lower heading on a tie); back only when nothing else is open.
  void Hunt(const MazeGrid<Integer>& gMap, CellXY heroCell);
  // Takes the open way, other than back, whose cell is the fewest steps from the hero's with the
  // cells of the other living ghosts closed; a closed or cut-off cell is farther than any other.
  // Ties go to the fewer steps with nothing closed, then to the lower heading; back only when
  // nothing else is open. No random draw: the pack hunts the same way every time.
  void Hunt_As_Pack(const MazeGrid<Integer>& gMap, CellXY heroCell, const Pack& pack);
};

// What a hunter of Hard's pack sees besides the maze and the hero's cell.
struct Pack {
  // Every ghost where it stands at this moment of the pass: ghosts move in index order, so those
  // before the hunter stand on their new cells already and those after it on their old ones.
  const std::vector<CGhosts>& ghosts;
  MazeGrid<Integer> openSteps;  // steps to the hero's cell with no cell closed, counted once a pass
};
