// The game window: it owns every piece of the game's state and runs the game on a platform.
// Its procedures are defined in the .cpp of their subsystem folder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actors/CGhosts.h"
#include "actors/CGobbler.h"
#include "level/maze_types.h"
#include "platform/platform.h"
#include "platform/types.h"
#include "rules/difficulty.h"
#include "shell/modGlobals.h"
#include "shell/screen_sizes.h"
#include "shell/sound_cues.h"

inline constexpr int kTileCount = 41;                // tile codes 0 to 40
inline constexpr std::int64_t kFramesPerSecond = 5;  // the game's speed: a step of play each frame

// The form's variables, in their declared order: every value of a game in progress but its
// pictures, copied whole when a replay keeps its place.
struct FormVariables {
  Integer bInPlay = False;                             // flag: a game is being played
  std::vector<CGhosts> Ghosts;                         // the level's ghosts, 0 to gLastGhost
  std::optional<CGobbler> Gobbler;                     // the hero, created on first use
  std::array<CTilesAndFoods, kTileCount> Tiles{};      // tile code to sheet position
  MazeGrid<Integer> Foods{};                           // -1 where a food lies on the cell
  Integer bPaused = False;                             // flag: File > Pause is checked
  Integer bSoundOn = False;                            // flag: sounds are on
  Long BeginningPlayed = 0;                            // 1 once the game-beginning sound has played
  Integer NumSpecialFoods = 0;                         // entries of SpecialFoods
  Integer SuperTimer = 0;                              // passes of super mode; 0 when off
  std::vector<CellXY> SpecialFoods;                    // cells of the special foods; (-1, -1) once eaten
  DifficultyLevel Difficulty = DifficultyLevel::Easy;  // of the game in play, and of the next one Enter starts

  modGlobals globals;  // the game's global variables
};

class frmGobbler : public FormVariables {
 public:
  explicit frmGobbler(Platform& platform);
  frmGobbler(const frmGobbler&) = delete;  // the platform shows picGame by address
  frmGobbler& operator=(const frmGobbler&) = delete;

  // --- Start-up and shutdown ---
  // Runs once as soon as the window has been shown: Start_Up, then the main loop, so it
  // returns only by the program's end (ProgramEnded).
  void Form_Activate();
  // Everything start-up does before the main loop: the sprite sheet, the start values, the
  // window's size. Ends the program when the sprite sheet cannot be used.
  void Start_Up();
  // The player closed the window: stop the sound and end the program.
  void Form_Unload();
  // File > Quit: end the program at once.
  void mnuQuit_Click();

  // --- Main loop ---
  // Runs a frame every fifth of a second while gGameRunning is true.
  void Game_Loop();
  // One frame: serve the pending messages, then a play frame or a title frame.
  void Game_Frame();
  // Hands every queued key press, menu command and close request to its handler.
  void DoEvents();
  // The game as the window tells of it after each frame: in play, paused, the score line.
  GameStatus Status() const;

  // --- Screen size and title ---
  // Sizes the game area and the window for gScreenWidth by gScreenHeight; redraws the title.
  void Apply_ScreenSize();
  // Stretches the title picture over the game area; plays the game-beginning sound once.
  void Show_Title();

  // --- Levels and maze ---
  // Reads the level file of gLevel into the maze, the ghosts, the hero's cell and the special
  // foods; a faulty file is reported and ends the program.
  void Load_Level();
  // Puts a food on every path cell and every special-food cell; counts gFoodsLeft.
  void Place_Foods();
  // ORs every cell's tile into the back buffer.
  void Draw_Maze();
  // Copies the dot, and the special food over it, onto every path cell that holds a food.
  void Draw_Foods();

  // --- A game ---
  // Starts a game on the level of gLevel: the maze, its foods, the actors on their start
  // cells, 3 lives, super mode off, the score kept.
  void New_Game();
  // One pass of play: the hero steps and eats, every ghost steps, the meetings are settled,
  // super mode runs on or ends.
  void Move_Gobbler();
  // What the hero meets on its cell: ghosts, special foods; and the release from the pen.
  void Check_Collisions();
  // A special food: super mode for as many passes as the difficulty gives it (difficulty.h),
  // every ghost frightened.
  void Eat_SpecialFood();
  // Super mode's end: the hero vulnerable, the ghosts at full speed and in their colours again.
  void End_SuperMode();
  // The super hero eats ghost i: 20 points, the ghost back in the pen.
  void Eat_Ghost(const Integer& i);
  // A ghost caught the hero: play ends with the death scene on the game area.
  void Kill_Gobbler();
  // Every dot eaten: the intermission, three seconds still, then play ends.
  void End_Level();

