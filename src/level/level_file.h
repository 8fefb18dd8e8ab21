// The level file format: one reader that yields a level's data or the first thing wrong
// with it. The game applies the data (Load_Level); gobbler-levelcheck reports the error.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "level/maze_types.h"
#include "platform/items.h"
#include "platform/types.h"

// The header line that opens every level file, spelt as the files spell it.
inline constexpr const char* kLevelHeader = "[Ruvazav Gobbler Initailization File V1.0]";
// A level is well under a kilobyte; a larger file is refused before it is read.
inline constexpr std::uintmax_t kLevelFileMaxBytes = 64 * 1024;

// Where in the file something stands, from 1.
struct FilePlace {
  int line = 0;
  int column = 0;
};

struct MapRow {
  std::string codes;  // one character per column from column 0, "0" (code 0) to "X" (code 40)
  FilePlace place;
};

struct PlacedCell {
  CellXY cell;
  FilePlace place;
};

struct LevelData {
  Integer levelId = 0;                  // the number of the level the next game loads
  std::vector<Integer> ghostColors;     // one per ghost
  std::vector<PlacedCell> ghostCells;   // one per ghost
  PlacedCell heroCell;
  std::vector<PlacedCell> specialFoods;
  std::vector<MapRow> mapRows;          // row 0 first; an empty row writes nothing
  FilePlace levelIdPlace;
  std::vector<FilePlace> ghostColorPlaces;
};

struct LevelError {
  FilePlace place;
  std::string reason;
};

using LevelResult = std::variant<LevelData, LevelError>;

// Reads a whole level from its items. Section lines must match exactly; values are whole
// numbers that fit 16 bits; positions name a cell of the maze; map rows hold at most 21
// characters from "0" to "X", and there are at most 19 of them.
LevelResult ParseLevel(ItemReader& reader);

// The tile code a map character stands for.
constexpr Integer TileCodeOf(char c) { return static_cast<Integer>(c - '0'); }

// Writes the level's map rows into map; cells the rows do not reach keep what they held.
void ApplyMapRows(const LevelData& level, MazeGrid<Integer>& map);

// "line L, column C: reason"
std::string Describe(const LevelError& error);
