// How hard each difficulty is for a simple player: the autopilot walks to the nearest dot and
// keeps a cell clear of the ghosts that can catch it; Enter starts the next game whenever the
// title shows. Prints, per difficulty, the levels cleared and the times caught per 10,000 frames,
// summed over several seeds on the shipped levels (each game opens the level the last one named),
// and the share of frames spent in games of 2,000 frames or more: ghosts that never draw a random
// heading can circle with a careful player for ever, and such a game is neither won nor lost.
//   difficulty_bench [SEEDS]   (default 5)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "autopilot.h"
#include "sim.h"

namespace {

constexpr int kFrames = 10000;
constexpr int kLongGameFrames = 2000;

struct Outcome {
  int cleared = 0;
  int caught = 0;
  int playFrames = 0;
  int longGameFrames = 0;  // frames of games that lasted kLongGameFrames or more
};

Outcome Play(const DifficultyRules& rules, std::uint64_t seed) {
  sim::Options options;
  options.dataDir = GOBBLER_PROGRAM_DIR;
  options.seed = seed;
  options.frames = kFrames;
  Outcome outcome;
  bool wasInPlay = false;
  int gameFrames = 0;  // of the game in play
  const auto endGame = [&] {
    if (gameFrames >= kLongGameFrames) outcome.longGameFrames += gameFrames;
    gameFrames = 0;
  };
  const replay::FrameObserver player = [&](int, const frmGobbler& form, HeadlessPlatform& platform) {
    if (wasInPlay && form.bInPlay == False) {
      bool cleared = false;
      for (const HeadlessPlatform::Event& event : platform.events)
        cleared = cleared || event.kind == HeadlessPlatform::Event::Kind::MessageBox;
      ++(cleared ? outcome.cleared : outcome.caught);
      endGame();
    }
    wasInPlay = form.bInPlay == True;
    if (form.bInPlay == True) {
      ++outcome.playFrames;
      ++gameFrames;
      if (const std::optional<int> key = sim::AutopilotKey(form, true)) platform.PushKey(*key);
    } else {
      platform.PushKey(KeyCode::Enter);
    }
  };
  const std::vector<replay::ScriptEvent> script = {{0, Message::Menu(rules.item), 0}};
  sim::RunGame(options, script, nullptr, player);
  endGame();  // a game still in play at the end counts as long as it has lasted
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  const int seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::printf(
      "| difficulty | levels cleared per 10,000 frames | caught per 10,000 frames | frames in play | "
      "frames in games of 2,000 frames or more |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const DifficultyRules& rules : kDifficulties) {
    Outcome total;
    for (int seed = 1; seed <= seeds; ++seed) {
      const Outcome outcome = Play(rules, static_cast<std::uint64_t>(seed));
      total.cleared += outcome.cleared;
      total.caught += outcome.caught;
      total.playFrames += outcome.playFrames;
      total.longGameFrames += outcome.longGameFrames;
    }
    const double allFrames = static_cast<double>(seeds) * kFrames;
    const std::string name(MenuItemName(rules.item).substr(3));
    std::printf("| %s | %.1f | %.1f | %.0f %% | %.0f %% |\n", name.c_str(), static_cast<double>(total.cleared) / seeds,
                static_cast<double>(total.caught) / seeds, 100.0 * total.playFrames / allFrames,
                100.0 * total.longGameFrames / allFrames);
  }
  return 0;
}
