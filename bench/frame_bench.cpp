// The game's own work: reading a level file, drawing the maze and foods, one pass of play,
// and composing a whole play frame at each screen size, each beside what the machine or SDL
// does with the same bytes: a plain memcpy of the frame, SDL's own nearest-pixel stretch.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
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

// A game in play on level 1 at the screen size of kScreenSizes[size], paused, so that each frame
// composes the same state into picGame, the picture the platform shows.
struct PausedGame : LoadedGame {
  explicit PausedGame(std::int64_t size) {
    form.New_Game();
    form.Menu_Click(kScreenSizes[static_cast<std::size_t>(size)].item);
    form.mnuPause_Click();
  }
  std::string SizeLabel() const {
    return std::to_string(form.globals.gScreenWidth) + "x" + std::to_string(form.globals.gScreenHeight);
  }
};

void BM_PlayFrame(benchmark::State& state) {
  PausedGame game(state.range(0));
  for (auto _ : state) {
    game.form.Game_Frame();
    benchmark::DoNotOptimize(game.form.picGame.pixels.data());
  }
  state.SetLabel(game.SizeLabel());
}
BENCHMARK(BM_PlayFrame)->DenseRange(0, kScreenSizes.size() - 1);

// The machine's limit for a frame: copying the bytes of the shown picture once.
void BM_MemcpyFrame(benchmark::State& state) {
  const PausedGame game(state.range(0));
  const std::size_t bytes = static_cast<std::size_t>(game.form.globals.gScreenWidth) *
                            static_cast<std::size_t>(game.form.globals.gScreenHeight) * sizeof(std::uint32_t);
  std::vector<std::uint8_t> from(bytes, 0x5A);
  std::vector<std::uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(game.SizeLabel());
}
BENCHMARK(BM_MemcpyFrame)->DenseRange(0, kScreenSizes.size() - 1);

// The back buffer of a drawn play frame and a destination `percent` of its size.
struct StretchSurfaces {
  explicit StretchSurfaces(std::int64_t percent)
      : source(game.form.picBG),
        target(kBackBufferWidth * static_cast<int>(percent) / 100,
               kBackBufferHeight * static_cast<int>(percent) / 100) {}
  PausedGame game{1};
  const Surface& source;
  Surface target;
};

void BM_StretchBlt(benchmark::State& state) {
  StretchSurfaces surfaces(state.range(0));
  for (auto _ : state) {
    StretchBlt(surfaces.target, 0, 0, surfaces.target.width, surfaces.target.height, surfaces.source, 0, 0,
               kBackBufferWidth, kBackBufferHeight, RasterOp::SRCCOPY);
    benchmark::DoNotOptimize(surfaces.target.pixels.data());
  }
}
BENCHMARK(BM_StretchBlt)->Arg(300)->Arg(50);

// SDL's nearest-pixel stretch between the same pixels, wrapped without copying.
void BM_SdlSoftStretch(benchmark::State& state) {
  StretchSurfaces surfaces(state.range(0));
  const auto wrap = [](const Surface& surface) {
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(surface.pixels.data()), surface.width,
                                              surface.height, 32, surface.width * 4, SDL_PIXELFORMAT_RGB888);
  };
  SDL_Surface* from = wrap(surfaces.source);
  SDL_Surface* to = wrap(surfaces.target);
  if (from == nullptr || to == nullptr) {
    state.SkipWithError(SDL_GetError());
  } else {
    for (auto _ : state) {
      if (SDL_SoftStretch(from, nullptr, to, nullptr) != 0) state.SkipWithError(SDL_GetError());
      benchmark::DoNotOptimize(surfaces.target.pixels.data());
    }
  }
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
}
BENCHMARK(BM_SdlSoftStretch)->Arg(300)->Arg(50);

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
