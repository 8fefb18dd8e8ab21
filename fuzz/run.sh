#!/usr/bin/env bash
# fuzz/run.sh BUILD_DIR [TARGET...]: runs every fuzz target (or the ones named) for FUZZ_SECONDS
# (default 60) each, one after the other, seeded with our own files; a crash leaves its input in
# BUILD_DIR/fuzz/findings/.
set -euo pipefail
build=$1
shift
wanted=("$@")
seconds=${FUZZ_SECONDS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
findings=$build/fuzz/findings
mkdir -p "$findings"

run() {
  local target=$1
  shift
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " =~ " $target " ]]; then return 0; fi
  local corpus=$build/fuzz/corpus-$target
  mkdir -p "$corpus"
  local seeds
  for seeds in "$@"; do cp -n "$seeds" "$corpus"/ 2>/dev/null || true; done
  echo "fuzz: $target for ${seconds}s"
  local log=$build/fuzz/$target.log status=0
  "$build/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$findings/$target-" -print_final_stats=1 \
    "$corpus" >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|==|SUMMARY|Done)' "$log" || true
  if ls "$findings/$target-"* >/dev/null 2>&1; then
    echo "fuzz: $target found problems:"; ls "$findings/$target-"*; return 1
  fi
  # A target that could not start, or ended early, has tested nothing.
  local units
  units=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n1)
  if [ "$status" -ne 0 ] || [ "${units:-0}" -eq 0 ]; then
    echo "fuzz: $target did not run (exit status $status, ${units:-no} inputs tried); the end of $log:"
    tail -n 20 "$log"
    return 1
  fi
}

status=0
run level_reader_fuzz "$root"/data/leveldata/* || status=1
run sprite_sheet_fuzz "$build"/bin/gb.bmp "$root"/fuzz/seeds/sprite_sheet/* || status=1
run wav_cue_fuzz "$root"/fuzz/seeds/wav_cue/* "$build"/bin/sounds/gobchomp.wav || status=1
run sim_input_fuzz "$root"/tests/replays/*.input "$root"/fuzz/seeds/sim_input/* || status=1
run replay_link_fuzz "$root"/fuzz/seeds/replay_link/* || status=1
exit $status
