// A simple player for soaks and measurements: it walks the hero to the nearest food by a
// shortest way and, if asked, keeps a cell clear of the ghosts that can catch it.
#pragma once

#include <optional>

#include "shell/frmGobbler.h"

namespace sim {

// The arrow key of the hero's next step, or nullopt when it has nowhere better to go. With
// `keepClearOfGhosts`, while the hero is not super, the way passes no cell on or beside a living
// ghost; when no food can be reached so, the hero steps to the open cell farthest from them.
std::optional<int> AutopilotKey(const frmGobbler& form, bool keepClearOfGhosts);

}  // namespace sim
