#!/usr/bin/env bash
# arguments.sh: command-line arguments, Qt's own options included, change nothing.
source "$(dirname "$0")/lib.sh"

EXPECT_WINDOW="192 114 696 480"
# Each would change the window if anything read it: another platform (no X window at all), help
# text and exit, another place and size, right-to-left layout, a file name.
ARGUMENTS=(-platform offscreen --help -geometry 300x200+0+0 -reverse 2.txt)

start_display
dir=$(fixture_dir arguments 'xAyyBz')
printf 'CCC' >"$dir/2.txt"
start_markview "$dir" "${ARGUMENTS[@]}"
assert_eq "window x y width height" "$EXPECT_WINDOW" "$(window_geometry "$MARKVIEW_WIN")"
box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "text box not found: $box"
# shellcheck disable=SC2086  # box is four numbers
interior=$(box_interior "$MARKVIEW_WIN" $box)
read_colours() { box_colour_order "$(take_shot)" $interior; }
assert_eq "colours in the box (of 1.txt, not 2.txt)" "black blue red" "$(stable_output 10 read_colours)"
assert_eq "program output" "" "$(grep -v '^QStandardPaths:' "$MARKVIEW_DIR.log" || true)"
close_window "$MARKVIEW_WIN"
wait_exit 5
assert_eq "exit status" 0 "$MARKVIEW_STATUS"
