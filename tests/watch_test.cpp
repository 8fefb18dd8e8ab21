// Watching a replay: the player plays the recorded game frame by frame exactly as the replay core
// runs it, shows each pause of a frame on the way, jumps to any frame forwards or backwards with
// the same result, and marks where each game starts; links carry a replay or a maze whole, and a
// damaged or oversized link is refused with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "replay/link.h"
#include "replay/replay.h"

namespace {

// The shipped program folder, read as it is: the replays below are played on its levels.
const std::string kProgramFolder = GOBBLER_PROGRAM_DIR;

// Two games on the shipped levels: Enter, steering, a death on Hard and a new game on Easy.
std::string SessionReplay() {
  return "replay 1\nseed 5\nlevels " + replay::LevelsDigest(kProgramFolder) +
         "\ntime 4147293 +26 +25 +26 +26 +26 +26 +26 +26 +26 +25 +130 +25\n"
         "2 key Enter\n3 key Up\n8 key Left\n20 menu mnuHard\n24 key Right\n31 key Down\n150 menu mnuEasy\n"
         "frames 200\n";
}

replay::Script Parse(const std::string& text) {
  std::istringstream in(text);
  return replay::ParseScript(in, "replay");
}

// The trace lines of the replay as the replay core runs it.
std::vector<std::string> CoreTrace(const std::string& text) {
  const replay::Script script = Parse(text);
  std::ostringstream trace;
  replay::RunFrames(replay::ReplayRun(*script.replay, kProgramFolder), script.events, &trace);
  std::vector<std::string> lines;
  std::istringstream in(trace.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Watching, FrameByFrameThePlayerIsTheReplayCoresGame) {
  const std::vector<std::string> core = CoreTrace(SessionReplay());
  replay::Player player(Parse(SessionReplay()), kProgramFolder);
  replay::TraceWriter writer;
  int pauses = 0;
  for (int frame = 0; !player.Ended(); ++frame) {
    ASSERT_EQ(player.Next(), frame);
    player.Step([&](std::uint32_t milliseconds, const Surface& picture, std::string_view) {
      ++pauses;
      EXPECT_GT(milliseconds, 0u);
      EXPECT_EQ(&picture, &player.Form().picGame) << "the picture the game shows while it pauses";
    });
    ASSERT_LT(static_cast<std::size_t>(frame), core.size());
    ASSERT_EQ(writer.Line(frame, player.Form(), player.FrameEvents()), core[static_cast<std::size_t>(frame)]) << frame;
  }
  EXPECT_EQ(player.Next(), 200);
  EXPECT_GT(pauses, 0) << "the death on Hard pauses for its pictures";
}

TEST(Watching, AJumpLandsOnTheSameGameWhicheverWayItGoes) {
  const std::vector<std::string> core = CoreTrace(SessionReplay());
  replay::Player player(Parse(SessionReplay()), kProgramFolder);
  replay::TraceWriter writer;
  // Forwards, back to the start, back a little, past the end (to the end).
  for (const int target : {120, 7, 60, 59, 0, 500, 199}) {
    player.Seek(target);
    const int landed = std::min(target, 200);
    EXPECT_EQ(player.Next(), landed);
    if (landed == 0) continue;
    EXPECT_EQ(writer.Line(landed - 1, player.Form(), player.FrameEvents()), core[static_cast<std::size_t>(landed - 1)])
        << "after a jump to " << target;
  }
}

TEST(Watching, TheBarMarksEveryGamesStart) {
  replay::Player player(Parse(SessionReplay()), kProgramFolder);
  // Enter on the title, New Game > Hard in play, and New Game > Easy after the death on Hard
  // (only a game's own start counts: Enter or New Game, never a key in play).
  EXPECT_EQ(player.GameStarts(), (std::vector<int>{2, 20, 150}));
  EXPECT_EQ(player.Next(), 0) << "finding them leaves the player where it was";
}

TEST(Watching, AGameThatEndsItselfEndsTheReplay) {
  const std::string text =
      "replay 1\nseed 5\nlevels " + replay::LevelsDigest(kProgramFolder) + "\n2 key Enter\n6 menu mnuQuit\nframes 7\n";
  replay::Player player(Parse(text), kProgramFolder);
  player.Seek(7);
  EXPECT_TRUE(player.Ended());
  EXPECT_EQ(player.Next(), 7);
  EXPECT_EQ(player.ExitCode(), 0);
}

TEST(Watching, TheControlsPlayPauseStepSpeedUpAndStartAgain) {
  replay::Player player(Parse(SessionReplay()), kProgramFolder);
  replay::Watch watch(player);
  double now = 0;
  std::vector<std::uint32_t> pauses;  // real milliseconds shown
  const auto tick = [&] {
    return watch.Tick(
        now, [&](std::uint32_t milliseconds, const Surface&, std::string_view) { pauses.push_back(milliseconds); });
  };
  // 1x: a frame every 200 ms.
  EXPECT_TRUE(tick());
  EXPECT_EQ(watch.MsUntilDue(now), 200.0);
  now = 199;
  EXPECT_FALSE(tick());
  now = 200;
  EXPECT_TRUE(tick());
  EXPECT_EQ(player.Next(), 2);
  // Paused: nothing is due; Right plays one frame, then none again.
  watch.Command(WatchCommand::PlayOrPause, now);
  now = 5000;
  EXPECT_FALSE(watch.MsUntilDue(now).has_value());
  EXPECT_FALSE(tick());
  watch.Command(WatchCommand::StepFrame, now);
  EXPECT_TRUE(tick());
  EXPECT_FALSE(tick());
  EXPECT_EQ(player.Next(), 3);
  // Four times faster, at most 8x; slower, at least 1/2.
  for (int i = 0; i < 4; ++i) watch.Command(WatchCommand::Faster, now);
  EXPECT_EQ(watch.Speed(), 8.0);
  watch.Command(WatchCommand::PlayOrPause, now);
  EXPECT_TRUE(tick());
  EXPECT_EQ(watch.MsUntilDue(now), 25.0);
  for (int i = 0; i < 6; ++i) watch.Command(WatchCommand::Slower, now);
  EXPECT_EQ(watch.Speed(), 0.5);
  // To the end at 8x: the death's pauses are shown an eighth as long; the end pauses.
  for (int i = 0; i < 4; ++i) watch.Command(WatchCommand::Faster, now);
  while (!player.Ended()) {
    now += 25;
    tick();
  }
  ASSERT_FALSE(pauses.empty());
  for (const std::uint32_t milliseconds : pauses) EXPECT_LE(milliseconds, 2600u / 8) << "a pause at 8x";
  EXPECT_TRUE(watch.Paused());
  EXPECT_FALSE(watch.MsUntilDue(now).has_value());
  // Home: the start again; Space at the end plays from the start too; Escape ends the watching.
  watch.Command(WatchCommand::Restart, now);
  EXPECT_EQ(player.Next(), 0);
  watch.JumpTo(200, now);
  watch.Command(WatchCommand::PlayOrPause, now);
  EXPECT_EQ(player.Next(), 0);
  EXPECT_FALSE(watch.Paused());
  watch.Command(WatchCommand::End, now);
  EXPECT_TRUE(watch.Over());
  EXPECT_FALSE(tick());
}

TEST(Links, AReplayAndAMazeTravelWholeInALinkOfTheSite) {
  const std::string level = "[Ruvazav Gobbler Initailization File V1.0]\r\n2\r\n";
  for (const auto& [kind, text] : std::map<replay::LinkKind, std::string>{{replay::LinkKind::Replay, SessionReplay()},
                                                                          {replay::LinkKind::Maze, level}}) {
    const std::string link = replay::EncodeLink("https://example.org/gobbler/", kind, text);
    const std::string fragment = kind == replay::LinkKind::Replay ? "#replay=" : "#maze=";
    EXPECT_EQ(link.rfind("https://example.org/gobbler/" + fragment, 0), 0u) << link;
    EXPECT_EQ(link.find_first_of("+/=", link.find(fragment) + fragment.size()), std::string::npos) << "base64url";
    const replay::Link decoded = replay::DecodeLink(link);
    EXPECT_EQ(decoded.kind, kind);
    EXPECT_EQ(decoded.text, text);
    EXPECT_EQ(replay::DecodeLink(link.substr(link.find('#') + 1)).text, text) << "the fragment alone";
  }
}

TEST(Links, ADamagedOrOversizedLinkIsRefusedSayingWhy) {
  const std::string good = replay::EncodeLink("https://x/", replay::LinkKind::Replay, SessionReplay());
  const std::string data = good.substr(good.find('=') + 1);
  // A bomb: a megabyte and a bit of one letter packs into a few hundred bytes.
  const std::string bomb = replay::EncodeLink("https://x/", replay::LinkKind::Replay, std::string((1 << 20) + 1, 'a'));
  const std::string mazeBomb =
      replay::EncodeLink("https://x/", replay::LinkKind::Maze, std::string(64 * 1024 + 1, '1'));
  struct Case {
    std::string link;
    std::string says;
  };
  const Case cases[] = {
      {"https://x/#level=abc", "not a link to a replay or a maze"},
      {"https://x/", "not a link to a replay or a maze"},
      {"https://x/#replay=" + data.substr(0, data.size() / 2), "cut short or damaged"},
      {"https://x/#replay=" + data.substr(0, data.size() - 1) + "%", "not base64url"},
      {"https://x/#replay=" + data + "AAAA", "cut short or damaged"},
      {"https://x/#replay=" + std::string(1, data[0]), "cut short or damaged"},
      {bomb, "larger than 1024 KiB once unpacked"},
      {mazeBomb, "larger than 64 KiB once unpacked"},
      {"https://x/#replay=" + std::string(256 * 1024, 'A'), "longer than 256 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link.substr(0, 80));
    try {
      replay::DecodeLink(c.link);
      ADD_FAILURE() << "accepted";
    } catch (const replay::LinkError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

}  // namespace
