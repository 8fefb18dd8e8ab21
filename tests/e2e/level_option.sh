#!/usr/bin/env bash
# gobbler --level FILE, the real game under Xvfb:
#  - options it cannot use end it at once with the reason and the usage, exit 2, no window;
#  - Enter starts a game on the maze of FILE, or of the page's link to it, pixel for pixel the
#    picture gobbler-sim draws of a game on that level;
#  - a damaged or missing FILE gets the game's message box when a game starts, the reason
#    (naming FILE) on stderr, and exit 1 once the box is closed.
# The maze, data/boxed.gob, shuts the hero and the ghosts each in a cell of its own, so that the
# picture holds still but for the two phases of their animation.
#   level_option.sh PROGRAM_DIR HELPER_DIR
source "$(dirname "$0")/common.sh"
maze=$(cd "$(dirname "$0")/data" && pwd)/boxed.gob
sim=$program_dir/gobbler-sim
[ -x "$sim" ] || fail "no gobbler-sim at $sim"

# Arguments the game cannot use: told before any window opens (there is no display yet).
bad_options() {  # EXPECTED_STDERR_LINE ARGUMENT...
  local expected=$1 code=0
  shift
  env -u DISPLAY SDL_AUDIODRIVER=dummy timeout 10 "$program_dir/gobbler" "$@" >"$work/out" 2>"$work/err" || code=$?
  [ "$code" -eq 2 ] || fail "gobbler $* ended with $code, not 2: $(cat "$work/err")"
  [ "$(head -n1 "$work/err")" = "$expected" ] ||
    fail "gobbler $* said \"$(head -n1 "$work/err")\", not \"$expected\""
  grep -q '^  --level FILE ' "$work/err" || fail "gobbler $* did not show the usage with --level"
  [ ! -s "$work/out" ] || fail "gobbler $* wrote on stdout: $(cat "$work/out")"
}
bad_options "gobbler: unknown option --levels" --levels "$maze"
bad_options "gobbler: --level needs a FILE" --level
bad_options "gobbler: unexpected argument \"$maze\"" "$maze"
env -u DISPLAY timeout 10 "$program_dir/gobbler" --help >"$work/out" 2>"$work/err" || fail "gobbler --help failed"
grep -q '^usage: gobbler ' "$work/out" && grep -q '^  --level FILE ' "$work/out" ||
  fail "gobbler --help does not show the usage with --level: $(cat "$work/out")"

# gobbler-sim's pictures of the first frames of a game on the maze: its two phases.
mkdir -p "$work/sim/leveldata"
cp "$program_dir/gb.bmp" "$work/sim/"
cp "$maze" "$work/sim/leveldata/level1.gob"
printf '0 key Enter\n' >"$work/enter.input"
"$sim" --data "$work/sim" --frames 2 --input "$work/enter.input" --png "$work/sim/png" >/dev/null ||
  fail "gobbler-sim could not draw the maze"

eval "$("$helper_dir/menu_probe" "$work" problem)" || fail "menu_probe failed"

# Each game on a display of its own, as a player's first: a server that saw a game go keeps
# what it left, the keyboard's focus among it.
new_display() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  start_display
}

# Whether the game area shows one of gobbler-sim's pictures; $differs says by how much not.
differs=""
shows_the_maze() {
  local frame n
  shoot_window "$work/window.png"
  "$convert" "$work/window.png" -crop "210x190+0+$BAR_HEIGHT" +repage "$work/area.png"
  differs=""
  for frame in "$work"/sim/png/frame-*.png; do
    n=$(compare -metric AE "$work/area.png" "$frame" null: 2>&1 || true)
    [ "$n" = 0 ] && return 0
    differs="$differs ${frame##*/}: $n pixels"
  done
  return 1
}

# The maze as a file, then as the page's link to it: the same game.
maze_link="https://example.org/gobbler/#maze=$(node -e \
  'process.stdout.write(require("zlib").deflateRawSync(require("fs").readFileSync(process.argv[1])).toString("base64url"))' \
  "$maze")" || fail "node could not pack the maze link"
bad_options "gobbler: --level: the link is cut short or damaged (its maze does not unpack)" --level "${maze_link:0:-4}"
for level in "$maze" "$maze_link"; do
  new_display
  start_game "$program_dir/gobbler" --level "$level"
  xdotool key --window "$window" Return
  shown=no
  for _ in $(seq 100); do
    shows_the_maze && { shown=yes; break; }
    sleep 0.1
  done
  if [ "$shown" = no ]; then
    kept="${TMPDIR:-/tmp}/gobbler-e2e-level-option"
    cp "$work/area.png" "$kept-area.png"
    cp "$work/sim/png/frame-00000.png" "$kept-expected.png"
    fail "--level ${level:0:60}: the game area is not gobbler-sim's picture of the maze:$differs (pictures kept: $kept-*.png)"
  fi
  kill "$game_pid"
  wait_for_exit 5
done

# Damaged level files, and none at all.
sed 's/^\[Map\]/[map]/' "$maze" >"$work/lower-case.gob"
sed '27s/V/Z/' "$maze" >"$work/bad-tile.gob"
damaged() {  # FILE REASON
  new_display
  start_game "$program_dir/gobbler" --level "$1"
  xdotool key --window "$window" Return
  wait_for_words 0 "$((BAR_HEIGHT + 190))" problem
  # Enter closes the box and the game ends: the key's release may find the window gone.
  xdotool key --window "$window" Return 2>/dev/null || true
  wait_for_exit 5
  [ "$exit_code" -eq 1 ] || fail "--level $1 ended with $exit_code, not 1"
  grep -qF "gobbler: $1: $2" "$work/game.err" || fail "--level $1: stderr does not say \"$2\""
}
damaged "$work/lower-case.gob" 'line 19, column 1: expected the line [Map], found "[map]"'
damaged "$work/bad-tile.gob" 'line 27, column 8: map character "Z" is not a tile'
damaged "$work/nowhere.gob" "it does not exist"
echo "PASS: bad options and a damaged maze link end with 2 and the usage; --level plays its maze, from its file or its link, as gobbler-sim draws it; damaged and missing files get the box and their reason, exit 1"
