#!/usr/bin/env bash
# drag-under-wine.sh: OLE drag and drop between markview.exe and another program (DRAG_PEER) under
# wine. Text dragged from the other program and dropped at the start of the box's second line is
# inserted there, and one undo takes it out again; the box's selection dragged out onto the other
# program's window arrives there whole, stays in the box when the target copies it, and leaves the
# box (one undo bringing it back) when the target moves it. The box's text is read through its
# accessible object by a client of its own (ACCESSIBLE_CLIENT).
source "$(dirname "$0")/../../display/lib.sh"

WINE=/usr/lib/wine/wine64
peer=${DRAG_PEER:?DRAG_PEER is not set}
reader=${ACCESSIBLE_CLIENT:?ACCESSIBLE_CLIENT is not set}

box_value() { "$WINE" "$reader" | tr -d '\r' | sed -n 's/^value //p'; }
# expect_value WHAT VALUE: the box's value (line breaks as \r\n escapes) becomes VALUE within 10 s:
# the box finishes a drag out after the target has reported its drop.
expect_value() {
  local value deadline
  deadline=$(deadline_after 10)
  until value=$(box_value) && [ "$value" = "$2" ]; do
    past "$deadline" && break
    sleep 0.2
  done
  assert_eq "$1" "$2" "$value"
}

# The rows of the box's text lines: "TOP BOTTOM" a line, from the rows of the interior with ink.
text_lines() {
  region_pixels "$1" "$2" "$3" "$4" "$5" | awk -v W="$4" '
    { y = int((NR - 1) / W); if ($1 < 160 || $2 < 160 || $3 < 160) ink[y] = 1 }
    END {
      for (y = 0; y <= int((NR - 1) / W); y++) {
        if ((y in ink) && !inside) { top = y; inside = 1 }
        if (!(y in ink) && inside) { print top, y - 1; inside = 0 }
      }
      if (inside) print top, y - 1
    }'
}

start_display
MARKVIEW_MAP_SECONDS=60  # wine starting up on a busy machine
dir=$(fixture_dir drag 'first\r\nsecond')
start_markview "$dir"
box=$(stable_output 20 shot_box "$MARKVIEW_WIN") || fail "the box was not painted: $box"
# shellcheck disable=SC2086  # four numbers
read -r ix iy iw ih < <(box_interior "$MARKVIEW_WIN" $box)
mapfile -t lines < <(text_lines "$(take_shot)" "$ix" "$iy" "$iw" "$ih")
[ "${#lines[@]}" -ge 2 ] || fail "expected two text lines in the box, found: ${lines[*]}"
read -r top1 bottom1 <<<"${lines[0]}"
read -r top2 bottom2 <<<"${lines[1]}"
line1_y=$(( iy + (top1 + bottom1) / 2 ))
line2_y=$(( iy + (top2 + bottom2) / 2 ))
expect_value "the box's text at first" 'first\r\nsecond'

# In: dropped left of the second line's first character, inserted before it; one undo step.
dropped=$("$WINE" "$peer" drop $(( ix + 1 )) "$line2_y" DROP | tr -d '\r') || fail "the drop into the box failed: $dropped"
log "drop in: $dropped"
assert_eq "the drag's end as the source sees it" "result 0x00040100 effect 2" "$dropped"  # DRAGDROP_S_DROP, a move
expect_value "the box's text after the drop" 'first\r\nDROPsecond'
xdotool mousemove --sync $(( ix + iw - 20 )) $(( iy + ih - 10 )) click 1
xdotool key --delay 50 ctrl+z
expect_value "the box's text after one undo" 'first\r\nsecond'

# drag_out EFFECT: selects all, drags it with the mouse onto a peer window that takes drops with
# EFFECT (1 copy, 2 move), and prints what the peer reports.
drag_out() {
  local report=$WORK/peer-$1.txt
  xdotool mousemove --sync $(( ix + iw - 20 )) $(( iy + ih - 10 )) click 1
  sleep 0.3  # the click's activation reaches the X server's focus
  xdotool key --delay 50 ctrl+a
  "$WINE" "$peer" target 900 650 300 250 "$1" >"$report" 2>&1 &
  track_helper $!
  local pid=$!
  wait_until 60 grep -q '^ready' "$report" || fail "the peer's window did not take drops: $(cat "$report")"
  log "the peer takes drops with effect $1"
  xdotool mousemove --sync $(( ix + 12 )) "$line1_y" mousedown 1
  local step
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $(( ix + 12 + step * (1000 - ix - 12) / 8 )) $(( line1_y + step * (760 - line1_y) / 8 ))
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
  wait_until 20 grep -q '^dropped' "$report" || true
  log "the peer reports: $(tr -d '\r' <"$report")"
  stop_helper "$pid"
  tr -d '\r' <"$report" | sed -n 's/^dropped //p'
}

assert_eq "the text a copying target gets" 'first\r\nsecond effect 1' "$(drag_out 1)"
expect_value "the box's text after a copy out" 'first\r\nsecond'
assert_eq "the text a moving target gets" 'first\r\nsecond effect 2' "$(drag_out 2)"
expect_value "the box's text after a move out" ''
xdotool key --delay 50 ctrl+z
expect_value "the box's text after one undo of the move" 'first\r\nsecond'
log "ok: drops from another program and drags out to it"
