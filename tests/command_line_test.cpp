// The desktop game's command line: what each list of arguments asks for, and the usage.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/link.h"

namespace {

using Action = CommandLine::Action;

// Each case lists the arguments and the action, level file and error they must give, plus the
// record and replay files where a case names them.
TEST(CommandLine, ReadsOptionsAndRefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string levelFile;  // the level file asked for; none after an error
    std::string error;      // Error: the message
    // These default to empty, so the cases without record or replay files can leave them out.
    std::string recordFile = "";
    std::string replay = "";
  };
  // The cases show the rules: a value after '=' is split at the first '=', so "--level=a=b.gob"
  // gives "a=b.gob"; an empty value, no value, or a value starting with "--" counts as no FILE;
  // --help after a level still asks for Help and keeps the level.
  const Case cases[] = {
      {{}, Action::Run, "", ""},
      {{"--level", "mazes/my maze.gob"}, Action::Run, "mazes/my maze.gob", ""},
      {{"--level=mazes/mine.gob"}, Action::Run, "mazes/mine.gob", ""},
      {{"--level=a=b.gob"}, Action::Run, "a=b.gob", ""},
      {{"--help"}, Action::Help, "", ""},
      {{"--level", "mine.gob", "--help"}, Action::Help, "mine.gob", ""},
      {{"--bogus"}, Action::Error, "", "unknown option --bogus"},
      {{"--bogus=1"}, Action::Error, "", "unknown option --bogus"},
      {{"-level", "mine.gob"}, Action::Error, "", "unexpected argument \"-level\""},
      {{"mine.gob"}, Action::Error, "", "unexpected argument \"mine.gob\""},
      {{"--level"}, Action::Error, "", "--level needs a FILE"},
      {{"--level="}, Action::Error, "", "--level needs a FILE"},
      {{"--level", ""}, Action::Error, "", "--level needs a FILE"},
      {{"--level", "--help"}, Action::Error, "", "--level needs a FILE"},
      {{"--level", "a.gob", "--level", "b.gob"}, Action::Error, "", "--level is given twice"},
      {{"--help=yes"}, Action::Error, "", "--help takes no value"},
      {{"--level", "a.gob", "b.gob"}, Action::Error, "", "unexpected argument \"b.gob\""},
      {{"--record", "game.replay"}, Action::Run, "", "", "game.replay"},
      {{"--level", "a.gob", "--record=a.replay"}, Action::Run, "a.gob", "", "a.replay"},
      {{"--replay", "game.replay"}, Action::Run, "", "", "", "game.replay"},
      {{"--replay=https://x/#replay=AB"}, Action::Run, "", "", "", "https://x/#replay=AB"},
      {{"--record"}, Action::Error, "", "--record needs a FILE"},
      {{"--replay", "a.replay", "--record", "b.replay"},
       Action::Error,
       "",
       "--replay shows a replay and plays no game: it goes with no --level or --record"},
      {{"--level", "a.gob", "--replay", "a.replay"},
       Action::Error,
       "",
       "--replay shows a replay and plays no game: it goes with no --level or --record"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " [" + argument + "]";
    // Each argument is shown in brackets, so an empty argument appears as "[]" and one with spaces
    // stays readable in the failure trace.
    SCOPED_TRACE("gobbler" + shown);
    const CommandLine commandLine = ParseCommandLine(c.arguments);
    EXPECT_EQ(commandLine.action, c.action);
    EXPECT_EQ(commandLine.error, c.error);
    EXPECT_EQ(commandLine.run.levelFile, c.levelFile);
    // On an error only the level file is checked, and it must be empty; record and replay are not
    // compared then.
    if (c.action != Action::Error) {
      EXPECT_EQ(commandLine.run.recordFile, c.recordFile);
      EXPECT_EQ(commandLine.replay, c.replay);
    }
  }
}

// A maze link given to --level is decoded during parsing into heldLevel, which leaves levelFile
// empty and must return the maze text byte for byte.
TEST(CommandLine, AMazeLinkIsReadIntoTheMazeItCarriesOrRefusedSayingWhy) {
  const std::string maze = "[Level]\nany text: the game reads it when a game starts\n";
  const std::string link = replay::EncodeLink("https://example.org/gobbler/", replay::LinkKind::Maze, maze);
  const std::string replayLink =
      replay::EncodeLink("https://example.org/gobbler/", replay::LinkKind::Replay, "replay 1\nframes 1\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--level", link}, {"--level=" + link, "--record", "a.replay"}}) {
    const CommandLine commandLine = ParseCommandLine(arguments);
    ASSERT_EQ(commandLine.action, Action::Run) << commandLine.error;
    EXPECT_EQ(commandLine.run.levelFile, "");
    ASSERT_TRUE(commandLine.run.heldLevel);
    EXPECT_EQ(commandLine.run.heldLevel->name, kMazeLinkName);
    EXPECT_EQ(commandLine.run.heldLevel->text, maze);
  }
  // Three refusals follow: a replay link, a link with its last four characters cut off so the maze
  // does not unpack, and a link with '*', which is not base64url. Each must give Error and no held
  // level.
  const struct {
    std::string link;
    std::string error;
  } refused[] = {
      {replayLink, "--level takes a maze link, not a replay link (--replay shows one)"},
      {link.substr(0, link.size() - 4), "--level: the link is cut short or damaged (its maze does not unpack)"},
      {"https://example.org/#maze=AB*D", "--level: the link is damaged: it holds a character that is not base64url"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.link);
    const CommandLine commandLine = ParseCommandLine({"--level", c.link});
    EXPECT_EQ(commandLine.action, Action::Error);
    EXPECT_EQ(commandLine.error, c.error);
    EXPECT_FALSE(commandLine.run.heldLevel);
  }
}

TEST(CommandLine, UsageListsEveryOptionInAColumn) {
  const std::string usage = Usage();
  // Finding the text at position 0 checks that the usage starts with this line.
  EXPECT_EQ(usage.rfind("usage: gobbler [OPTION]...\n", 0), 0u) << usage;
  // Each option is matched as a whole line with its leading newline, so the descriptions must
  // start at column 17 and their continuation lines must be indented to match. A change to the
  // wording or the padding breaks this test.
  const std::size_t level = usage.find(
      "\n  --level FILE   play the level file FILE (or a maze link) in every new game, whatever level it\n"
      "                 names next\n");
  const std::size_t record = usage.find("\n  --record FILE  write the session's replay to FILE as the game goes\n");
  const std::size_t replay = usage.find(
      "\n  --replay FILE  show the replay in FILE (or a replay link) instead of playing: Space plays and pauses,\n"
      "                 Right steps, + and - change the speed, Home starts again, Escape ends\n");
  const std::size_t help = usage.find("\n  --help         show this help and end\n");
  // Only presence is checked, not the order of the options, even though each position is stored.
  EXPECT_NE(record, std::string::npos) << usage;
  EXPECT_NE(replay, std::string::npos) << usage;
  EXPECT_NE(level, std::string::npos) << usage;
  EXPECT_NE(help, std::string::npos) << usage;
}

}  // namespace
