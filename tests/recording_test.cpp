// Recorded games: what a live game's platform served, kept by the recorder, plays back in the
// replay core to the very same trace; a replay written along survives the program's end at any
// frame; and a replay that is damaged or was played on other levels or rules is refused with a
// message that says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "level/level_file.h"
#include "replay/replay.h"

namespace {

// The shipped program folder's sprite sheet and levels, in a folder of the test's own.
struct ShippedFolder {
  ShippedFolder() {
    const std::filesystem::path shipped(GOBBLER_PROGRAM_DIR);
    std::filesystem::copy_file(shipped / "gb.bmp", folder.Path() / "gb.bmp");
    std::filesystem::copy(shipped / "leveldata", folder.Path() / "leveldata");
  }
  std::string Path() const { return folder.Path().string(); }
  TempProgramFolder folder;
};

// A headless platform whose time of day runs with its counter, as a real clock does, from a
// morning hour whose ticks change within a second.
class RunningClockPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  double ClockTimeOfDay() const override { return 9 * 3600.0 + 0.123 + static_cast<double>(Counter()) / 1e7; }
};

// A live game on a running clock: start-up with the start-up messages, then frames, each with the
// messages that arrive before it, 201 to 203 ms apart; each frame's trace line as gobbler-sim
// writes it. The recorder watches from the start.
struct LiveGame {
  explicit LiveGame(const std::string& programFolder, std::uint64_t seed = 99) {
    HeadlessPlatform::Options options;
    options.programFolder = programFolder;
    options.seed = seed;
    platform = std::make_unique<RunningClockPlatform>(options);
    form = std::make_unique<frmGobbler>(*platform);
    recorder = std::make_unique<replay::Recorder>(*platform);
  }

  // Plays on to frame `until` (start-up first, if it has not run); arrivals[f] are the messages
  // that arrive before frame f (the start-up frame's before start-up). Returns the game's exit
  // code, or 0 when the frames ran out.
  int Play(int until, const std::map<int, std::vector<Message>>& arrivals,
           const std::function<void(int frame)>& afterFrame = {}) {
    const auto arrive = [&](int frame) {
      if (const auto found = arrivals.find(frame); found != arrivals.end())
        for (const Message& message : found->second) platform->PushMessage(message);
    };
    try {
      if (next == replay::kStartUpFrame) {
        arrive(replay::kStartUpFrame);
        form->Start_Up();
        next = 0;
      }
      for (; next < until; ++next) {
        arrive(next);
        try {
          form->Game_Frame();
        } catch (const ProgramEnded&) {
          WriteLine(next);
          throw;
        }
        WriteLine(next);
        if (afterFrame) afterFrame(next);
        platform->AdvanceMilliseconds(201 + next % 3);
      }
    } catch (const ProgramEnded& ended) {
      recorder->Finish();
      return ended.exitCode;
    }
    return 0;
  }

  void WriteLine(int frame) {
    trace += writer.Line(frame, *form, platform->events) + "\n";
    platform->events.clear();
  }

  std::unique_ptr<RunningClockPlatform> platform;
  std::unique_ptr<frmGobbler> form;
  std::unique_ptr<replay::Recorder> recorder;
  replay::TraceWriter writer;
  std::string trace;
  int next = replay::kStartUpFrame;  // the frame to play next
};

replay::Script Parse(const std::string& text, const std::string& source = "replay") {
  std::istringstream in(text);
  return replay::ParseScript(in, source);
}

// A script's events in order, each as its own event line.
std::vector<std::string> EventLines(const std::vector<replay::ScriptEvent>& events) {
  std::vector<std::string> lines;
  for (const replay::ScriptEvent& event : events) lines.push_back(replay::FormatEvent(event.frame, event.message));
  return lines;
}

