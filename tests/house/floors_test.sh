#!/usr/bin/env bash
# floors.sh on small trees of its own: each case lays a file over a tree that keeps its floors
# and says whether the check must pass, and what it must name when it fails.
#   floors_test.sh FLOORS_SCRIPT
set -euo pipefail
floors=${1:?usage: floors_test.sh FLOORS_SCRIPT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# FILE|ITS LINE|"pass" or what the failure names
cases=(
  'rules/step.cpp|#include <vector>|pass'
  'platform/sdl/window.cpp|#include <SDL2/SDL.h>|pass'
  'platform/sdl/font.cpp|#include <fontconfig/fontconfig.h>|pass'
  'app/web.cpp|#include <emscripten/html5.h>|pass'
  'rules/step.cpp|#include <SDL2/SDL.h>|rules/step.cpp:1: game includes <SDL2/SDL.h>'
  'rules/step.cpp|#include <SDL.h>|rules/step.cpp:1: game includes <SDL.h>'
  'platform/font.cpp|#include <SDL_ttf.h>|platform/font.cpp:1: platform includes <SDL_ttf.h>'
  'platform/font.cpp|#include <fontconfig/fontconfig.h>|platform/font.cpp:1: platform includes <fontconfig/fontconfig.h>'
  'platform/headless/clock.cpp|#include <imgui.h>|platform/headless/clock.cpp:1: platform/headless includes <imgui.h>'
  'actors/ghost.cpp|#include <emscripten.h>|actors/ghost.cpp:1: game includes <emscripten.h>'
  'platform/queue.cpp|#include "shell/game.h"|platform/queue.cpp:1: platform includes "shell/game.h" of game'
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$entry"
  tree="$work/src"
  rm -rf "$tree"
  mkdir -p "$tree/platform" "$tree/shell" "$tree/$(dirname "$file")"
  echo '#pragma once' >"$tree/platform/platform.h"
  printf '#pragma once\n#include "platform/platform.h"\n' >"$tree/shell/game.h"
  printf '%s\n#include "platform/platform.h"\n' "$line" >>"$tree/$file"
  status=0
  said=$(bash "$floors" "$tree" 2>&1) || status=$?
  if [ "$expected" = pass ]; then
    [ "$status" -eq 0 ] && continue
    echo "FAIL: $line in $file: the check refused it: $said" >&2
  else
    [ "$status" -ne 0 ] && [[ "$said" == *"$expected"* ]] && continue
    echo "FAIL: $line in $file: expected a refusal naming \"$expected\" (status $status): $said" >&2
  fi
  failures=$((failures + 1))
done
[ "$failures" -eq 0 ] || exit 1
echo "floors.sh passes ${#cases[@]} cases"
