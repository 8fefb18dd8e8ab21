/*
 * Starts a game: loads, draws and stocks the maze, then gives the hero three lives and puts the
 * hero and every ghost back on their source cells, ending super mode and any pause before play
 * begins.
 */
#include "shell/frmGobbler.h"

namespace {

constexpr Integer kLivesPerGame = 3;
constexpr Integer kHeroStartDirection = 0;   // left
constexpr Integer kGhostStartDirection = 1;  // right

}  // namespace

void frmGobbler::New_Game() {
  Load_Level();
  Draw_Maze();
  Place_Foods();
  CGobbler& hero = Hero();
  hero.pLives = kLivesPerGame;
  SuperTimer = 0;
  for (CGhosts& ghost : Ghosts) {
    // Source cells become screen positions at 10 per cell: a ghost at cell 3 starts at 30.
    ghost.ghScreenX = static_cast<Integer>(ghost.ghSrcX * 10);
    ghost.ghScreenY = static_cast<Integer>(ghost.ghSrcY * 10);
    ghost.ghDirection = kGhostStartDirection;
    ghost.ghFrame = 1;
    ghost.ghAlive = True;
  }
  hero.pScreenX = static_cast<Integer>(hero.pSrcX * 10);
  hero.pScreenY = static_cast<Integer>(hero.pSrcY * 10);
  hero.pDirection = kHeroStartDirection;
  hero.pbSuperGobbler = False;
  globals.gbSuperMode = False;
  // A new game is never started paused.
  bPaused = False;
  platform_.SetMenuChecked(MenuItem::mnuPause, false);
  bInPlay = True;
}
