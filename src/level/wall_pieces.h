// The wall pieces: which tile code draws a wall cell joined to which of its four neighbours.
// The sheet generator names the pictures from this table and the wall joiner (join_walls.h)
// writes the codes from it, so a joined maze always finds the picture it asks for.
//
// A cell's wall neighbours are a sum of the bits below; the piece's code is 1 + that sum, so the
// sixteen pieces are codes 1 to 16, written "1" to "@" in a level file:
//
//   code  char  joined to          code  char  joined to
//    1    1     nothing (a block)    9    9     left
//    2    2     up                  10    :     up, left
//    3    3     right               11    ;     right, left
//    4    4     up, right           12    <     up, right, left
//    5    5     down                13    =     down, left
//    6    6     up, down            14    >     up, down, left
//    7    7     right, down         15    ?     right, down, left
//    8    8     up, right, down     16    @     all four
//
// The other wall codes (17 to 20, 22, 39 and 40) draw the picture "wall", a plain block.
#pragma once

#include <string>

namespace WallPieces {

inline constexpr int kUp = 1;
inline constexpr int kRight = 2;
inline constexpr int kDown = 4;
inline constexpr int kLeft = 8;
inline constexpr int kPieces = 16;  // every sum of the four bits, 0 to 15

// The tile code of the piece joined to `neighbours`, a sum of kUp, kRight, kDown and kLeft.
constexpr int CodeOf(int neighbours) { return 1 + neighbours; }

// The piece's picture in data/sprites: "wall_" and, for up, right, down and left in turn, the
// side's initial where the piece joins a wall and '.' where it does not: "wall_u.d." is a
// straight piece from top to bottom, "wall_...." a block on its own.
inline std::string PictureName(int neighbours) {
  std::string name = "wall_....";
  const char initials[] = {'u', 'r', 'd', 'l'};
  for (int side = 0; side < 4; ++side)
    if ((neighbours & (1 << side)) != 0) name[5 + static_cast<std::size_t>(side)] = initials[side];
  return name;
}

}  // namespace WallPieces
