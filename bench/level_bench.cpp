// The game's own work: reading a level file, drawing the maze and foods, one pass of play,
// and composing and presenting a whole play frame at each screen size.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "platform/headless/headless_platform.h"
#include "shell/frmGobbler.h"

namespace {

// A started game on the shipped data, with level 1 read and its foods laid out.
struct LoadedGame {
  LoadedGame() : platform(Options()), form(platform) {
    form.Start_Up();
    form.Load_Level();
    form.Place_Foods();
  }
  static HeadlessPlatform::Options Options() {
    HeadlessPlatform::Options options;
    options.programFolder = GOBBLER_PROGRAM_DIR;
    return options;
  }
  HeadlessPlatform platform;
  frmGobbler form;
};

void BM_LoadLevel(benchmark::State& state) {
  LoadedGame game;
  for (auto _ : state) {
    game.form.globals.gLevel = 1;
    game.form.Load_Level();
    benchmark::DoNotOptimize(game.form.globals.gMap);
  }
}
BENCHMARK(BM_LoadLevel);

void BM_DrawMazeAndFoods(benchmark::State& state) {
  LoadedGame game;
  for (auto _ : state) {
    game.form.Draw_Maze();
    game.form.Draw_Foods();
    benchmark::DoNotOptimize(game.form.picBG.pixels.data());
  }
}
BENCHMARK(BM_DrawMazeAndFoods);

// A game in play on level 1, paused, so that each frame composes and presents the same state.
void BM_PlayFrame(benchmark::State& state) {
  constexpr std::array<MenuItem, 4> kSizes = {MenuItem::mnuTimesHalf, MenuItem::mnuTimesOne, MenuItem::mnuTimesTwo,
                                              MenuItem::mnuThreeTimesOne};
  LoadedGame game;
  game.form.New_Game();
  game.form.Menu_Click(kSizes[static_cast<std::size_t>(state.range(0))]);
  game.form.mnuPause_Click();
  for (auto _ : state) {
    game.form.Game_Frame();
    benchmark::DoNotOptimize(game.form.picGame.pixels.data());
  }
  state.SetLabel(std::to_string(game.form.globals.gScreenWidth) + "x" + std::to_string(game.form.globals.gScreenHeight));
}
BENCHMARK(BM_PlayFrame)->DenseRange(0, 3);

// One pass of play on level 1; a game that has ended is started again outside the timing.
void BM_MoveGobbler(benchmark::State& state) {
  LoadedGame game;
  game.form.New_Game();
  game.form.mnuSoundOff_Click();
  for (auto _ : state) {
    game.form.Move_Gobbler();
    if (game.form.bInPlay != True) {
      state.PauseTiming();
      game.platform.events.clear();
      game.form.New_Game();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_MoveGobbler);

}  // namespace

BENCHMARK_MAIN();
