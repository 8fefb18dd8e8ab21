#!/usr/bin/env bash
# fuzz/run.sh on a build folder of stand-ins: a target that ran passes; one that is missing,
# cannot start, stops with an error or tries no input fails the run, which names it.
#   fuzz_run_test.sh FUZZ_RUN_SCRIPT
set -euo pipefail
run_sh=${1:?usage: fuzz_run_test.sh FUZZ_RUN_SCRIPT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every target run.sh runs, by its own list.
mapfile -t targets < <(sed -n 's/^run \([a-z_]*\) .*/\1/p' "$run_sh")
ran='echo "Done 1000 runs in 1 second(s)"; echo "stat::number_of_executed_units: 1000"'

# NAME|WHAT THE STAND-IN OF sim_input_fuzz DOES ("missing": there is none)|"pass" or "fail"
cases=(
  'every target runs|'"$ran"'|pass'
  'a target that was never built|missing|fail'
  'a target that cannot start|echo "error while loading shared libraries" >&2; exit 127|fail'
  'a target that stops with an error|echo "ERROR: no interesting inputs were found" >&2; exit 1|fail'
  'a target that tries no input|echo "stat::number_of_executed_units: 0"|fail'
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name last expected <<<"$entry"
  build="$work/build"
  rm -rf "$build"
  mkdir -p "$build/fuzz"
  for target in "${targets[@]}"; do
    body=$ran
    if [ "$target" = sim_input_fuzz ]; then
      [ "$last" = missing ] && continue
      body=$last
    fi
    printf '#!/usr/bin/env bash\n%s\n' "$body" >"$build/fuzz/$target"
    chmod +x "$build/fuzz/$target"
  done
  status=0
  said=$(FUZZ_SECONDS=1 bash "$run_sh" "$build" 2>&1) || status=$?
  if [ "$expected" = pass ] && [ "$status" -ne 0 ]; then
    echo "FAIL: $name: run.sh failed: $said" >&2
    failures=$((failures + 1))
  elif [ "$expected" = fail ] && { [ "$status" -eq 0 ] || [[ "$said" != *"sim_input_fuzz did not run"* ]]; }; then
    echo "FAIL: $name: run.sh should fail naming sim_input_fuzz (status $status): $said" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "fuzz/run.sh passes ${#cases[@]} cases"
