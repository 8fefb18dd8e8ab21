// How a program runs the game: it makes its platform and runs the form on it from start-up to
// the program's end, recording the session as it goes.
#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "level/level_file.h"
#include "platform/platform.h"
#include "replay/replay.h"
#include "shell/frmGobbler.h"

// A level file's text held in memory (the page's maze, a maze link), and what it is called where
// a file's name would stand.
struct HeldLevel {
  std::string name;
  std::string text;
};

// What a program asks of a run besides making its platform.
struct RunOptions {
  std::string levelFile;               // played by every new game in place of the program's levels; empty: none
  std::optional<HeldLevel> heldLevel;  // the same, held in memory
  std::string recordFile;              // the session's replay, written as the game goes; empty: none
  // Told of the form as the run makes it (the page's live trace for the browser tests).
  std::function<void(const frmGobbler&)> formMade;
};

// What a maze held in memory is called where its file's name would stand.
inline constexpr const char* kPageMazeName = "the maze drawn in the page";

// What a run could not do before its game began: a replay file that cannot be written.
inline constexpr int kRunRefused = 1;

// Makes a P from args and runs the form on it until the game ends; returns the exit code, also
// when making the platform ended the program (a window that cannot be opened at all). `session`
// records the run from its start, in memory (and in options.recordFile), and keeps its replay
// when the run is over.
template <std::derived_from<Platform> P, typename... Args>
int RunForm(const RunOptions& options, std::optional<replay::Recorder>& session, Args&&... args) {
  try {
    P platform(std::forward<Args>(args)...);
    if (!options.levelFile.empty()) platform.SetLevelFile(options.levelFile, kLevelFileMaxBytes);
    if (options.heldLevel) platform.SetLevelText(options.heldLevel->name, options.heldLevel->text);
    session.emplace(platform);
    // The recording stops with the run, however it ends, while its platform is still there.
    struct Finish {
      replay::Recorder& recorder;
      ~Finish() { recorder.Finish(); }
    } finish{*session};
    if (!options.recordFile.empty()) {
      std::string error;
      if (!session->WriteAlongTo(options.recordFile, error)) {
        platform.LogError(error);
        platform.MsgBox("The replay cannot be recorded: " + error, std::string(kApplicationTitle));
        return kRunRefused;
      }
    }
    if constexpr (requires { platform.OfferReplaySaving([] { return std::string(); }); })
      platform.OfferReplaySaving([&recorder = *session] { return recorder.Text(); });
    frmGobbler form(platform);
    if (options.formMade) options.formMade(form);
    form.Form_Activate();  // returns only by throwing ProgramEnded
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
  return 0;
}
