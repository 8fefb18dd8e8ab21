# Shared by the end-to-end scripts: a private Xvfb display, the real game on it, screenshots,
# and cleanup of everything started here. Sourced by a script called as
#   SCRIPT PROGRAM_DIR HELPER_DIR
# (PROGRAM_DIR holds gobbler and gb.bmp; HELPER_DIR holds menu_probe, wm_close and wm_ready).
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 PROGRAM_DIR HELPER_DIR" >&2
  exit 2
fi
program_dir=$1
helper_dir=$2
for tool in Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps installs it)" >&2; exit 1; }
done
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert

work=$(mktemp -d)
xvfb_pid=""
game_pid=""

cleanup() {
  # The game first (a terminating signal is a close request; then no more asking), then the display.
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid" 2>/dev/null || true
    for _ in $(seq 20); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$game_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# A time limit that ends the script (tests/e2e.cmake runs it under timeout) still cleans up, and
# says where it was, with the last picture of the window it took.
trap 'echo "FAIL: the time limit ended the test in ${FUNCNAME[*]} (lines ${BASH_LINENO[*]}: $BASH_COMMAND); $(keep_last_window)" >&2; exit 143' TERM
trap 'exit 130' INT HUP

# Keeps the last window picture taken, which the work folder's cleanup would remove, and says where.
keep_last_window() {
  if cp "$work/window.png" "${TMPDIR:-/tmp}/gobbler-e2e-last-window.png" 2>/dev/null; then
    echo "last window picture: ${TMPDIR:-/tmp}/gobbler-e2e-last-window.png"
  else
    echo "no window picture taken"
  fi
}

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/game.err" ]; then
    echo "--- the game's stderr:" >&2
    cat "$work/game.err" >&2
  fi
  exit 1
}

# Starts Xvfb on a display no one uses and points DISPLAY at it. $1: the screen's size
# (default 640x480).
screen_width=640
screen_height=480
start_display() {
  local size=${1:-640x480} attempt
  screen_width=${size%x*}
  screen_height=${size#*x}
  # Servers that start at once may pick the same display, and the one that loses then names
  # none: it is stopped and started again.
  for attempt in 1 2 3 4; do
    # -noreset: a server resets when its last client leaves (an xdotool of start_game's), and a
    # game that connects meanwhile finds no display: SDL then runs it offscreen, with no window.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.err" &
    xvfb_pid=$!
    for _ in $(seq 100); do
      grep -qx '[0-9][0-9]*' "$work/display" && break
      sleep 0.05
    done
    if grep -qx '[0-9][0-9]*' "$work/display"; then
      export DISPLAY=":$(head -n1 "$work/display")"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  fail "Xvfb did not start in $attempt attempts: $(cat "$work/xvfb.err")"
}

# Starts the game ($1, by default the one in the program folder) with the arguments after it
# and sets window to its X window id.
start_game() {
  local game=${1:-$program_dir/gobbler}
  [ -x "$game" ] || fail "no game at $game"
  [ $# -gt 0 ] || [ -f "$program_dir/gb.bmp" ] || fail "no sprite sheet at $program_dir/gb.bmp"
  shift || true
  SDL_AUDIODRIVER=dummy "$game" "$@" 2>"$work/game.err" &
  game_pid=$!
  window=""
  # Up to 20 s: on a machine busy with other tests a window can take a while to show.
  local deadline=$((${EPOCHREALTIME/./} + 20000000))
  while [ "${EPOCHREALTIME/./}" -lt "$deadline" ]; do
    window=$(xdotool search --onlyvisible --pid "$game_pid" --name '^Gobbler$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before showing its window"
    sleep 0.05
  done
  if [ -z "$window" ]; then
    [ -n "$(xdotool search --pid "$game_pid" --name '^Gobbler$' 2>/dev/null)" ] &&
      fail "the game's window was made but did not show in 20 s"
    fail "the game's window did not appear in 20 s"
  fi
  park_pointer
}

# Moves the pointer to the screen's bottom right corner, away from the menus, so that nothing
# is highlighted.
park_pointer() {
  xdotool mousemove "$((screen_width - 1))" "$((screen_height - 1))"
}

# Writes the game window's client area, as seen on the screen, to the file $1 (PNG).
shoot_window() {
  import -window root "$work/screen.png"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  "$convert" "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
}

# The best match of the ink of template $2 (PBM) in image $1: "ERRORS X Y".
find_ink() {
  "$convert" "$1" -colorspace Gray -threshold 50% "$work/ink.pbm"
  local out
  out=$(compare -metric AE -subimage-search "$work/ink.pbm" "$2" null: 2>&1 || true)
  # compare prints e.g. "0 (0) @ 8,3"
  echo "$out" | sed -n 's/^\([0-9.e+]*\) .*@ \([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n1
}

# Waits until the words' ink appears in the window strip of rows $1..$2; sets found_x_WORD. The
# words' ink is menu_probe's pictures in $words_dir (by default the work folder).
words_dir=""
wait_for_words() {
  local top=$1 bottom=$2
  shift 2
  local word result errors x y missing
  for _ in $(seq 50); do
    shoot_window "$work/window.png"
    "$convert" "$work/window.png" -crop "x$((bottom - top))+0+${top}" +repage "$work/strip.png"
    missing=""
    for word in "$@"; do
      result=$(find_ink "$work/strip.png" "${words_dir:-$work}/$word.pbm")
      read -r errors x y <<<"$result"
      if [ "${errors:-1}" = "0" ]; then
        eval "found_x_$word=$x"
      else
        missing="$missing $word"
      fi
    done
    [ -z "$missing" ] && return 0
    sleep 0.1
  done
  fail "not shown:$missing ($(keep_last_window))"
}

# Retries the check "$@" for up to 5 s, and at least three times: on a busy machine one try, with
# its screenshot, can take longer than that. A check that fails says why in $why.
why=""
poll() {
  local deadline=$((${EPOCHREALTIME/./} + 5000000)) tries=0
  while :; do
    "$@" && return 0
    tries=$((tries + 1))
    [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || [ "$tries" -lt 3 ] || return 1
    sleep 0.1
  done
}

# Waits up to $1 seconds for the game to end; sets exit_code.
wait_for_exit() {
  local tenths=$(($1 * 10))
  for _ in $(seq "$tenths"); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game still runs after $1 s"
  exit_code=0
  wait "$game_pid" || exit_code=$?
  game_pid=""
}