// The trace of the replay played back by the replay core on the program folder.
std::string PlayBack(const std::string& text, const std::string& programFolder, int* exitCode = nullptr) {
  const replay::Script script = Parse(text);
  EXPECT_TRUE(script.replay.has_value()) << text;
  if (!script.replay) return "";
  replay::CheckPlayedOn(*script.replay, programFolder, "replay");
  std::ostringstream trace;
  const int code = replay::RunFrames(replay::ReplayRun(*script.replay, programFolder), script.events, &trace);
  if (exitCode) *exitCode = code;
  return trace.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "" when equal, else the first frame whose line differs, with both lines.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> want = Lines(expected);
  const std::vector<std::string> got = Lines(actual);
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string a = i < want.size() ? want[i] : "(no line)";
    const std::string b = i < got.size() ? got[i] : "(no line)";
    if (a != b) return "first difference at frame " + std::to_string(i) + "\nexpected: " + a + "\nactual:   " + b;
  }
  return "";
}

// A session with something of every kind: a size chosen during start-up, two games on Easy and
// Hard with wandering ghosts (each random turn mixes the running clock in), arrows, a look away
// and the pause taken back, a size change with a key queued behind it (served inside the size's
// handler), sounds off, a death, and Quit at the end.
const std::map<int, std::vector<Message>> kSession = {
    {replay::kStartUpFrame, {Message::Menu(MenuItem::mnuTimesTwo)}},
    {2, {Message::Key(KeyCode::Enter)}},
    {5, {Message::Key(KeyCode::Up)}},
    {9, {Message::Key(KeyCode::Left), Message::Key(65)}},
    {14, {Message::FocusLost()}},
    {18, {Message::Menu(MenuItem::mnuPause)}},
    {21, {Message::Menu(MenuItem::mnuThreeTimesOne), Message::Key(KeyCode::Down)}},
    {30, {Message::Menu(MenuItem::mnuSoundOff), Message::Key(KeyCode::Right)}},
    {44, {Message::Menu(MenuItem::mnuHard)}},
    {47, {Message::Key(KeyCode::Up)}},
    {60, {Message::Key(KeyCode::Left)}},
    {200, {Message::Menu(MenuItem::mnuEasy)}},
    {239, {Message::Menu(MenuItem::mnuQuit)}},
};

TEST(Recording, ALiveGamePlaysBackToItsOwnTraceFrameForFrame) {
  ShippedFolder folder;
  LiveGame live(folder.Path());
  ASSERT_EQ(live.Play(400, kSession), 0) << "Quit ends the session";
  const std::string text = live.recorder->Text();

  const replay::Script script = Parse(text);
  ASSERT_TRUE(script.replay.has_value());
  EXPECT_EQ(script.replay->frames, 240) << "every frame up to the one that ended the program";
  EXPECT_GT(script.replay->timeTicks.size(), 20u) << "the wandering ghosts read the clock:\n" << text;
  // The keys with letters go in keys lines, broken wherever another event comes between.
  const std::string events = text.substr(text.find("start "), text.find("frames ") - text.find("start "));
  EXPECT_EQ(events,
            "start menu mnuTimesTwo\nkeys 2 E +3 U +4 L\n9 key 65\n14 focus-lost\n18 menu mnuPause\n"
            "21 menu mnuThreeTimesOne\nkeys 21 D\n30 menu mnuSoundOff\nkeys 30 R\n44 menu mnuHard\n"
            "keys 47 U +13 L\n200 menu mnuEasy\n239 menu mnuQuit\n");

  int exitCode = -1;
  EXPECT_EQ(FirstDifference(live.trace, PlayBack(text, folder.Path(), &exitCode)), "") << text;
  EXPECT_EQ(exitCode, 0);
}

TEST(Recording, TheReplayOfAnUnfinishedSessionHoldsEveryFrameBegun) {
  ShippedFolder folder;
  LiveGame live(folder.Path());
  std::map<int, std::string> replays;  // by the frame after which it was taken, between frames
  live.Play(120, kSession, [&](int frame) {
    if (frame % 37 == 0) replays[frame] = live.recorder->Text();
  });
  for (const auto& [frame, text] : replays) {
    SCOPED_TRACE("taken after frame " + std::to_string(frame));
    const replay::Script script = Parse(text);
    ASSERT_TRUE(script.replay.has_value());
    EXPECT_EQ(script.replay->frames, frame + 1) << "the frames begun";
    const std::vector<std::string> lines = Lines(live.trace);
    std::string expected;
    for (int i = 0; i <= frame; ++i) expected += lines[static_cast<std::size_t>(i)] + "\n";
    EXPECT_EQ(FirstDifference(expected, PlayBack(text, folder.Path())), "");
  }
}

