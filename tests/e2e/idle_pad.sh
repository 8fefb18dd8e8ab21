#!/usr/bin/env bash
# A game controller plugged in costs no idle processor: on a real X display, where the SDL
# window's wait can block, the platform's wait between frames sleeps through with a pad open.
# (Under the dummy driver every wait polls, so the test skips itself there.)
#   idle_pad.sh PROGRAM_DIR HELPER_DIR
source "$(dirname "$0")/common.sh"

start_display
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$helper_dir/desktop_input_test" \
  --gtest_filter=GamePad.AnAttachedPadLetsTheGameSleepBetweenFrames >"$work/test.log" 2>&1 ||
  fail "the wait with a pad open: $(cat "$work/test.log")"
grep -q '^\[  PASSED  \] 1 test' "$work/test.log" || fail "the test did not run: $(cat "$work/test.log")"
echo "PASS: with a pad open the wait between frames sleeps"
