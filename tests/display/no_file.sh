#!/usr/bin/env bash
# no_file.sh: without a readable 1.txt the window still opens, with an empty box and no dialog.
source "$(dirname "$0")/lib.sh"

# Cases: name | how 1.txt is laid out. Expected for each: the window named Form1 opens, nothing but
# background (and at most a caret, 1-2 px wide, which may blink) inside the box, no other window.
CASES=(
  "missing|none"
  "empty|empty"
  "folder-named-1.txt|folder"
)
DIALOG_WATCH_SECONDS=1.5

start_display
interior=""
for case in "${CASES[@]}"; do
  IFS='|' read -r name layout <<<"$case"
  log "case $name"
  case $layout in
    none)   dir=$(fixture_dir "$name") ;;
    empty)  dir=$(fixture_dir "$name" '') ;;
    folder) dir=$(fixture_dir "$name"); mkdir "$dir/1.txt" ;;
  esac
  start_markview "$dir"
  # The box's place does not depend on 1.txt (geometry.sh checks it), so it is measured once.
  if [ -z "$interior" ]; then
    box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "text box not found: $box"
    # shellcheck disable=SC2086  # box is four numbers
    interior=$(box_interior "$MARKVIEW_WIN" $box)
  fi
  # Look until a shot shows a painted, empty box, with a deadline: a caret may blink on and off
  # between shots and the box may not be painted at first, while text that is really drawn is
  # there in every shot.
  ink=""
  box_is_empty() {
    local shot
    shot=$(take_shot)
    # shellcheck disable=SC2086  # interior is four numbers
    ink=$(box_ink "$shot" $interior)
    [ "$ink" = none ] || [ "$ink" = caret ]
  }
  wait_until 5 box_is_empty ||
    fail "$name: expected an empty box (none or caret), actual: $ink; windows shown: $(visible_windows_described)"
  log "ok: $name: box content: $ink"
  expect_no_dialog "$MARKVIEW_WIN" "$DIALOG_WATCH_SECONDS"
  stop_markview
done
