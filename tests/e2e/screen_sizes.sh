#!/usr/bin/env bash
# The real game under Xvfb, taken through its screen sizes as a player chooses them with
# Settings > Screen Size. At each size:
#  - the window's client area is the menu bar over the game area, never narrower than the bar,
#    and whatever lies right of the game area is black;
#  - the game area, right under the bar at the left, shows the title picture stretched to its
#    size, nearest pixel, pixel for pixel;
#  - the Screen Size menu shows a check mark on the size in use and on no other.
# Then File > Quit ends the game with exit code 0.
#   screen_sizes.sh PROGRAM_DIR HELPER_DIR
source "$(dirname "$0")/common.sh"

# The game's screen sizes, as menu_probe reads them from the game's own table: "ITEM WIDTH
# HEIGHT CAPTION", the size the game starts at marked "start".
sizes=$("$helper_dir/menu_probe" --screen-sizes) || fail "menu_probe cannot list the screen sizes"
items=()
declare -A caption game_area
start=""
while read -r item width height name mark; do
  [ -n "$item" ] || continue
  [ "$mark" = start ] && start=${#items[@]}
  items+=("$item")
  caption[$item]=$name
  game_area[$item]="$width $height"
done <<<"$sizes"
[ "${#items[@]}" -ge 2 ] && [ -n "$start" ] || fail "menu_probe listed no screen sizes to visit: $sizes"

# The sizes in the order visited: from the size the game starts at through every other in the
# menu's order, and back, where File > Quit is where menu_probe finds it.
visits=()
for ((i = 0; i <= ${#items[@]}; i++)); do
  item=${items[$(((start + i) % ${#items[@]}))]}
  visits+=("$item ${game_area[$item]}")
done

# The title picture: 110 by 90 at (0, 10) of the sprite sheet.
"$convert" "$program_dir/gb.bmp" -crop 110x90+0+10 +repage -depth 8 "ppm:$work/title.ppm" ||
  fail "cannot read the title picture from $program_dir/gb.bmp"
# File and Quit at 1:1, and the ink of "Quit".
eval "$("$helper_dir/menu_probe" "$work" Quit)" || fail "menu_probe failed"
file_x=$FILE_X file_y=$FILE_Y quit_x=$QUIT_X quit_y=$QUIT_Y

# Fails, keeping the last window picture and the expected picture $2 for a look.
fail_showing() {
  local kept="${TMPDIR:-/tmp}/gobbler-e2e-screen-sizes"
  cp "$work/window.png" "$kept-window.png" 2>/dev/null || true
  [ -n "${2:-}" ] && "$convert" "$2" "$kept-expected.png" 2>/dev/null || true
  fail "$1 (pictures kept: $kept-*.png)"
}

# How many pixels of picture $1 differ from picture $2; "?" when they cannot be compared
# (for one, when their sizes differ).
differing_pixels() {
  local out rc=0
  out=$(compare -metric AE "$1" "$2" null: 2>&1) || rc=$?
  if [ "$rc" -le 1 ] && [[ "$out" =~ ^([0-9.e+]+) ]]; then echo "${BASH_REMATCH[1]}"; else echo "? ($out)"; fi
}

# Crops rectangle $2 ("WxH+X+Y") of the latest window picture into file $1.
crop() {
  "$convert" "$work/window.png" -crop "$2" +repage "$1"
}

# Whether the window is sized for the game area $1 by $2 and shows the title in it.
shows_title() {
  local width=$1 height=$2 client_width n
  client_width=$((width > BAR_WIDTH ? width : BAR_WIDTH))
  eval "$(xdotool getwindowgeometry --shell "$window")"
  if [ "$WIDTH" -ne "$client_width" ] || [ "$HEIGHT" -ne $((BAR_HEIGHT + height)) ]; then
    why="the client area is ${WIDTH}x${HEIGHT}, not ${client_width}x$((BAR_HEIGHT + height)) (a ${BAR_HEIGHT} px bar over ${width}x${height})"
    return 1
  fi
  # All of it must be seen, and the pointer must rest outside it.
  if [ $((X + WIDTH)) -ge "$screen_width" ] || [ $((Y + HEIGHT)) -ge "$screen_height" ]; then
    fail "the window (${WIDTH}x${HEIGHT}+${X}+${Y}) does not fit the ${screen_width}x${screen_height} screen"
  fi
  shoot_window "$work/window.png"
  crop "$work/area.png" "${width}x${height}+0+${BAR_HEIGHT}"
  n=$(differing_pixels "$work/area.png" "$work/title-$width.ppm")
  if [ "$n" != 0 ]; then
    why="the game area differs from the title picture stretched to ${width}x${height} in $n pixels"
    return 1
  fi
  if [ "$client_width" -gt "$width" ]; then
    crop "$work/rest.png" "$((client_width - width))x${height}+${width}+${BAR_HEIGHT}"
    if [ "$("$convert" "$work/rest.png" -format '%[max]' info:)" != 0 ]; then
      why="the client area right of the game area is not all black"
      return 1
    fi
  fi
}

# Whether the entry $1 of an open menu looks in the latest window picture as menu_probe drew
# it in $menu/$1.ppm; if not, $why says in how many pixels it differs.
entry_matches() {
  local name=$1 x y w h n
  x=${name}_X y=${name}_Y w=${name}_W h=${name}_H
  crop "$work/entry.png" "${!w}x${!h}+${!x}+${!y}"
  n=$(differing_pixels "$work/entry.png" "$menu/$name.ppm")
  why="$n pixels"
  [ "$n" = 0 ]
}

# Whether the Settings menu is open, its Screen Size entry drawn as menu_probe drew it.
settings_open() {
  shoot_window "$work/window.png"
  entry_matches ScreenSz
}

# Whether the Screen Size menu shows its check mark on the item $1 and on no other.
check_mark_on() {
  local item mark
  shoot_window "$work/window.png"
  for item in "${items[@]}"; do
    entry_matches "$item" && continue
    [ "$item" = "$1" ] && mark="its check mark" || mark="no check mark"
    why="the row of ${caption[$item]} should show $mark, yet differs in $why from how it should look"
    expected="$menu/$item.ppm"
    return 1
  done
}

centre() {  # of the menu entry $1: "X Y"
  local x=${1}_X y=${1}_Y w=${1}_W h=${1}_H
  echo "$((${!x} + ${!w} / 2)) $((${!y} + ${!h} / 2))"
}

click() {  # at window pixel $1 $2
  xdotool mousemove --window "$window" "$1" "$2" click 1
}

start_display 1280x1024
start_game
for i in "${!visits[@]}"; do
  read -r item width height <<<"${visits[$i]}"
  name=${caption[$item]}
  # Where the menus of this window are, and how they should look with the check on item.
  menu="$work/menu-$i"
  mkdir "$menu"
  eval "$("$helper_dir/menu_probe" --screen-size "$width" "$height" "$item" "$menu")" ||
    fail "menu_probe failed at $name"

  "$helper_dir/title_reference" "$work/title.ppm" "$width" "$height" "$work/title-$width.ppm" ||
    fail "title_reference failed"
  poll shows_title "$width" "$height" || fail_showing "at $name: $why" "$work/title-$width.ppm"

  # Settings > Screen Size, clicked where its submenu leaves it free (in a narrow window the
  # submenu opens over it), then the pointer off the window so that no row is highlighted.
  click $(centre Settings)
  poll settings_open ||
    fail_showing "at $name: Settings did not open: its Screen Size entry differs in $why" "$menu/ScreenSz.ppm"
  click "$ScreenSz_CLICK_X" "$ScreenSz_CLICK_Y"
  park_pointer
  expected=""
  poll check_mark_on "$item" || fail_showing "at $name: $why" "$expected"

  next=$((i + 1))
  if [ "$next" -lt "${#visits[@]}" ]; then
    read -r next_item _ <<<"${visits[$next]}"
    click $(centre "$next_item")
  else
    click $(centre Settings)  # a click on the open menu's caption closes it
  fi
done

click "$file_x" "$file_y"
wait_for_words "$BAR_HEIGHT" "$((quit_y + 10))" Quit
click "$quit_x" "$quit_y"
wait_for_exit 5
[ "$exit_code" -eq 0 ] || fail "File > Quit ended the game with exit code $exit_code"
shown=""
for visit in "${visits[@]}"; do shown="$shown${shown:+, }${caption[${visit%% *}]}"; done
echo "PASS: at $shown the window holds the bar and the game area, the title fills it pixel for pixel, and the check mark sits on the size in use"
