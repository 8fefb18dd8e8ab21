// Watching a replay: the player plays the recorded game frame by frame exactly as the replay core
// runs it, shows each pause of a frame on the way, jumps to any frame forwards or backwards with
// the same result, and marks where each game starts; links carry a replay or a maze whole, and a
// damaged or oversized link is refused with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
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

// The session above with more to land in: the screen size changed in play (to 3:1, then 1:2) and
// a pause by File > Pause.
std::string ResizedSessionReplay() {
  return "replay 1\nseed 5\nlevels " + replay::LevelsDigest(kProgramFolder) +
         "\ntime 4147293 +26 +25 +26 +26 +26 +26 +26 +26 +26 +25 +130 +25\n"
         "2 key Enter\n3 key Up\n8 key Left\n20 menu mnuHard\n24 key Right\n25 menu mnuThreeTimesOne\n"
         "27 menu mnuPause\n30 menu mnuPause\n31 key Down\n150 menu mnuEasy\n165 menu mnuTimesHalf\nframes 200\n";
}

// What a frame leaves for a window and for the frames after it: the trace line, the picture and
// the back buffer, and what the window shows around them (the game area's size and the menus'
// check marks).
struct Landing {
  std::string line;
  int width = 0;
  int height = 0;
  std::size_t picture = 0;     // a hash of the game area's pixels
  std::size_t backBuffer = 0;  // and of the back buffer's
  std::string window;
  bool operator==(const Landing&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Landing& landing) {
  return out << landing.line << " picture " << landing.width << "x" << landing.height << " #" << landing.picture
             << " back buffer #" << landing.backBuffer << " window " << landing.window;
}

std::size_t PixelsHash(const Surface& surface) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(surface.pixels.data()),
                                                        surface.pixels.size() * sizeof(std::uint32_t)));
}

Landing LandingOf(replay::TraceWriter& writer, const replay::Player& player) {
  const Surface& picture = player.Form().picGame;
  const HeadlessPlatform& game = player.Game();
  std::string window = std::to_string(game.GameAreaWidth()) + "x" + std::to_string(game.GameAreaHeight()) + " checked";
  for (std::size_t item = 0; item < kMenuItemCount; ++item)
    if (game.MenuChecked(static_cast<MenuItem>(item))) window += " " + std::to_string(item);
  return {writer.Line(player.Next() - 1, player.Form(), player.FrameEvents()),
          picture.width,
          picture.height,
          PixelsHash(picture),
          PixelsHash(player.Form().picBG),
          window};
}

TEST(Watching, AJumpLandsOnTheGameThatPlayingStraightThereGives) {
  constexpr int kEvery = 16;  // games kept at 0, 16, 32 ... 192
  // What each frame leaves, played straight through from the start: straight[n] after n frames.
  std::vector<Landing> straight;
  {
    replay::Player player(Parse(ResizedSessionReplay()), kProgramFolder, std::numeric_limits<int>::max());
    replay::TraceWriter writer;
    straight.push_back(LandingOf(writer, player));
    while (!player.Ended()) {
      player.Step();
      straight.push_back(LandingOf(writer, player));
    }
    ASSERT_EQ(player.Next(), 200);
  }
  struct Jump {
    int target;
    const char* what;
  };
  const Jump kJumps[] = {
      {120, "forwards from the start, across a game's start, a size change and a pause"},
      {7, "back, to before the first kept game after the start"},
      {48, "to a kept game"},
      {47, "just before a kept game"},
      {49, "just after a kept game"},
      {19, "back to just before New Game > Hard"},
      {21, "just after it"},
      {26, "just after the change to 3:1"},
      {29, "into the pause"},
      {0, "to the start"},
      {200, "to the end"},
      {151, "back, just after New Game > Easy"},
      {500, "past the end"},
      {166, "just after the change to 1:2"},
      {192, "to the last kept game"},
  };
  // A player that keeps its games as it goes, and one whose games a pass in the background kept.
  for (const bool keptInTheBackground : {false, true}) {
    replay::Player player(Parse(ResizedSessionReplay()), kProgramFolder, kEvery);
    if (keptInTheBackground) player.GameStarts();
    replay::TraceWriter writer;
    for (const Jump& jump : kJumps) {
      SCOPED_TRACE(std::string(jump.what) + (keptInTheBackground ? ", games kept in the background" : ""));
      player.Seek(jump.target);
      const int landed = std::min(jump.target, 200);
      ASSERT_EQ(player.Next(), landed);
      EXPECT_EQ(LandingOf(writer, player), straight[static_cast<std::size_t>(landed)]);
      // The frames after it play on from the same game: its generator, its clock, its input.
      for (int frame = landed; frame < landed + 3 && !player.Ended(); ++frame) {
        player.Step();
        EXPECT_EQ(LandingOf(writer, player), straight[static_cast<std::size_t>(frame + 1)]) << "frame " << frame;
      }
    }
    EXPECT_EQ(player.KeptCount(), 200 / kEvery + 1);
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
  // Back from the end: the game before it quit plays on, and quits again.
  player.Seek(3);
  EXPECT_FALSE(player.Ended());
  EXPECT_EQ(player.ExitCode(), std::nullopt);
  player.Seek(7);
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
