// How a program runs the game: it makes its platform and runs the form on it from start-up to
// the program's end.
#pragma once

#include <concepts>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "shell/frmGobbler.h"

// What a program asks of a run besides making its platform.
struct RunOptions {
  std::string levelFile;  // played by every new game in place of the program's levels; empty: none
};

// Makes a P from args and runs the form on it until the game ends; returns the exit code, also
// when making the platform ended the program (a window that cannot be opened at all).
template <std::derived_from<Platform> P, typename... Args>
int RunForm(const RunOptions& options, Args&&... args) {
  try {
    P platform(std::forward<Args>(args)...);
    platform.SetLevelFile(options.levelFile);
    frmGobbler form(platform);
    form.Form_Activate();  // returns only by throwing ProgramEnded
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
  return 0;
}
