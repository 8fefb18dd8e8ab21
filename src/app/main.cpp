// The game: an SDL window running the form until the player quits. The command line
// (command_line.h) may give a maze to play; --help shows the options. Exit status: the game's
// own, or 2 for arguments it cannot use.
#include <iostream>
#include <vector>

#include "app/command_line.h"
#include "app/run_form.h"
#include "platform/sdl/sdl_platform.h"

int main(int argc, char** argv) {
  const CommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (commandLine.action) {
    case CommandLine::Action::Help:
      std::cout << Usage();
      return 0;
    case CommandLine::Action::Error:
      WriteErrorLine(commandLine.error);
      std::cerr << Usage();
      return 2;
    case CommandLine::Action::Run:
      break;
  }
  return RunForm<SdlPlatform>(commandLine.run);
}
