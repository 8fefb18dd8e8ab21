// The game: an SDL window running the form until the player quits. No command line.
#include "platform/sdl/sdl_platform.h"
#include "shell/frmGobbler.h"

int main() {
  try {
    SdlPlatform platform;
    frmGobbler form(platform);
    form.Form_Activate();  // returns only by throwing ProgramEnded
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
  return 0;
}
