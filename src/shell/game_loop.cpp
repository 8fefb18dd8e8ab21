#include <charconv>
#include <string_view>

#include "shell/frmGobbler.h"

namespace {

constexpr std::int64_t kFramesPerSecond = 5;
// Without a high-resolution counter the millisecond clock times the frames, 200 ms apart.
constexpr std::int64_t kMillisecondPeriod = 200;

}  // namespace

void frmGobbler::Game_Loop() {
  std::int64_t frequency = 0;
  const bool useCounter = platform_.QueryPerformanceFrequency(frequency) && frequency > 0;
  const std::int64_t ticksPerSecond = useCounter ? frequency : 1000;
  // One fifth of the frequency, rounded to the nearest whole count.
  const std::int64_t period = useCounter ? (frequency * 2 + kFramesPerSecond) / (2 * kFramesPerSecond) : kMillisecondPeriod;
  std::optional<std::int64_t> due;  // none yet: the first frame runs at once

  while (globals.gGameRunning == True) {
    const std::int64_t now = useCounter ? platform_.QueryPerformanceCounter() : platform_.timeGetTime();
    if (due) {
      // How far the reading is past due. The millisecond clock wraps after 49.7 days, so its
      // readings are compared by their 32-bit difference.
      std::int64_t pastDue = now - *due;
      if (!useCounter) pastDue = static_cast<std::int32_t>(static_cast<std::uint32_t>(pastDue));
      if (pastDue <= 0) {
        // Not yet: give the processor away until the first reading strictly past due.
        platform_.WaitForMessages(1 - pastDue, ticksPerSecond);
        continue;
      }
    }
    Game_Frame();
    due = now + period;  // counted from this frame's start, never caught up
  }
}

void frmGobbler::Game_Frame() {
  platform_.BeginFrame();
  DoEvents();
  if (bInPlay == True)
    Play_Frame();
  else
    Show_Title();
  platform_.ShowStatus(Status());
}

GameStatus frmGobbler::Status() const {
  GameStatus status;
  status.inPlay = bInPlay == True;
  status.paused = status.inPlay && bPaused == True;
  // The file of the maze in play: "level" and its number (gLevel names the maze after it).
  const std::string_view file = globals.gLevelFile;
  constexpr std::string_view kPrefix = "level";
  if (file.starts_with(kPrefix))
    std::from_chars(file.data() + kPrefix.size(), file.data() + file.size(), status.level);
  if (Gobbler) {
    status.score = Gobbler->pScore;
    status.lives = Gobbler->pLives;
  }
  return status;
}

void frmGobbler::Play_Frame() {
  Draw_MazeLayer();
  // While paused the picture is composed as usual, but nothing moves, counts or ends.
  if (bPaused == False) {
    if (globals.gFoodsLeft < 1) {
      platform_.MsgBox("Level Complete", std::string(kApplicationTitle));
      End_Level();
    }
    Move_Gobbler();
  }
  Hero().Draw_Gobbler(picBG, Bmps);
  const Integer lastGhost = globals.gLastGhost;
  for (Integer i = 0; i <= lastGhost; ++i) Ghost(i).Draw_Ghost(picBG, Bmps);
  StretchBlt(picGame, 0, 0, globals.gScreenWidth, globals.gScreenHeight, picBG, 0, 0, kBackBufferWidth,
             kBackBufferHeight, RasterOp::SRCCOPY);
}
