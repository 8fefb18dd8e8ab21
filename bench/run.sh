#!/usr/bin/env bash
# Usage: bench/run.sh BUILD_DIR [SITE_DIR]
#
# Every benchmark of `make bench` in one run, then one table of the results (bench_table):
#   - frame_bench: a play frame composed at each screen size beside a memcpy of the frame, our
#     StretchBlt beside SDL's; five repetitions in shuffled order, medians of processor time;
#   - sim_bench: gobbler-sim's frames per second;
#   - game_loop_bench in a real X window on a private Xvfb display, 10 s as the game runs and
#     10 s spinning on the clock instead, one after the other: processor use, frame timing,
#     start-up to the first title frame, peak memory; then 10 s of the paused game in full
#     screen on a 1920x1080 display with openbox;
#   - difficulty_bench: levels cleared and times caught per 10,000 frames on each difficulty by
#     a player that walks to the nearest dot and keeps a cell clear of the ghosts, and the share
#     of frames in games that last 2,000 frames or more;
#   - replay_link_bench: the link of the autopilot's 1,500-frame game, its clock a real one's;
#     and at each screen size the games the watch mode keeps along a 9,000-frame one for its
#     jumps: their bytes, and the processor time of the pass that keeps them;
#   - with SITE_DIR (build/web/site), web_bench.mjs: the browser build's bytes as sent with
#     brotli, page load to the first title frame and processor use while paused, in headless
#     Chromium, the maze editor's time from a painted cell to the redrawn maze and the bytes it
#     adds, and Lighthouse's scores for a phone on simulated 4G.
# Build it first (the Makefile's bench target does). Takes about two minutes and a half.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [SITE_DIR]" >&2
  exit 2
fi
bench_dir="$1/bench"
site_dir="${2:-}"
for program in frame_bench sim_bench game_loop_bench bench_table difficulty_bench replay_link_bench; do
  [ -x "$bench_dir/$program" ] || { echo "$0: no $bench_dir/$program; build the project first" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "$0: Xvfb is missing (scripts/install-deps installs it)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pids=()
cleanup() {
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

google_bench() {
  local name=$1
  shift
  echo "bench: $name" >&2
  "$bench_dir/$name" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/$name.json" --benchmark_out_format=json \
    "$@" >/dev/null 2>"$work/$name.err" || { cat "$work/$name.err" >&2; exit 1; }
}
google_bench frame_bench
google_bench sim_bench --benchmark_filter='BM_Sim/play'

# Displays of their own: Xvfb picks a free number and writes it to fd 3, and never starts afresh
# when its last client leaves (which drops a connection that arrives meanwhile). The full-screen
# display runs openbox, since without a window manager the X window keeps its size in full screen.
start_display() {
  local name=$1 size=$2
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/$name.display" 2>"$work/$name.err" &
  xvfb_pids+=($!)
  for _ in $(seq 100); do
    [ -s "$work/$name.display" ] && break
    sleep 0.05
  done
  [ -s "$work/$name.display" ] || { echo "$0: Xvfb did not start: $(cat "$work/$name.err")" >&2; exit 1; }
}
start_display window 640x480
start_display full 1920x1080
DISPLAY=":$(head -n1 "$work/full.display")" openbox >/dev/null 2>&1 &
xvfb_pids+=($!)
# A server just started is still busy with itself for a moment, which would be counted against
# the game's first timed frames.
sleep 1

game_loop() {
  local display=$1 report=$2
  shift 2
  echo "bench: game_loop_bench${*:+ $*} (10 s)" >&2
  # The launch time, taken just before the program starts, counts its start-up.
  DISPLAY=":$(head -n1 "$work/$display.display")" SDL_AUDIODRIVER=dummy GOBBLER_BENCH_LAUNCH_NS=$(date +%s%N) \
    timeout -s KILL 60 "$bench_dir/game_loop_bench" "$@" >"$work/$report" 2>"$work/$report.err" ||
    { cat "$work/$report.err" >&2; exit 1; }
}
game_loop window loop.json
game_loop window spin.json --spin
game_loop full full_screen.json --full-screen

echo "bench: replay_link_bench" >&2
"$bench_dir/replay_link_bench" "$work/link.json" "$work/long.replay"

web_report=()
if [ -n "$site_dir" ]; then
  echo "bench: web_bench.mjs (about 45 s)" >&2
  node "$(dirname "$0")/web_bench.mjs" "$site_dir" "$work/web.json" "$work/long.replay"
  web_report=("$work/web.json")
fi

"$bench_dir/bench_table" "$work/frame_bench.json" "$work/sim_bench.json" "$work/loop.json" "$work/spin.json" \
  "$work/full_screen.json" "$work/link.json" "${web_report[@]}"

echo
echo "How hard each difficulty is for the autopilot (5 seeds, the shipped levels in turn):"
"$bench_dir/difficulty_bench" 5
