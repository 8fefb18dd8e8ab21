#!/usr/bin/env bash
# Usage: bench/game_loop.sh BUILD_DIR
#
# Runs BUILD_DIR/bench/game_loop_bench -- the real game loop for 10 s in a real X window on a
# private Xvfb display -- and prints its processor use and how late the frames start, with the
# aims (under 1 % of one core; 99th percentile within 2 ms) and whether they were met.
# Build it first (the Makefile's bench target does).
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
bench="$1/bench/game_loop_bench"
[ -x "$bench" ] || { echo "$0: no $bench; build the game_loop_bench target first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "$0: Xvfb is missing (scripts/install-deps installs it)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "$0: Xvfb did not start: $(cat "$work/xvfb.err")" >&2; exit 1; }

DISPLAY=":$(head -n1 "$work/display")" SDL_AUDIODRIVER=dummy timeout -s KILL 60 "$bench"
