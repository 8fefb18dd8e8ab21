// How long a replay's link is: the autopilot plays 1,500 frames on the shipped levels (Enter
// whenever the title shows), pressing its key as a player does, once for each change of way,
// recorded as the game records a session, its clock running as a
// real one does: a frame every 200 ms and a few milliseconds late now and then, from an
// afternoon's time, since the replay keeps the time of day of each frame that reads it. Writes
// the link's length as JSON for bench_table, and with REPLAY a replay of 9,000 frames so
// played, which the browser bench jumps through, with what the watch mode keeps along it for its
// jumps at each screen size (the replay's first frame sets it): the games kept, the bytes they
// take, and the processor time of the page's pass through the replay that keeps them beside the
// same pass keeping none.
//   replay_link_bench OUT.json [REPLAY]
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "autopilot.h"
#include "platform/headless/headless_platform.h"
#include "replay/link.h"
#include "replay/replay.h"

namespace {

constexpr int kLinkFrames = 1500;
constexpr int kSeekFrames = 9000;
constexpr double kAfternoon = 15 * 3600 + 23 * 60 + 11.37;  // seconds since midnight

// The headless game on a clock that runs as a window's does, frame by frame.
class RealClock : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  double timeOfDay = kAfternoon;

 protected:
  double ClockTimeOfDay() const override { return timeOfDay; }
};

// The replay of `frames` frames of the autopilot's play.
std::string AutopilotReplay(int frames) {
  HeadlessPlatform::Options options;
  options.programFolder = GOBBLER_PROGRAM_DIR;
  options.seed = 11;
  RealClock platform(options);
  replay::Recorder recorder(platform);
  frmGobbler form(platform);
  form.Start_Up();
  std::mt19937 lateness(3);
  std::uniform_real_distribution<double> lateSeconds(0.0, 0.004);
  int lastKey = 0;
  for (int frame = 0; frame < frames; ++frame) {
    if (form.bInPlay == False) {
      platform.PushKey(KeyCode::Enter);
      lastKey = 0;
    } else if (const std::optional<int> key = sim::AutopilotKey(form, true); key && *key != lastKey) {
      platform.PushKey(*key);
      lastKey = *key;
    }
    form.Game_Frame();
    platform.events.clear();
    platform.timeOfDay += 0.2 + lateSeconds(lateness);
  }
  recorder.Finish();
  return recorder.Text();
}

// The page's pass through a replay in the background (where its games start) for `watched`,
// which keeps the games: the processor milliseconds it took, the least of three.
double BackgroundPassMs(const replay::Script& script, int keepEvery) {
  double least = std::numeric_limits<double>::max();
  for (int run = 0; run < 3; ++run) {
    replay::Player watched(script, GOBBLER_PROGRAM_DIR, keepEvery);
    const std::clock_t start = std::clock();
    replay::GameStartFinder finder(watched);
    while (finder.Step()) {
    }
    least = std::min(least, 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return least;
}

// What the watch mode keeps along `replay` at each screen size, as a JSON array.
std::string KeptGames(const std::string& replay) {
  constexpr std::pair<MenuItem, const char*> kSizes[] = {{MenuItem::mnuTimesHalf, "1:2"},
                                                         {MenuItem::mnuTimesOne, "1:1"},
                                                         {MenuItem::mnuTimesTwo, "2:1"},
                                                         {MenuItem::mnuThreeTimesOne, "3:1"}};
  std::string json = "[";
  for (const auto& [item, name] : kSizes) {
    std::istringstream in(replay);
    replay::Script script = replay::ParseScript(in, "the long replay");
    script.events.insert(script.events.begin(), replay::ScriptEvent{0, Message::Menu(item), 0});
    replay::Player player(script, GOBBLER_PROGRAM_DIR);
    player.GameStarts();
    const double keepingNoneMs = BackgroundPassMs(script, std::numeric_limits<int>::max());
    const double keepingMs = BackgroundPassMs(script, replay::Player::kKeepEvery);
    json += std::string(json.size() > 1 ? ", " : "") + "{\"size\": \"" + name +
            "\", \"games\": " + std::to_string(player.KeptCount()) +
            ", \"bytes\": " + std::to_string(player.KeptBytes()) + ", \"pass_ms\": " + std::to_string(keepingMs) +
            ", \"pass_ms_keeping_none\": " + std::to_string(keepingNoneMs) + "}";
  }
  return json + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: replay_link_bench OUT.json [REPLAY]\n";
    return 2;
  }
  const std::string replay = AutopilotReplay(kLinkFrames);
  const std::string link = replay::EncodeLink("https://example.org/gobbler/", replay::LinkKind::Replay, replay);
  std::ofstream out(argv[1]);
  out << "{\"frames\": " << kLinkFrames << ", \"replay_bytes\": " << replay.size()
      << ", \"link_characters\": " << link.size();
  if (argc == 3) {
    const std::string longReplay = AutopilotReplay(kSeekFrames);
    std::ofstream(argv[2]) << longReplay;
    out << ", \"seek_frames\": " << kSeekFrames << ", \"kept_games\": " << KeptGames(longReplay);
  }
  out << "}\n";
  return out ? 0 : 1;
}
