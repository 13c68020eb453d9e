#!/usr/bin/env bash
# dpi.sh: at 144 dpi (Xft.dpi) the window and the box scale by 1.5 while the window stays put.
source "$(dirname "$0")/lib.sh"

# Expected values: Xft.dpi is set before the program starts; sizes are the 96-dpi ones times 1.5.
DPI=144
EXPECT_POSITION="192 114"         # absolute x y: not scaled
POSITION_TOLERANCE=2              # px
EXPECT_WINDOW_SIZE="1044 720"     # 696x480 * 1.5
EXPECT_BOX="84 48 566 350"        # 56,32 377x233 * 1.5: x y within the window, width height
SCALE_TOLERANCE_PCT=8

start_display_at_dpi "$DPI"
dir=$(fixture_dir dpi 'xAyyBz')
start_markview "$dir"

read -r x y w h <<<"$(window_geometry "$MARKVIEW_WIN")"
read -r ex ey <<<"$EXPECT_POSITION"
read -r ew eh <<<"$EXPECT_WINDOW_SIZE"
assert_near "window x" "$ex" "$x" "$POSITION_TOLERANCE"
assert_near "window y" "$ey" "$y" "$POSITION_TOLERANCE"
assert_near_pct "window width" "$ew" "$w" "$SCALE_TOLERANCE_PCT"
assert_near_pct "window height" "$eh" "$h" "$SCALE_TOLERANCE_PCT"

box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "text box not found in the window: $box"
read -r bx by bw bh <<<"$box"
read -r ebx eby ebw ebh <<<"$EXPECT_BOX"
log "box found at $bx,$by size ${bw}x$bh"
assert_near_pct "box x in window" "$ebx" "$bx" "$SCALE_TOLERANCE_PCT"
assert_near_pct "box y in window" "$eby" "$by" "$SCALE_TOLERANCE_PCT"
assert_near_pct "box width" "$ebw" "$bw" "$SCALE_TOLERANCE_PCT"
assert_near_pct "box height" "$ebh" "$bh" "$SCALE_TOLERANCE_PCT"
