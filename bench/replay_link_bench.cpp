// How long a replay's link is: the autopilot plays 1,500 frames on the shipped levels (Enter
// whenever the title shows), pressing its key as a player does, once for each change of way,
// recorded as the game records a session, its clock running as a
// real one does: a frame every 200 ms and a few milliseconds late now and then, from an
// afternoon's time, since the replay keeps the time of day of each frame that reads it. Writes
// the link's length as JSON for bench_table, and with REPLAY a replay of 9,000 frames so
// played, which the browser bench jumps through.
//   replay_link_bench OUT.json [REPLAY]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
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
      << ", \"link_characters\": " << link.size() << "}\n";
  if (argc == 3) std::ofstream(argv[2]) << AutopilotReplay(kSeekFrames);
  return out ? 0 : 1;
}
