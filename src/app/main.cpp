// The game: an SDL window running the form until the player quits. No command line.
#include "app/run_form.h"
#include "platform/sdl/sdl_platform.h"

int main() { return RunForm<SdlPlatform>(); }
