// The desktop game's command line: what each list of arguments asks for, and the usage.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ReadsOptionsAndRefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string levelFile;  // the level file asked for; none after an error
    std::string error;      // Error: the message
  };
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
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " [" + argument + "]";
    SCOPED_TRACE("gobbler" + shown);
    const CommandLine commandLine = ParseCommandLine(c.arguments);
    EXPECT_EQ(commandLine.action, c.action);
    EXPECT_EQ(commandLine.error, c.error);
    EXPECT_EQ(commandLine.run.levelFile, c.levelFile);
  }
}

TEST(CommandLine, UsageListsEveryOptionInAColumn) {
  const std::string usage = Usage();
  EXPECT_EQ(usage.rfind("usage: gobbler [OPTION]...\n", 0), 0u) << usage;
  const std::size_t level = usage.find("\n  --level FILE  play the level file FILE in every new game");
  const std::size_t help = usage.find("\n  --help        show this help and end\n");
  EXPECT_NE(level, std::string::npos) << usage;
  EXPECT_NE(help, std::string::npos) << usage;
}

}  // namespace
