// The pictures and the program around the run loop.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "sim.h"

namespace sim {

std::filesystem::path PngPath(const std::filesystem::path& dir, int frame) {
  char name[32];
  // %05d pads to five digits, so frame 42 gives frame-00042.png. Larger frames take more digits,
  // and 32 bytes holds any int.
  std::snprintf(name, sizeof name, "frame-%05d.png", frame);
  return dir / name;
}

void SavePng(const Surface& picture, const std::filesystem::path& file) {
  // Our pixels are 0x00RRGGBB words, which SDL calls RGB888; SDL only reads them here.
  auto* pixels = const_cast<std::uint32_t*>(picture.pixels.data());
  // The surface borrows the pixel buffer rather than copying it. The unique_ptr frees only the
  // surface when the function leaves, including when it throws.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, picture.width, picture.height, 32, picture.width * 4,
                                         SDL_PIXELFORMAT_RGB888),
      &SDL_FreeSurface);
  // A failed surface creation and a nonzero IMG_SavePNG result both report SDL_GetError's text.
  if (!surface || IMG_SavePNG(surface.get(), file.c_str()) != 0)
    throw UsageError("cannot write " + file.string() + ": " + SDL_GetError());
}

int RunGame(const Options& options, const std::vector<replay::ScriptEvent>& script, std::ostream* trace,
            const replay::FrameObserver& observer) {
  // Without --png the caller's observer goes straight through. With it, the folder is made first,
  // so one that cannot be made fails before any frame runs.
  if (options.pngDir.empty()) return replay::RunFrames(options, script, trace, observer);
  std::error_code error;
  std::filesystem::create_directories(options.pngDir, error);
  if (error) throw UsageError("cannot make the folder " + options.pngDir + ": " + error.message());
  // The wrapper saves picGame for frames in pngFrames, which is every frame when the set is empty,
  // and then calls the caller's observer if there is one.
  return replay::RunFrames(options, script, trace, [&](int frame, const frmGobbler& form, HeadlessPlatform& platform) {
    if (options.pngFrames.Contains(frame)) SavePng(form.picGame, PngPath(options.pngDir, frame));
    if (observer) observer(frame, form, platform);
  });
}

int Main(const std::vector<std::string>& args, const std::string& defaultDataDir, std::ostream& out,
         std::ostream& err) {
  // Both caught error kinds print the message and the usage line to err and return kUsageExit.
  const auto refuse = [&err](const std::exception& error) {
    err << "gobbler-sim: " << error.what() << '\n' << kUsage << '\n';
    return kUsageExit;
  };
  try {
    const Options options = ParseArguments(args, defaultDataDir);
    if (options.help) {
      out << kUsage << '\n';
      return 0;
    }

    // run is a copy, so a replay can overwrite its RunOptions part while options keeps the command
    // line's values.
    Options run = options;
    replay::Script script;
    if (!options.inputFile.empty()) {
      std::ifstream input(options.inputFile);
      if (!input) throw UsageError("cannot read the input file " + options.inputFile);
      script = replay::ParseScript(input, options.inputFile);
    }
    // A replay plays on what it was played on, its own seed and clock, and its own frames.
    if (script.replay) {
      replay::CheckPlayedOn(*script.replay, options.dataDir, options.inputFile);
      // This assignment replaces only the RunOptions base; inputFile, traceFile, pngDir and
      // pngFrames stay as given. A given --frames is then put back.
      static_cast<replay::RunOptions&>(run) = replay::ReplayRun(*script.replay, options.dataDir);
      if (options.framesGiven) run.frames = options.frames;
    }

    std::ofstream traceFile;
    std::ostream* trace = nullptr;
    // "-" sends the trace to out, the same stream that --help prints to.
    if (options.traceFile == "-") {
      trace = &out;
    } else if (!options.traceFile.empty()) {
      traceFile.open(options.traceFile, std::ios::binary | std::ios::trunc);
      if (!traceFile) throw UsageError("cannot write the trace file " + options.traceFile);
      trace = &traceFile;
    }

    const int exitCode = RunGame(run, script.events, trace, {});
    // The flush is checked after the run, so a trace write that failed at any point becomes a
    // usage error and the exit code of the run is lost.
    if (trace && !trace->flush())
      throw UsageError("cannot write the trace " +
                       (options.traceFile == "-" ? "to standard output" : options.traceFile));
    return exitCode;
  } catch (const UsageError& error) {
    return refuse(error);
  } catch (const replay::InputError& error) {
    return refuse(error);
  }
}

}  // namespace sim
