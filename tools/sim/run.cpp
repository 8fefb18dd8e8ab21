// The run loop, the pictures and the program around them.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "sim.h"

namespace sim {

std::filesystem::path PngPath(const std::filesystem::path& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05d.png", frame);
  return dir / name;
}

void SavePng(const Surface& picture, const std::filesystem::path& file) {
  // Our pixels are 0x00RRGGBB words, which SDL calls RGB888; SDL only reads them here.
  auto* pixels = const_cast<std::uint32_t*>(picture.pixels.data());
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, picture.width, picture.height, 32, picture.width * 4,
                                         SDL_PIXELFORMAT_RGB888),
      &SDL_FreeSurface);
  if (!surface || IMG_SavePNG(surface.get(), file.c_str()) != 0)
    throw UsageError("cannot write " + file.string() + ": " + SDL_GetError());
}

int RunGame(const Options& options, const std::vector<ScriptEvent>& script, std::ostream* trace,
            const FrameObserver& observer) {
  HeadlessPlatform::Options platformOptions;
  platformOptions.programFolder = options.dataDir;
  platformOptions.seed = options.seed;
  HeadlessPlatform platform(platformOptions);
  frmGobbler form(platform);

  // Served by frame, and within a frame in file order.
  std::vector<ScriptEvent> queue = script;
  std::stable_sort(queue.begin(), queue.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  auto next = queue.begin();

  if (!options.pngDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.pngDir, error);
    if (error) throw UsageError("cannot make the folder " + options.pngDir + ": " + error.message());
  }

  // The events recorded since the last line: start-up's own belong to frame 0.
  TraceWriter writer;
  auto writeLine = [&](int frame) {
    if (trace) *trace << writer.Line(frame, form, platform.events) << '\n';
  };

  try {
    form.Start_Up();
  } catch (const ProgramEnded& ended) {
    writeLine(0);
    return ended.exitCode;
  }

  for (int frame = 0; frame < options.frames; ++frame) {
    for (; next != queue.end() && next->frame == frame; ++next) platform.PushMessage(next->message);
    try {
      form.Game_Frame();
    } catch (const ProgramEnded& ended) {
      // The frame never finished: its line ends with the end event, and it presents no picture.
      writeLine(frame);
      return ended.exitCode;
    }
    writeLine(frame);
    if (!options.pngDir.empty() && options.pngFrames.Contains(frame))
      SavePng(form.picGame, PngPath(options.pngDir, frame));
    if (observer) observer(frame, form, platform);
    platform.events.clear();
  }
  return 0;
}

int Main(const std::vector<std::string>& args, const std::string& defaultDataDir, std::ostream& out,
         std::ostream& err) {
  try {
    const Options options = ParseArguments(args, defaultDataDir);
    if (options.help) {
      out << kUsage << '\n';
      return 0;
    }

    std::vector<ScriptEvent> script;
    if (!options.inputFile.empty()) {
      std::ifstream input(options.inputFile);
      if (!input) throw UsageError("cannot read the input file " + options.inputFile);
      script = ParseInput(input, options.inputFile);
    }

    std::ofstream traceFile;
    std::ostream* trace = nullptr;
    if (options.traceFile == "-") {
      trace = &out;
    } else if (!options.traceFile.empty()) {
      traceFile.open(options.traceFile, std::ios::binary | std::ios::trunc);
      if (!traceFile) throw UsageError("cannot write the trace file " + options.traceFile);
      trace = &traceFile;
    }

    const int exitCode = RunGame(options, script, trace, {});
    if (trace && !trace->flush())
      throw UsageError("cannot write the trace " +
                       (options.traceFile == "-" ? "to standard output" : options.traceFile));
    return exitCode;
  } catch (const UsageError& error) {
    err << "gobbler-sim: " << error.what() << '\n' << kUsage << '\n';
    return kUsageExit;
  }
}

}  // namespace sim
