// The page's test mode, for the browser tests: index.html?test=1 with
//   seed=N      the random generator's seed, with a fixed time of day (default 1)
//   frames=N    frames to run, at most 1,000,000 (default 100)
//   input=PATH  an input script: a relative path inside the site, of at most 32 MB
//   trace=1     keep the trace (window.gobblerTrace), at most 64 MB
//   platform=web  play through the browser's own platform (its queue, waits and canvas), frame
//               by frame, instead of the replay core's headless game
// Any other value of these is refused with a message on the page, and the tab stays idle. The
// page's side is src/platform/web/site/test_hooks.js; web_main.cpp runs it.
#pragma once

// True when the page's address asks for the test mode.
bool TestModeAsked();
// Runs the test mode to its end, or shows on the page why it cannot.
void RunTestMode();