TEST(Recording, AReplayWrittenAlongHoldsEveryWholeFrameWheneverTheProgramStops) {
  ShippedFolder folder;
  TempProgramFolder out;
  const std::string file = (out.Path() / "session.replay").string();
  LiveGame live(folder.Path());
  live.Play(3, {});  // the file is asked for after the game began: it starts with what came before
  std::string error;
  ASSERT_TRUE(live.recorder->WriteAlongTo(file, error)) << error;

  const auto fileText = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  std::map<int, std::string> snapshots;  // the file as a kill right after that frame leaves it
  live.Play(400, kSession, [&](int frame) {
    if (frame % 29 == 0) snapshots[frame] = fileText();
  });

  const std::vector<std::string> lines = Lines(live.trace);
  for (const auto& [frame, text] : snapshots) {
    SCOPED_TRACE("killed after frame " + std::to_string(frame));
    // Every frame before the one in progress: the file is brought up to date as a frame begins.
    const replay::Script script = Parse(text);
    ASSERT_TRUE(script.replay.has_value());
    EXPECT_EQ(script.replay->frames, frame);
    // A write cut short by the kill is left out.
    const replay::Script cut = Parse(text + "57 key Le");
    EXPECT_EQ(cut.events.size(), script.events.size());
    std::string expected;
    for (int i = 0; i < frame; ++i) expected += lines[static_cast<std::size_t>(i)] + "\n";
    EXPECT_EQ(FirstDifference(expected, PlayBack(text, folder.Path())), "");
  }
  // Finished, the file plays the same game as the replay kept in memory.
  EXPECT_EQ(FirstDifference(PlayBack(live.recorder->Text(), folder.Path()), PlayBack(fileText(), folder.Path())), "");
  EXPECT_EQ(Parse(fileText()).replay->frames, Parse(live.recorder->Text()).replay->frames);
}

TEST(Recording, AFrameWithoutInputWritesOnlyItsCount) {
  ShippedFolder folder;
  TempProgramFolder out;
  const std::string file = (out.Path() / "title.replay").string();
  LiveGame live(folder.Path());
  std::string error;
  ASSERT_TRUE(live.recorder->WriteAlongTo(file, error)) << error;
  live.Play(50, {});  // the title: no input, no clock
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.substr(text.find("levels ")), "levels " + replay::LevelsDigest(folder.Path()) + "\nframes 49\n");
}

