// gobbler --replay FILE: a replay shown in the game's window at real speed, the player's input
// working its controls. The game it shows is played on the replay core's headless platform; the
// window shows its picture, its check marks and its window size, plays its sounds, and shows its
// pauses and message boxes for their time at the chosen speed.
#pragma once

#include <string>

// Shows the replay in the file or link until the player ends it; returns the exit code: 0, or 1
// for a replay that cannot be shown (the window says why, and so does stderr).
int WatchReplay(const std::string& fileOrLink);
