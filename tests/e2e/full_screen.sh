#!/usr/bin/env bash
# The real game under Xvfb at 1920x1080 with a window manager (openbox): F11 fills the screen,
# the menu bar grows with the display, and the title shows at the largest whole multiple of the
# game area that fits under it, centred on black, nearest pixel; the menus open there, at their
# size. Settings > Screen Size > 2:1 chosen there from the keyboard, F11 again gives back the 2:1
# window around the window's bar; moved near the screen's corner at 1:1 and grown to 3:1, the
# window stays on the screen; and File > Quit ends the game with exit code 0.
#   full_screen.sh PROGRAM_DIR HELPER_DIR
source "$(dirname "$0")/common.sh"
command -v openbox >/dev/null || fail "openbox is missing (scripts/install-deps installs it)"

"$convert" "$program_dir/gb.bmp" -crop 110x90+0+10 +repage -depth 8 "ppm:$work/title.ppm" ||
  fail "cannot read the title picture from $program_dir/gb.bmp"
"$helper_dir/title_reference" "$work/title.ppm" 210 190 "$work/title-210.ppm" || fail "title_reference failed"
eval "$("$helper_dir/menu_probe" "$work" Quit)" || fail "menu_probe failed"
# The same in full screen: FS_BAR_HEIGHT, FS_FILE_X, ... and the words' ink in $work/fs.
mkdir "$work/fs"
eval "$("$helper_dir/menu_probe" --full-screen-height 1080 "$work/fs" Quit | sed 's/^/FS_/')" ||
  fail "menu_probe --full-screen-height failed"
[ "$FS_MENU_SCALE" -gt 1 ] || fail "the menus do not grow on a 1080-line display (scale $FS_MENU_SCALE)"

start_display 1920x1080
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_deadline=$((${EPOCHREALTIME/./} + 20000000))  # 20 s: a busy machine may be slow to start it
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  [ "${EPOCHREALTIME/./}" -lt "$wm_deadline" ] || fail "openbox did not start: $(cat "$work/openbox.log")"
  sleep 0.05
done
# openbox says so before it takes windows: one mapped meanwhile is lost, and the game's window,
# never shown, would hold it in its start for good.
"$helper_dir/wm_ready" 20 || fail "openbox manages no window: $(cat "$work/openbox.log")"
start_game

# Whether the game's window has the client size $1 by $2 (and, given, lies at $3,$4).
client_is() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  why="the client is ${WIDTH}x${HEIGHT}+${X}+${Y}"
  [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ] && { [ $# -lt 4 ] || { [ "$X" -eq "$3" ] && [ "$Y" -eq "$4" ]; }; }
}

# Whether the screen shows the title at 210x190 times $1, centred under the bar of height $2,
# black around.
shows_title_at() {
  local scale=$1 bar=$2 width=$((210 * $1)) height=$((190 * $1)) left top n
  left=$(((1920 - width) / 2))
  top=$((bar + (1080 - bar - height) / 2))
  import -window root "$work/screen.png"
  "$convert" "$work/screen.png" -crop "${width}x${height}+${left}+${top}" +repage "$work/area.png"
  "$convert" "$work/title-210.ppm" -scale "$((scale * 100))%" "$work/expected.png"
  n=$(compare -metric AE "$work/area.png" "$work/expected.png" null: 2>&1 || true)
  if [ "${n%% *}" != 0 ]; then
    why="the game area at ${left},${top} differs from the title at ${scale}x in ${n%% *} pixels"
    return 1
  fi
  for band in "${left}x$((1080 - bar))+0+${bar}" "${left}x$((1080 - bar))+$((left + width))+${bar}" \
              "${width}x$((top - bar))+${left}+${bar}"; do
    "$convert" "$work/screen.png" -crop "$band" +repage "$work/band.png"
    [ "$("$convert" "$work/band.png" -format '%[max]' info:)" = 0 ] || { why="the screen around the game area ($band) is not black"; return 1; }
  done
}

windowed_width=$((210 > BAR_WIDTH ? 210 : BAR_WIDTH))
poll client_is "$windowed_width" "$((BAR_HEIGHT + 190))" || fail "the 1:1 window: $why"

xdotool key --window "$window" F11
poll client_is 1920 1080 0 0 || fail "after F11 the window does not cover the screen: $why"
# 1920 / 210 = 9 across, but only (1080 - bar) / 190 = 5 down.
poll shows_title_at 5 "$FS_BAR_HEIGHT" || { cp "$work/screen.png" "${TMPDIR:-/tmp}/gobbler-e2e-full-screen.png"; fail "in full screen $why (screen kept: ${TMPDIR:-/tmp}/gobbler-e2e-full-screen.png)"; }

# The menus work in full screen: File opens with its Quit, at their full-screen size, and closes
# again.
xdotool mousemove --window "$window" "$FS_FILE_X" "$FS_FILE_Y" click 1
words_dir="$work/fs" wait_for_words "$FS_BAR_HEIGHT" "$((FS_QUIT_Y + 10 * FS_MENU_SCALE))" Quit
xdotool mousemove --window "$window" "$FS_FILE_X" "$FS_FILE_Y" click 1
park_pointer

# Settings > Screen Size > 2:1 from the keyboard in full screen; F11 again gives back the 2:1
# window around the window's own bar, not the full-screen one.
xdotool key --window "$window" alt+s Right Down Down Return
xdotool key --window "$window" F11
poll client_is "$((420 > BAR_WIDTH ? 420 : BAR_WIDTH))" "$((BAR_HEIGHT + 380))" ||
  fail "after 2:1 chosen in full screen and F11 again the 2:1 window is not back: $why"

# A 1:1 window near the screen's bottom right corner that grows to 3:1 stays on the screen, the
# window manager's frame too.
xdotool key --window "$window" alt+s Right Down Return
poll client_is "$windowed_width" "$((BAR_HEIGHT + 190))" || fail "1:1 from the keyboard: $why"
xdotool windowmove "$window" 1500 700
moved_to() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  why="the window is at ${X},${Y}"
  [ "$X" -ge 1400 ] && [ "$Y" -ge 600 ]
}
poll moved_to || fail "the window did not move near the corner: $why"
xdotool key --window "$window" alt+s Right Down Down Down Return
on_screen() {
  client_is 630 "$((BAR_HEIGHT + 570))" || return 1
  local left right top bottom x y
  read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,/ /g')
  x=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
  why="the 3:1 window's frame is $((left + 630 + right))x$((top + BAR_HEIGHT + 570 + bottom))+$((x - left))+$((y - top))"
  [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + 630 + right)) -le 1920 ] &&
    [ $((y + BAR_HEIGHT + 570 + bottom)) -le 1080 ]
}
poll on_screen || fail "the window grown to 3:1 near the corner is not all on the screen: $why"

xdotool mousemove --window "$window" "$FILE_X" "$FILE_Y" click 1
wait_for_words "$BAR_HEIGHT" "$((QUIT_Y + 10))" Quit
xdotool mousemove --window "$window" "$QUIT_X" "$QUIT_Y" click 1
wait_for_exit 5
kill "$wm_pid" 2>/dev/null || true
[ "$exit_code" -eq 0 ] || fail "File > Quit ended the game with exit code $exit_code"
echo "PASS: F11 fills the 1920x1080 screen with the title at 5x, centred on black, the menus open there; 2:1 chosen from the keyboard there, F11 again gives back the 2:1 window; a 1:1 window near the corner grown to 3:1 stays on the screen; File > Quit exits 0"
