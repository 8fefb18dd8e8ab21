// The sounds the game plays: each file is named relative to the program folder and started
// without waiting for it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

struct SoundCue {
  std::string_view file;  // literal after the program folder
  std::uint32_t flags;
  bool onlyWithSoundOn;   // false only for the stop call, which always runs
};

namespace Cue {
inline constexpr SoundCue GameBeginning = {"\\sounds\\GAMEBEGINNING.wav", SND_ASYNC, true};
inline constexpr SoundCue Chomp = {"\\sounds\\gobchomp.wav", SND_ASYNC, true};
inline constexpr SoundCue SpecialFood = {"\\sounds\\fruiteat.wav", SND_ASYNC, true};
inline constexpr SoundCue GhostEaten = {"\\sounds\\GHOSTEATEN.wav", SND_ASYNC, true};
inline constexpr SoundCue Killed = {"\\sounds\\killed.wav", SND_ASYNC, true};
inline constexpr SoundCue Intermission = {"\\sounds\\interm.wav", SND_ASYNC, true};
// Stops whatever plays: the empty name, as the window closes.
inline constexpr SoundCue StopAll = {"", SND_ASYNC | SND_LOOP, false};
}  // namespace Cue

// Every cue that plays a file. The build makes each file from its recipe in data/sounds: the
// top CMakeLists.txt reads the names from this header.
inline constexpr std::array kSoundCues = {Cue::GameBeginning, Cue::Chomp,  Cue::SpecialFood,
                                          Cue::GhostEaten,    Cue::Killed, Cue::Intermission};
