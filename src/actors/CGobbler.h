// The hero. A plain record: the play rules read and write its fields directly.
#pragma once

#include "platform/surface.h"
#include "platform/types.h"

struct CGobbler {
  Integer pSrcX = 0;             // column of its cell
  Integer pSrcY = 0;             // row of its cell
  Integer pScreenX = 0;          // x of its picture in the back buffer, 10 * pSrcX after every pass
  Integer pScreenY = 0;          // y of its picture, 10 * pSrcY after every pass
  Integer pBltX = 0;             // sheet x of its picture: 230 to 300 by heading and phase
  Integer pDirection = 0;        // heading: 0 left, 1 right, 2 up, 3 down
  Integer pFrame = 0;            // animation phase, 1 or 0
  Integer pSpeedX = 0;           // pixels moved this pass: 0 or +-10
  Integer pSpeedY = 0;           // pixels moved this pass: 0 or +-10
  Integer pScore = 0;            // points, never reset while the program runs
  Integer pLives = 0;            // lives shown, 3 in every game
  Integer pbSuperGobbler = False; // flag: eats ghosts instead of being caught

  // Copies the hero's picture into the back buffer and writes the score line over the maze.
  void Draw_Gobbler(Surface& picBG, const Surface& Bmps) const;

 private:
  // "Score" and every digit of the score.
  void Draw_Score(Surface& picBG) const;
  // "Lives" and the first digit of the lives.
  void Draw_Lives(Surface& picBG) const;
};
