// The run loop: start-up, then the frames with the script's messages, a trace line after each.
// It needs no window and no picture library, so the browser's test mode runs it too.
#include <algorithm>
#include <ostream>

#include "replay/replay.h"

namespace replay {

int RunFrames(const RunOptions& options, const std::vector<ScriptEvent>& script, std::ostream* trace,
              const FrameObserver& observer) {
  HeadlessPlatform::Options platformOptions;
  platformOptions.programFolder = options.dataDir;
  platformOptions.seed = options.seed;
  platformOptions.timesOfDay = options.timesOfDay;
  HeadlessPlatform platform(platformOptions);
  frmGobbler form(platform);

  // Served by frame, and within a frame in file order.
  std::vector<ScriptEvent> queue = script;
  std::stable_sort(queue.begin(), queue.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  auto next = queue.begin();

  // The events recorded since the last line: start-up's own belong to frame 0.
  TraceWriter writer;
  auto writeLine = [&](int frame) {
    if (trace) *trace << writer.Line(frame, form, platform.events) << '\n';
  };

  try {
    for (; next != queue.end() && next->frame == kStartUpFrame; ++next) platform.PushMessage(next->message);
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
    if (observer) observer(frame, form, platform);
    platform.events.clear();
  }
  return 0;
}

}  // namespace replay
