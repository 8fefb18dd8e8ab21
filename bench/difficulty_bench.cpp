// How hard each difficulty is for a simple player: the autopilot walks to the nearest dot and
// keeps a cell clear of the ghosts that can catch it; Enter starts the next game whenever the
// title shows. Prints, per difficulty, the levels cleared and the times caught per 10,000 frames,
// summed over several seeds on the shipped levels (each game opens the level the last one named).
//   difficulty_bench [SEEDS]   (default 5)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "autopilot.h"
#include "sim.h"

namespace {

constexpr int kFrames = 10000;

struct Outcome {
  int cleared = 0;
  int caught = 0;
  int playFrames = 0;
};

Outcome Play(const DifficultyRules& rules, std::uint64_t seed) {
  sim::Options options;
  options.dataDir = GOBBLER_PROGRAM_DIR;
  options.seed = seed;
  options.frames = kFrames;
  Outcome outcome;
  bool wasInPlay = false;
  const replay::FrameObserver player = [&](int, const frmGobbler& form, HeadlessPlatform& platform) {
    if (wasInPlay && form.bInPlay == False) {
      bool cleared = false;
      for (const HeadlessPlatform::Event& event : platform.events)
        cleared = cleared || event.kind == HeadlessPlatform::Event::Kind::MessageBox;
      ++(cleared ? outcome.cleared : outcome.caught);
    }
    wasInPlay = form.bInPlay == True;
    if (form.bInPlay == True) {
      ++outcome.playFrames;
      if (const std::optional<int> key = sim::AutopilotKey(form, true)) platform.PushKey(*key);
    } else {
      platform.PushKey(KeyCode::Enter);
    }
  };
  const std::vector<replay::ScriptEvent> script = {{0, Message::Menu(rules.item), 0}};
  sim::RunGame(options, script, nullptr, player);
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  const int seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::printf("| difficulty | levels cleared per 10,000 frames | caught per 10,000 frames | frames in play |\n");
  std::printf("|---|---|---|---|\n");
  for (const DifficultyRules& rules : kDifficulties) {
    Outcome total;
    for (int seed = 1; seed <= seeds; ++seed) {
      const Outcome outcome = Play(rules, static_cast<std::uint64_t>(seed));
      total.cleared += outcome.cleared;
      total.caught += outcome.caught;
      total.playFrames += outcome.playFrames;
    }
    const std::string name(MenuItemName(rules.item).substr(3));
    std::printf("| %s | %.1f | %.1f | %.0f %% |\n", name.c_str(), static_cast<double>(total.cleared) / seeds,
                static_cast<double>(total.caught) / seeds, 100.0 * total.playFrames / (static_cast<double>(seeds) * kFrames));
  }
  return 0;
}
