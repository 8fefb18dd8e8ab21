// Reading a level file, and the maze and food drawing of one frame.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
