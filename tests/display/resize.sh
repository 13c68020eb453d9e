#!/usr/bin/env bash
# resize.sh: resizing the window changes only the window: the text box keeps its place and size.
source "$(dirname "$0")/lib.sh"

# Expected values (bare Xvfb, no window manager, 96 dpi).
EXPECT_WINDOW="192 114 696 480"   # before: absolute x y, width height
NEW_SIZE="900 700"                # asked for with xdotool windowsize
EXPECT_BOX="56 32 377 233"        # x y within the window, width height, before and after
BOX_TOLERANCE=2                   # px: the sunken border's dark and highlight lines

start_display
dir=$(fixture_dir resize 'xAyyBz')
start_markview "$dir"
assert_eq "window before resize" "$EXPECT_WINDOW" "$(window_geometry "$MARKVIEW_WIN")"

check_box() {
  local when=$1 box bx by bw bh ex ey ew eh
  box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "$when: text box not found: $box"
  read -r bx by bw bh <<<"$box"
  read -r ex ey ew eh <<<"$EXPECT_BOX"
  assert_near "$when: box x" "$ex" "$bx" "$BOX_TOLERANCE"
  assert_near "$when: box y" "$ey" "$by" "$BOX_TOLERANCE"
  assert_near "$when: box width" "$ew" "$bw" "$BOX_TOLERANCE"
  assert_near "$when: box height" "$eh" "$bh" "$BOX_TOLERANCE"
}
check_box "before resize"

read -r new_w new_h <<<"$NEW_SIZE"
xdotool windowsize "$MARKVIEW_WIN" "$new_w" "$new_h"
read -r x y _ _ <<<"$EXPECT_WINDOW"
window_resized() { [ "$(window_geometry "$MARKVIEW_WIN")" = "$x $y $new_w $new_h" ]; }
wait_until 5 window_resized || true
assert_eq "window after resize" "$x $y $new_w $new_h" "$(window_geometry "$MARKVIEW_WIN")"

# The area the window gained must be painted before the box is measured again; a box that
# follows the window's size would by then reach into it.
read -r wx wy ww wh <<<"$(window_geometry "$MARKVIEW_WIN")"
corner_painted() {
  local shot
  shot=$(take_shot)
  # The new bottom-right corner shows the window colour (light grey), not the bare screen.
  region_pixels "$shot" $(( wx + ww - 4 )) $(( wy + wh - 4 )) 3 3 |
    awk '{ if ($1 < 200 || $2 < 200 || $3 < 200) bad = 1 } END { exit bad }'
}
wait_until 5 corner_painted || fail "the window's new area was not painted within 5 s"
check_box "after resize"
expect_no_dialog "$MARKVIEW_WIN" 0
