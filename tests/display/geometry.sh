#!/usr/bin/env bash
# geometry.sh: the window's caption, place and size, and the text box's place and size within it.
source "$(dirname "$0")/lib.sh"

# Expected values (bare Xvfb, no window manager, 96 dpi).
EXPECT_CAPTION="Form1"
EXPECT_WINDOW="192 114 696 480"   # absolute x y, width height
EXPECT_BOX="56 32 377 233"        # x y within the window's client area, width height
BOX_TOLERANCE=2                   # px: the sunken border's dark and highlight lines
EXPECT_BORDER="top=dark left=dark bottom=light right=light"   # sunken: shadow above and left

start_display
dir=$(fixture_dir plain 'xAyyBz')
start_markview "$dir"

assert_eq "WM_NAME" "$EXPECT_CAPTION" "$(window_name "$MARKVIEW_WIN" WM_NAME)"
net_name=$(window_name "$MARKVIEW_WIN" _NET_WM_NAME)
# _NET_WM_NAME is optional for an X client, but when set it is what a desktop shows.
[ -z "$net_name" ] || assert_eq "_NET_WM_NAME" "$EXPECT_CAPTION" "$net_name"

assert_eq "window x y width height" "$EXPECT_WINDOW" "$(window_geometry "$MARKVIEW_WIN")"

box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "text box not found in the window: $box"
read -r bx by bw bh <<<"$box"
read -r ex ey ew eh <<<"$EXPECT_BOX"
log "box found at $bx,$by size ${bw}x$bh"
assert_near "box x in window" "$ex" "$bx" "$BOX_TOLERANCE"
assert_near "box y in window" "$ey" "$by" "$BOX_TOLERANCE"
assert_near "box width" "$ew" "$bw" "$BOX_TOLERANCE"
assert_near "box height" "$eh" "$bh" "$BOX_TOLERANCE"

# A sunken border: its top and left lines are darker than the window, its bottom and right lines
# are not (they are the highlight). Each is read halfway along the side. The bottom and right are
# the brighter of the found edge and the line past it: where an inner line of the border stands
# between the highlight and the white inside (the system's client edge), the white area ends one
# line early.
# brighter SHOT X Y DX DY: the brightness of X,Y or of X+DX,Y+DY, whichever is brighter.
brighter() {
  local here there
  here=$(brightness "$1" "$2" "$3")
  there=$(brightness "$1" $(( $2 + $4 )) $(( $3 + $5 )))
  echo $(( here > there ? here : there ))
}
read -r wx wy _ _ <<<"$(client_geometry "$MARKVIEW_WIN")"
shot=$(take_shot)
window_colour=$(brightness "$shot" $(( wx + 2 )) $(( wy + 2 )))
sides=$(printf '%s ' \
  "top:$(brightness "$shot" $(( wx + bx + bw / 2 )) $(( wy + by )))" \
  "left:$(brightness "$shot" $(( wx + bx )) $(( wy + by + bh / 2 )))" \
  "bottom:$(brighter "$shot" $(( wx + bx + bw / 2 )) $(( wy + by + bh - 1 )) 0 1)" \
  "right:$(brighter "$shot" $(( wx + bx + bw - 1 )) $(( wy + by + bh / 2 )) 1 0)")
shading=$(for side in $sides; do
  value=${side#*:}
  if [ "$value" -lt $(( window_colour - 30 )) ]; then echo "${side%%:*}=dark"
  elif [ "$value" -ge "$window_colour" ]; then echo "${side%%:*}=light"
  else echo "${side%%:*}=window"; fi
done | tr '\n' ' ')
log "box border brightness (window $window_colour): $sides"
assert_eq "box border shading" "$EXPECT_BORDER" "${shading% }"

expect_no_dialog "$MARKVIEW_WIN"
