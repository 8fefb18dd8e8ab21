// The desktop game's command line: a table of options (command_line.cpp), read into what the
// run asks for, and the usage that `gobbler --help` shows.
#pragma once

#include <string>
#include <vector>

#include "app/run_form.h"

struct CommandLine {
  enum class Action { Run, Help, Error };
  Action action = Action::Run;
  RunOptions run;        // Run: what the game runs with
  std::string error;     // Error: what is wrong with the arguments
  std::string replay{};  // Run: the replay file or link to show instead of a game; empty: a game
};

// What the maze of a link given to --level is called where a file's name would stand.
inline constexpr const char* kMazeLinkName = "the maze link";

// Reads the arguments after the program's name. An option's value follows it as the next
// argument or after "=" (--level FILE, --level=FILE). An unknown option, a missing or empty
// value, an option given twice and an argument that is no option are errors, and so is a maze
// link given to --level that cannot be read or is a replay's.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage line and every option with what it does.
std::string Usage();
