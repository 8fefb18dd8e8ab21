#!/usr/bin/env bash
# fuzz/run.sh BUILD_DIR: runs every fuzz target for FUZZ_SECONDS (default 60) each, seeded
# with our own files; a crash leaves its input in BUILD_DIR/fuzz/findings/.
set -euo pipefail
build=$1
seconds=${FUZZ_SECONDS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
findings=$build/fuzz/findings
mkdir -p "$findings"

run() {
  local target=$1 seeds=$2
  local corpus=$build/fuzz/corpus-$target
  mkdir -p "$corpus"
  cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "fuzz: $target for ${seconds}s"
  "$build/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$findings/$target-" -print_final_stats=1 \
    "$corpus" 2>&1 | grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|==|SUMMARY|Done)' || true
  if ls "$findings/$target-"* >/dev/null 2>&1; then
    echo "fuzz: $target found problems:"; ls "$findings/$target-"*; return 1
  fi
}

run level_reader_fuzz "$root/data/leveldata"
