// The page's replays: the session kept in memory as its replay (what Share packs into a link),
// and the watch mode, in which the page shows a replay (the last game, or a link's) at real
// speed on its canvas, the player's keys, taps and the watch bar working its controls. The
// page's side is src/platform/web/site/replays.js; web_main.cpp runs it.
#pragma once

#include <optional>
#include <string>

#include "replay/replay.h"

// The session of the page, from the start of the game's latest run; its replay is the link
// Share makes, and the game Watch shows.
std::optional<replay::Recorder>& PageSession();

// Shows the replay in `text` until the player leaves it for a game (the watch bar's Play, or
// Escape); `source` names it in messages. A text that is no replay of this site's levels and
// rules is refused with a message on the page, and the game goes on.
void WatchOnPage(const std::string& text, const std::string& source, bool fromLastGameStart);
// The same for the replay of the link that opened the page, if it carries one that unpacks (the
// page has said why when it does not).
void WatchPageLink();
