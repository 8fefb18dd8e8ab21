#!/usr/bin/env bash
# The real game under Xvfb: the menu bar shows File and Settings; File > Quit ends the game
# with exit code 0.
#   menu_quit.sh PROGRAM_DIR HELPER_DIR
source "$(dirname "$0")/common.sh"

# Where to click, and the captions' ink as ImGui's font draws the words.
eval "$("$helper_dir/menu_probe" "$work" File Settings Quit)" || fail "menu_probe failed"

start_display
start_game
wait_for_words 0 "$BAR_HEIGHT" File Settings
[ "$found_x_File" -lt "$found_x_Settings" ] || fail "File ($found_x_File) is not left of Settings ($found_x_Settings)"

xdotool mousemove --window "$window" "$FILE_X" "$FILE_Y" click 1
wait_for_words "$BAR_HEIGHT" "$((QUIT_Y + 10))" Quit
xdotool mousemove --window "$window" "$QUIT_X" "$QUIT_Y" click 1
wait_for_exit 5
[ "$exit_code" -eq 0 ] || fail "File > Quit ended the game with exit code $exit_code"
echo "PASS: the menu bar shows File and Settings; File > Quit ends the game with 0"
