// The game's global variables, in their declared order.
#pragma once

#include <string>

#include "level/maze_types.h"
#include "platform/types.h"

struct modGlobals {
  Long gScreenWidth = 0;         // width of the visible game area, pixels: 105, 210, 420 or 630
  Long gScreenHeight = 0;        // height of the visible game area, pixels: 95, 190, 380 or 570
  MazeGrid<Integer> gMap{};      // tile code of each cell, 0 to 40; 0 is open path
  Integer gLastGhost = 0;        // index of the last ghost: number of ghosts - 1
  Integer gbSuperMode = False;   // flag: super mode is on
  Integer gFoodsLeft = 0;        // foods still to eat; the level is complete below 1
  Integer gLevel = 0;            // number of the level file to load; 0 until the first load
  std::string gLevelPath;        // folder of the level files
  std::string gLevelFile;        // file name of the level being loaded
  Integer gGameRunning = False;  // flag: the main loop runs while it is true
};