TEST(Recording, ADamagedReplayIsRefusedSayingWhatIsWrong) {
  const std::string good =
      "replay 1\nseed 5\nlevels 0123456789abcdef\ntime 5529600 +26\n0 key Enter\n3 key Up\nframes 10\n";
  ASSERT_NO_THROW(Parse(good));
  struct Case {
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {"replay 7\nseed 5\n", "a replay of another version of the game's rules (replay 7; this game plays replay 1)"},
      {"0 key Enter\nreplay 1\n", "line 2: the replay line must come first"},
      {"replay\n", "line 1: expected replay and its version number"},
      {"replay 1\nseed 5\nseed 6\n", "line 3: a second seed line"},
      {"replay 1\nseed -5\n", "line 2: expected a whole number for the seed"},
      {"replay 1\nlevels 0123\n", "line 2: expected the levels' digest, 16 hex digits"},
      {"replay 1\ntime +3\n", "line 2: the first time of day must be whole ticks since midnight"},
      {"replay 1\ntime 11059200\n", "line 2: expected a time of day from 0 to 11059199 ticks of 1/128 s"},
      {"replay 1\ntime 5 -6\n", "line 2: expected a time of day from 0"},
      {"replay 1\ntime\n", "line 2: expected time and one or more times of day"},
      {"replay 1\nframes 1000001\n", "line 2: expected a frame count from 0 to 1000000"},
      {"replay 1\nspeed 2\n", "line 2: unknown line \"speed\""},
      {"replay 1\nseed 5\nlevels 0123456789abcdef\nframes 3\n4 key Up\n",
       "line 5: the frames line must be the replay's last"},
      {"replay 1\nseed 5\nlevels 0123456789abcdef\n3 key Up\nframes 3\n",
       "line 4: an event in frame 3, beyond the replay's 3 frames"},
      {"replay 1\nseed 5\nlevels 0123456789abcdef\nframes 30", "the replay has no frames line (was it cut short?)"},
      {"replay 1\nlevels 0123456789abcdef\nframes 3\n", "the replay has no seed line"},
      {"replay 1\nseed 5\n2 jump\nframes 3\n", "line 3: unknown event \"jump\""},
      {"replay 1\nseed 5\nlevels 0123456789abcdef\nkeys 0 E +2 U +1 L\nframes 3\n",
       "line 4: an event in frame 3, beyond the replay's 3 frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Parse(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const replay::InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

TEST(Recording, AGameOnAMazeOfOnesOwnCarriesTheMazeAndPlaysAnywhere) {
  ShippedFolder folder;
  TempProgramFolder mine;
  // Level 4 as a maze of one's own, with LF line ends and blanks before an item, as a designer
  // may leave it.
  std::ifstream in(folder.folder.Path() / "leveldata" / "level4.gob", std::ios::binary);
  std::string maze((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::erase(maze, '\r');
  maze.replace(maze.find("[LevelID]"), 9, "  [LevelID]");
  mine.WriteFile("mine.gob", maze);

  LiveGame live(folder.Path());
  live.platform->SetLevelFile((mine.Path() / "mine.gob").string(), kLevelFileMaxBytes);
  live.recorder = std::make_unique<replay::Recorder>(*live.platform);  // as a program makes it, after the level
  ASSERT_EQ(live.Play(400, kSession), 0);
  const std::string text = live.recorder->Text();
  const replay::Script script = Parse(text);
  ASSERT_TRUE(script.replay && script.replay->maze) << text;
  EXPECT_NE(text.find("\nmaze   [LevelID]\n"), std::string::npos) << "its lines as they stand:\n" << text;
  EXPECT_EQ(script.replay->levelsDigest, replay::MazeDigest(*script.replay->maze));

  // Played on a program folder with other levels, or none: the maze is the replay's own.
  TempProgramFolder elsewhere;
  std::filesystem::copy_file(folder.folder.Path() / "gb.bmp", elsewhere.Path() / "gb.bmp");
  EXPECT_EQ(FirstDifference(live.trace, PlayBack(text, elsewhere.Path().string())), "");

  // A maze changed on the way is refused.
  std::string changed = text;
  changed.replace(changed.find("\nmaze 0"), 7, "\nmaze 1");
  try {
    replay::CheckPlayedOn(*Parse(changed).replay, elsewhere.Path().string(), "replay");
    ADD_FAILURE() << "a changed maze was accepted";
  } catch (const replay::InputError& error) {
    EXPECT_NE(std::string(error.what()).find("the replay's maze is not the one it was played on"), std::string::npos)
        << error.what();
  }
}

TEST(Recording, AKeysLineReadsAsTheEventLinesItStandsFor) {
  struct Case {
    const char* keys;
    const char* lines;
  };
  const Case cases[] = {
      {"keys 57 L +6 U +4 R D\n", "57 key Left\n63 key Up\n67 key Right\n67 key Down\n"},
      {"keys start E +1 L\n", "start key Enter\n0 key Left\n"},
      {"keys 3 U +0 D +2 +1 E\n", "3 key Up\n3 key Down\n6 key Enter\n"},
      {"\tkeys\t4 U  +1\tL \r\n# and on\n", "4 key Up\n5 key Left\n"},
      {"keys 2 E\n2 menu mnuPause\nkeys 2 L +1 D\n1 key 65\n",
       "2 key Enter\n2 menu mnuPause\n2 key Left\n3 key Down\n1 key 65\n"},
      {"keys 2147483646 L +1 R\n", "2147483646 key Left\n2147483647 key Right\n"},
      {"replay 1\nseed 5\nlevels 0123456789abcdef\nkeys 0 E +3 D\nframes 4\n",
       "replay 1\nseed 5\nlevels 0123456789abcdef\n0 key Enter\n3 key Down\nframes 4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const replay::Script keys = Parse(c.keys);
    const replay::Script lines = Parse(c.lines);
    EXPECT_EQ(EventLines(keys.events), EventLines(lines.events));
    EXPECT_EQ(keys.replay.has_value(), lines.replay.has_value());
    // Served as the lines are: in frame order, and within a frame in the order written.
    replay::EventFeed keysFeed(keys.events);
    replay::EventFeed linesFeed(lines.events);
    EXPECT_EQ(EventLines(keysFeed.Events()), EventLines(linesFeed.Events()));
  }
}

TEST(Recording, EventsWrittenAsAReplayHoldsThemReadBackTheSameInTheSameOrder) {
  std::string manyKeys;
  for (int frame = 0; frame < 70; ++frame)
    manyKeys += std::to_string(frame * 3 / 2) + (frame % 2 ? " key Up\n" : " key Left\n");
  const std::string cases[] = {
      "start key Enter\nstart key Left\n0 key Up\n",
      "5 key Up\n3 key Left\n3 key Right\n9 key Down\n",  // out of frame order, as a script's lines may be
      "1 key Left\n1 key 65\n1 key Right\n2 menu mnuEasy\n2 key Down\n3 close\n4 focus-lost\n4 key Enter\n",
      manyKeys,
  };
  for (const std::string& lines : cases) {
    SCOPED_TRACE(lines);
    const replay::Script script = Parse(lines, "script");
    std::string written;
    replay::AppendEvents(written, script.events);
    EXPECT_EQ(EventLines(Parse(written, "written").events), EventLines(script.events)) << written;
    for (const std::string& line : Lines(written))
      EXPECT_LE(std::count(line.begin(), line.end(), ' '), 2 * 32) << "at most 32 keys a line, so that it reads well";
  }
}

TEST(Recording, AReplayOfOtherLevelsIsRefusedAndOneOfTheseLevelsIsNot) {
  ShippedFolder folder;
  LiveGame live(folder.Path());
  live.Play(10, {{2, {Message::Key(KeyCode::Enter)}}});
  const replay::Script script = Parse(live.recorder->Text());
  ASSERT_TRUE(script.replay.has_value());
  EXPECT_NO_THROW(replay::CheckPlayedOn(*script.replay, folder.Path(), "replay"));

  // A new picture changes nothing; a changed level does.
  std::filesystem::remove(folder.folder.Path() / "gb.bmp");
  EXPECT_NO_THROW(replay::CheckPlayedOn(*script.replay, folder.Path(), "replay"));
  std::ofstream(folder.folder.Path() / "leveldata" / "level5.gob", std::ios::app) << "\r\n";
  try {
    replay::CheckPlayedOn(*script.replay, folder.Path(), "replay");
    ADD_FAILURE() << "a changed level5.gob was accepted";
  } catch (const replay::InputError& error) {
    EXPECT_NE(std::string(error.what()).find("replay: a replay of a game on other levels"), std::string::npos)
        << error.what();
  }
}

TEST(Recording, EveryLoopIsServedStartUpFirstThenEachFrameInTheScriptsOrder) {
  // Lines out of frame order, and two in one frame: each frame gets its own in the file's order.
  const replay::Script script = Parse("3 key Left\nstart key Enter\n1 key Up\n3 key Right\n1 key Down\n", "script");
  replay::EventFeed feed(script.events);
  const auto lines = [](std::span<const replay::ScriptEvent> events) {
    std::vector<int> numbers;
    for (const replay::ScriptEvent& event : events) numbers.push_back(event.line);
    return numbers;
  };
  EXPECT_EQ(lines(feed.Serve(replay::kStartUpFrame)), (std::vector<int>{2}));
  EXPECT_EQ(lines(feed.Serve(0)), (std::vector<int>{}));
  EXPECT_EQ(lines(feed.Pending(1)), (std::vector<int>{3, 5})) << "a look ahead serves nothing";
  EXPECT_EQ(lines(feed.Serve(1)), (std::vector<int>{3, 5}));
  EXPECT_EQ(lines(feed.Serve(1)), (std::vector<int>{})) << "served once only";
  EXPECT_EQ(lines(feed.Serve(3)), (std::vector<int>{1, 4})) << "frame 2 skipped";
  feed.Rewind();
  EXPECT_EQ(lines(feed.Serve(replay::kStartUpFrame)), (std::vector<int>{2}));
  EXPECT_EQ(lines(feed.Serve(3)), (std::vector<int>{1, 4})) << "a frame not asked for is passed over";
}

}  // namespace