  // The hero, created on first use.
  CGobbler& Hero();
  // Ghost i, created on first use.
  CGhosts& Ghost(Integer i);

  // --- Menus and keys ---
  // Runs the command of a menu item.
  void Menu_Click(MenuItem item);
  // File > New Game > Easy, Normal and Hard: a new game at that difficulty, in either mode.
  void mnuEasy_Click() { NewGame_Click(DifficultyLevel::Easy); }
  void mnuNormal_Click() { NewGame_Click(DifficultyLevel::Normal); }
  void mnuHard_Click() { NewGame_Click(DifficultyLevel::Hard); }
  // A New Game command: its difficulty checked alone in the menu, then a new game at it.
  void NewGame_Click(DifficultyLevel level);
  // File > Pause: pauses play, or resumes it.
  void mnuPause_Click();
  // The window lost the keyboard focus or was minimised: a game in play pauses as File > Pause
  // pauses it, and stays paused; the title is left alone.
  void Form_LostFocus();
  // Settings > Sounds > On and Off.
  void mnuSoundOn_Click();
  void mnuSoundOff_Click();
  // Settings > Screen Size > 1:2, 1:1, 2:1 and 3:1.
  void mnuTimesHalf_Click() { ScreenSize_Click(MenuItem::mnuTimesHalf); }
  void mnuTimesOne_Click() { ScreenSize_Click(MenuItem::mnuTimesOne); }
  void mnuTimesTwo_Click() { ScreenSize_Click(MenuItem::mnuTimesTwo); }
  void mnuThreeTimesOne_Click() { ScreenSize_Click(MenuItem::mnuThreeTimesOne); }
  // A size command: the item's size, its check mark alone in the menu, the window sized to it.
  void ScreenSize_Click(MenuItem item);
  // A key pressed on the game area: in play an arrow key sets the hero's heading.
  void picGame_KeyDown(int keyCode);

  // --- Sound ---
  // Plays a cue of the table, if sounds are on or the cue does not depend on them.
  void Play_Cue(const SoundCue& cue);

  // --- Snapshots ---
  // The game as a frame left it, to take up again later: the variables, and the game area and the
  // back buffer packed small. The sprite sheet is start-up's and stays.
  struct Snapshot {
    FormVariables variables;
    PackedSurface picGame;
    PackedSurface picBG;
    // The memory it takes, in bytes.
    std::size_t Bytes() const;
  };
  Snapshot TakeSnapshot() const;
  // Takes up the game of a snapshot of this form, or of another one whose start-up loaded the
  // same sprite sheet; the form's platform is to be restored to the same moment.
  void Restore(const Snapshot& snapshot);

  // --- Surfaces ---
  Surface picGame;  // the visible game area, gScreenWidth by gScreenHeight
  Surface picBG;    // the back buffer, 210 by 190, black, with the score line's font and colour
  Surface Bmps;     // the sprite sheet

 private:
  // Sets the visible game area's size in pixels.
  void Size_GameArea(int width, int height);
  // Clears the back buffer and composes and presents one step of play.
  void Play_Frame();
  // Clears the back buffer and draws the maze and its foods, as Draw_Maze and Draw_Foods do,
  // copying the picture of the last frame when nothing it is drawn from has changed.
  void Draw_MazeLayer();

  // The back buffer with the maze and foods alone, and what it was drawn from. The special foods
  // are compared in place and copied only when they change, so that a frame allocates nothing.
  struct MazeLayer {
    struct Inputs {
      MazeGrid<Integer> map;
      MazeGrid<Integer> foods;
      std::array<CTilesAndFoods, kTileCount> tiles;
      const std::uint32_t* sheet;  // the sprite sheet, known by its buffer: nothing draws on it
      std::size_t sheetSize;
      std::uint32_t backColor;
      int width;
      int height;
      bool operator==(const Inputs&) const = default;
    };
    Surface picture;
    Inputs drawnFrom;
    std::vector<CellXY> specialFoods;
  };
  std::optional<MazeLayer> mazeLayer_;

  Platform& platform_;
  const std::string appPath_;  // the program folder, which never changes while the game runs
  // The full path of the latest sound cue, kept so that a cue allocates nothing once it fits.
  std::string cuePath_;
};
