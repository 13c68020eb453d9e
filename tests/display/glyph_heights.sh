#!/usr/bin/env bash
# glyph_heights.sh: Latin capitals keep their height beside ideographs when the desktop scales: the
# ink height of `A` over that of `中` at 144 dpi is within a fifth of what it is at 96 dpi. The
# pixels per inch are set as the desktop sets them: Xft.dpi on X11, or the caller's SET_DPI command
# (under wine, Windows' own setting: see tests/backends/win32/dpi-under-wine.sh).
source "$(dirname "$0")/lib.sh"

DPIS=(96 144)
RATIO_TOLERANCE_PCT=20
# Two spaces, then A, 中, A, 中 (Big5) apart, then a line break: the caret, on the second line,
# stays clear of the glyphs measured.
FIXTURE='  A \xA4\xA4 A \xA4\xA4\r\n'

set_screen_dpi() {
  if [ -n "${SET_DPI:-}" ]; then
    bash "$SET_DPI" "$1"
  else
    echo "Xft.dpi: $1" | xrdb -nocpp -merge
  fi
}

# heights_on_first_line: a fresh shot's glyph heights on the box's first line, left to right.
heights_on_first_line() {
  glyph_measures "$(take_shot)" "$ix" "$iy" "$iw" "$(( ih / 3 ))" | awk '{ printf "%s%s", sep, $2; sep = " " } END { print "" }'
}

start_display
declare -A ratio
for dpi in "${DPIS[@]}"; do
  set_screen_dpi "$dpi"
  start_markview "$(fixture_dir "at-$dpi" "$FIXTURE")"
  box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "$dpi dpi: text box not found: $box"
  # shellcheck disable=SC2086  # box is four numbers
  read -r ix iy iw ih <<<"$(box_interior "$MARKVIEW_WIN" $box)"
  heights=$(stable_output 10 heights_on_first_line) || fail "$dpi dpi: the first line did not settle: $heights"
  read -r -a glyph <<<"$heights"
  [ "${#glyph[@]}" -eq 4 ] || fail "$dpi dpi: expected the glyphs of A 中 A 中, actual heights: $heights"
  [ "${glyph[0]}" = "${glyph[2]}" ] && [ "${glyph[1]}" = "${glyph[3]}" ] ||
    fail "$dpi dpi: the same character drawn at different heights: $heights"
  # In thousandths.
  ratio[$dpi]=$(( glyph[0] * 1000 / glyph[1] ))
  log "ok: $dpi dpi: A is ${glyph[0]} px high, 中 ${glyph[1]} px: ratio ${ratio[$dpi]}/1000"
  stop_markview
done
assert_near_pct "A over 中 at ${DPIS[1]} dpi, against ${DPIS[0]} dpi" "${ratio[${DPIS[0]}]}" "${ratio[${DPIS[1]}]}" "$RATIO_TOLERANCE_PCT"
