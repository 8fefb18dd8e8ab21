#!/usr/bin/env bash
# gobbler --record and --replay, the real game under Xvfb:
#  - a game played with keys at a player's irregular times and a menu command (P is File >
#    Pause), closed by the window's close button as a window manager sends it, leaves a replay;
#  - gobbler-sim plays that replay to the very picture the window showed last (the screenshot
#    just before the close is one of the replay's last frames, pixel for pixel; the ghosts
#    wander at random, so only the live game's own seed and clock give it);
#  - gobbler --replay shows it in the window at 8 times the speed and ends on the replay's last
#    picture; its title bar says it is a replay;
#  - a damaged replay, and a replay file that cannot be written, get the message box, the
#    reason on stderr, and exit 1.
#   replay.sh PROGRAM_DIR HELPER_DIR
source "$(dirname "$0")/common.sh"
sim=$program_dir/gobbler-sim
[ -x "$sim" ] || fail "no gobbler-sim at $sim"

eval "$("$helper_dir/menu_probe" "$work" File)" || fail "menu_probe failed"

# The game area of the window's picture, as PNG $1.
shoot_game_area() {
  shoot_window "$work/window.png"
  "$convert" "$work/window.png" -crop "210x190+0+$BAR_HEIGHT" +repage "$1"
}
same_picture() {  # A B: no pixel differs
  [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]
}
# Each window on a display of its own: after a game has gone, the next one on the same display
# gets no keyboard focus.
new_display() {
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  start_display
}
# Starts gobbler with the arguments given and sets window to its window once its title matches $1.
start_titled() {
  local title=$1
  shift
  SDL_AUDIODRIVER=dummy "$program_dir/gobbler" "$@" 2>"$work/game.err" &
  game_pid=$!
  window=""
  for _ in $(seq 400); do
    window=$(xdotool search --pid "$game_pid" --name "$title" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "gobbler $* ended before showing its window"
    sleep 0.05
  done
  [ -n "$window" ] || fail "gobbler $*: no window titled $title"
  park_pointer
}

start_display
start_game "$program_dir/gobbler" --record "$work/game.replay"
wait_for_words 0 "$BAR_HEIGHT" File
for step in "Return 0.7" "Up 0.9" "p 0.5" "p 0.45" "Left 1.3" "Down 0.35"; do
  read -r key pause <<<"$step"
  xdotool key --window "$window" "$key"
  sleep "$pause"
done
shoot_game_area "$work/live.png"
"$helper_dir/wm_close" "$window" || fail "cannot press the close button"
wait_for_exit 5
[ "$exit_code" -eq 0 ] || fail "closing the window ended the game with exit code $exit_code"
grep -q '^replay 1$' "$work/game.replay" || fail "no replay was recorded: $(head -c 300 "$work/game.replay")"
grep -q ' close$' "$work/game.replay" || fail "the replay holds no close: $(cat "$work/game.replay")"
grep -q ' menu mnuPause$' "$work/game.replay" || fail "the replay holds no File > Pause: $(cat "$work/game.replay")"

# gobbler-sim's pictures of every frame of the replay: the live screenshot is one of those after
# the last key was served (on a loaded machine the close may be served some frames after it;
# the hero moves every frame, so no other frame shows the same picture).
frames=$(sed -n 's/^frames //p' "$work/game.replay")
"$sim" --input "$work/game.replay" --png "$work/sim" >/dev/null || fail "gobbler-sim could not play the replay"
last=$((frames - 2))  # the last frame ended the program and drew nothing
last_key=$(awk '$2 == "key" { frame = $1 } END { print frame }' "$work/game.replay")
[ -n "$last_key" ] || fail "the replay holds no key: $(cat "$work/game.replay")"
matched=""
for frame in $(seq "$last" -1 "$last_key"); do
  png=$(printf '%s/sim/frame-%05d.png' "$work" "$frame")
  if same_picture "$work/live.png" "$png"; then
    matched=$frame
    break
  fi
done
[ -n "$matched" ] || fail "the window's last picture is none of the replay's frames after its last key ($last back to $last_key)"
echo "the window's last picture is the replay's frame $matched of $frames"

# The replay in the window, at 8 times the speed, to its end; its title says it is a replay.
new_display
start_titled '^Gobbler replay: game.replay' --replay "$work/game.replay"
for key in plus plus plus; do xdotool key --window "$window" "$key"; done
for _ in $(seq 300); do
  xdotool getwindowname "$window" | grep -q ': ended' && break
  sleep 0.1
done
xdotool getwindowname "$window" | grep -q '^Gobbler replay: game.replay (8x): ended' ||
  fail "the replay did not end at 8x: its title says \"$(xdotool getwindowname "$window")\""
shoot_game_area "$work/replayed.png"
same_picture "$work/replayed.png" "$(printf '%s/sim/frame-%05d.png' "$work" "$last")" ||
  fail "gobbler --replay did not end on the replay's last picture"
xdotool key --window "$window" Escape
wait_for_exit 5
[ "$exit_code" -eq 0 ] || fail "Escape ended the replay with exit code $exit_code"

# What the game refuses with its box: the reason on stderr, exit 1 once Enter closes the box.
refused() {  # WHAT TITLE REASON ARGUMENT...: REASON follows "gobbler: " on a line of stderr
  local what=$1 title=$2 reason=$3
  shift 3
  new_display
  start_titled "$title" "$@"
  for _ in $(seq 100); do
    grep -q "^gobbler: $reason" "$work/game.err" && break
    sleep 0.1
  done
  grep -q "^gobbler: $reason" "$work/game.err" || fail "$what is not told on stderr: $(cat "$work/game.err")"
  sleep 0.5  # the box's first paints
  # Enter closes the box and the program ends: the key's release may find the window gone.
  xdotool key --window "$window" Return 2>/dev/null || true
  wait_for_exit 5
  [ "$exit_code" -eq 1 ] || fail "$what ended with $exit_code, not 1"
}
# A damaged replay; a replay that cannot be recorded, told before any game.
sed 's/^levels .*/levels 0123456789abcdef/' "$work/game.replay" >"$work/other.replay"
refused "a damaged replay" '^Gobbler' "$work/other.replay: a replay of a game on other levels" --replay "$work/other.replay"
refused "--record into no folder" '^Gobbler$' \
  "cannot write $work/no/such/folder/game.replay: No such file or directory" --record "$work/no/such/folder/game.replay"
echo "PASS: a recorded game plays back to the window's last picture, in gobbler-sim and in the window"
