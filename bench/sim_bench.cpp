// gobbler-sim's speed: frames per second of whole runs on the shipped level 1, without pictures,
// with and without the trace (written to a stream that drops it).
#include <benchmark/benchmark.h>

#include <sstream>
#include <streambuf>

#include "sim.h"

namespace {

constexpr int kFramesPerRun = 2000;

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// No input: the title, frame after frame.
std::string TitleScript() { return ""; }

// A new game every 100 frames, steered round by the arrow keys, so that nearly every frame is
// a play frame whatever happens to the hero.
std::string PlayScript() {
  std::string script;
  const char* const keys[] = {"Left", "Up", "Right", "Down"};
  for (int frame = 0; frame < kFramesPerRun; ++frame) {
    if (frame % 100 == 0) script += std::to_string(frame) + " menu mnuEasy\n";
    if (frame % 7 == 3) script += std::to_string(frame) + " key " + keys[(frame / 7) % 4] + "\n";
  }
  return script;
}

void BM_Sim(benchmark::State& state, std::string (*makeScript)(), bool withTrace) {
  sim::Options options;
  options.dataDir = GOBBLER_PROGRAM_DIR;
  options.frames = kFramesPerRun;
  std::istringstream in(makeScript());
  const std::vector<replay::ScriptEvent> script = replay::ParseScript(in, "script").events;
  NullBuffer dropped;
  std::ostream sink(&dropped);

  // The frames a run completes and how many of them are play frames.
  int frames = 0;
  int playFrames = 0;
  sim::RunGame(options, script, nullptr, [&](int, const frmGobbler& form, const HeadlessPlatform&) {
    ++frames;
    playFrames += form.bInPlay == True;
  });

  for (auto _ : state) benchmark::DoNotOptimize(sim::RunGame(options, script, withTrace ? &sink : nullptr));
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * frames, benchmark::Counter::kIsRate);
  state.counters["play share"] = frames > 0 ? static_cast<double>(playFrames) / frames : 0.0;
}

BENCHMARK_CAPTURE(BM_Sim, title_no_trace, TitleScript, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sim, title_trace, TitleScript, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sim, play_no_trace, PlayScript, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sim, play_trace, PlayScript, true)->Unit(benchmark::kMillisecond);

// One trace line of a frame in play on level 1, with a sound event.
void BM_TraceLine(benchmark::State& state) {
  HeadlessPlatform::Options options;
  options.programFolder = GOBBLER_PROGRAM_DIR;
  HeadlessPlatform platform(options);
  frmGobbler form(platform);
  form.Start_Up();
  platform.PushMenu(MenuItem::mnuEasy);
  form.Game_Frame();
  replay::TraceWriter writer;
  for (auto _ : state) benchmark::DoNotOptimize(writer.Line(0, form, platform.events));
}
BENCHMARK(BM_TraceLine);

}  // namespace

BENCHMARK_MAIN();
