#!/usr/bin/env bash
# close.sh: closing the window as a window manager does ends the program with exit status 0.
source "$(dirname "$0")/lib.sh"

# Cases: name | 1.txt bytes (printf format), or "-" for no 1.txt. Closing must work whether or not
# text was loaded.
CASES=(
  "with-text|xAaBbCc\r\n"
  "no-file|-"
)
EXPECT_STATUS=0
EXIT_WITHIN_SECONDS=5

start_display
for case in "${CASES[@]}"; do
  IFS='|' read -r name bytes <<<"$case"
  log "case $name"
  if [ "$bytes" = - ]; then dir=$(fixture_dir "$name"); else dir=$(fixture_dir "$name" "$bytes"); fi
  start_markview "$dir"
  # Close only once the window is painted, as a user would, so the close is not racing start-up.
  stable_output 10 shot_box "$MARKVIEW_WIN" >/dev/null || fail "$name: text box not found before closing"
  win=$MARKVIEW_WIN
  close_window "$win"
  wait_exit "$EXIT_WITHIN_SECONDS"
  assert_eq "$name: exit status after WM_DELETE_WINDOW" "$EXPECT_STATUS" "$MARKVIEW_STATUS"
  MARKVIEW_WIN=""
done
