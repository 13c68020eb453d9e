#!/usr/bin/env bash
# no_display.sh: with no display to show its window on, the program says so and exits with 0.
source "$(dirname "$0")/lib.sh"

dir=$(fixture_dir no-display 'xAyyBz')
status=0
(cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$MARKVIEW") >"$dir.log" 2>&1 || status=$?
assert_eq "exit status without a display" 0 "$status"
grep -q 'could not connect to display' "$dir.log" ||
  fail "expected Qt's message about the display, got: $(cat "$dir.log")"
