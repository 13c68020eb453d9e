#!/usr/bin/env bash
# dpi.sh: however the desktop asks for a scale (Xft.dpi, QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS,
# or several saying the same, as Plasma does), the window and the box are scaled once by it, and
# the window stays at its place on the screen.
source "$(dirname "$0")/lib.sh"

EXPECT_POSITION="192 114"         # absolute x y: never scaled
POSITION_TOLERANCE=2              # px
DESIGN_WINDOW_SIZE="696 480"
DESIGN_BOX="56 32 377 233"        # x y within the window, width height
# The form scales places and sizes by its font's new text height, which follows the font's own
# metrics rather than the factor exactly.
SCALE_TOLERANCE_PCT=8

SCREEN_SIZE=1920x1200              # room for the window at twice its size, at its place
start_display
command -v xrandr >/dev/null || fail "xrandr is missing (scripts/install-deps.sh installs it)"
# Plasma names each screen in QT_SCREEN_SCALE_FACTORS by its RandR output.
output=$(xrandr | awk '$2 == "connected" { print $1; exit }')
[ -n "$output" ] || fail "no connected RandR output on $DISPLAY"

# Xft.dpi | Qt's variables (none: -) | expected factor, in hundredths
cases=(
  "144|-|150"
  "144|QT_SCREEN_SCALE_FACTORS=$output=1.5;|150"
  "144|QT_SCALE_FACTOR=1.5|150"
  "96|QT_SCALE_FACTOR=2|200"
  "192|QT_SCALE_FACTOR=2|200"
)

scaled() { echo $(( ($1 * $2 + 50) / 100 )); }

for case in "${cases[@]}"; do
  IFS='|' read -r dpi variables factor <<<"$case"
  # Qt's scale variables mean nothing to a program that is not on Qt (markview.exe under wine).
  if [ "${DPI_QT_VARIABLES:-yes}" = no ] && [ "$variables" != - ]; then
    log "skipped under this widget set: $variables"
    continue
  fi
  log "case: Xft.dpi $dpi, $variables"
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
  MARKVIEW_LAUNCH=(env)
  [ "$variables" = - ] || MARKVIEW_LAUNCH+=("$variables")
  start_markview "$(fixture_dir "dpi-$dpi-${variables%%=*}" 'xAyyBz')"

  read -r x y w h <<<"$(window_geometry "$MARKVIEW_WIN")"
  read -r ex ey <<<"$EXPECT_POSITION"
  read -r dw dh <<<"$DESIGN_WINDOW_SIZE"
  assert_near "window x" "$ex" "$x" "$POSITION_TOLERANCE"
  assert_near "window y" "$ey" "$y" "$POSITION_TOLERANCE"
  assert_near_pct "window width" "$(scaled "$dw" "$factor")" "$w" "$SCALE_TOLERANCE_PCT"
  assert_near_pct "window height" "$(scaled "$dh" "$factor")" "$h" "$SCALE_TOLERANCE_PCT"

  box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "text box not found in the window: $box"
  read -r bx by bw bh <<<"$box"
  read -r dbx dby dbw dbh <<<"$DESIGN_BOX"
  log "box found at $bx,$by size ${bw}x$bh"
  assert_near_pct "box x in window" "$(scaled "$dbx" "$factor")" "$bx" "$SCALE_TOLERANCE_PCT"
  assert_near_pct "box y in window" "$(scaled "$dby" "$factor")" "$by" "$SCALE_TOLERANCE_PCT"
  assert_near_pct "box width" "$(scaled "$dbw" "$factor")" "$bw" "$SCALE_TOLERANCE_PCT"
  assert_near_pct "box height" "$(scaled "$dbh" "$factor")" "$bh" "$SCALE_TOLERANCE_PCT"
  stop_markview
done
