#!/usr/bin/env bash
# The real game under Xvfb: the window's close button (WM_DELETE_WINDOW, as a window manager
# sends it) ends the game with exit code 0.
#   close_button.sh PROGRAM_DIR HELPER_DIR
source "$(dirname "$0")/common.sh"

eval "$("$helper_dir/menu_probe" "$work" File)" || fail "menu_probe failed"

start_display
start_game
wait_for_words 0 "$BAR_HEIGHT" File
"$helper_dir/wm_close" "$window" || fail "cannot press the close button"
wait_for_exit 5
[ "$exit_code" -eq 0 ] || fail "closing the window ended the game with exit code $exit_code"
echo "PASS: the close button ends the game with 0"
