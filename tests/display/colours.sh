#!/usr/bin/env bash
# colours.sh: text is coloured from each marker on (A blue, B red, C green), default black before.
source "$(dirname "$0")/lib.sh"

# Cases: name | 1.txt bytes (printf format) | colours of the box's first text line, left to right.
# Colours are read from screen pixels by their dominant channel; see box_colour_order in lib.sh.
CASES=(
  "two-markers|xAyyBz|black blue red"
  "three-markers|xAaBbCc|black blue red green"
  "marker-first|AaBb|blue red"
  "marker-again|xAaBbAa|black blue red blue"
  "lower-case-is-text|xaybzc|black"
  "crlf-ends-line|xAy\r\nzBw|black blue"
  "big5-text|\xA4\xA4A\xA4\xE5B\xA4\xA4|black blue red"
)

start_display
failures=0
interior=""
for case in "${CASES[@]}"; do
  IFS='|' read -r name bytes expected <<<"$case"
  log "case $name: 1.txt = '$bytes'"
  dir=$(fixture_dir "$name" "$bytes")
  start_markview "$dir"
  # The box's place does not depend on the text (geometry.sh checks it), so it is measured once.
  if [ -z "$interior" ]; then
    box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "text box not found: $box"
    # shellcheck disable=SC2086  # box is four numbers
    interior=$(box_interior "$MARKVIEW_WIN" $box)
  fi
  read_colours() {
    local shot
    shot=$(take_shot)
    # shellcheck disable=SC2086  # interior is four numbers
    box_colour_order "$shot" $interior
  }
  # A reading that holds over two shots means painting has finished.
  actual=$(stable_output 10 read_colours) || fail "$name: colours did not settle: $actual"
  # Report every case before failing, so one run shows all differences.
  if [ "$actual" = "$expected" ]; then
    log "ok: $name: colours '$actual'"
  else
    log "FAIL: $name: expected colours '$expected', actual '$actual'"
    failures=$(( failures + 1 ))
  fi
  stop_markview
done
[ "$failures" -eq 0 ] || fail "$failures colour case(s) differ"
