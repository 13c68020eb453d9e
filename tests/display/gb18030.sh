#!/usr/bin/env bash
# gb18030.sh: under a GB18030 locale the box shows a GB18030 file's characters, four-byte ones
# included, and its markers colour it: the glyphs on the screen match those of the same text
# drawn in the box's font, one for one, and the colours run blue then red.
source "$(dirname "$0")/lib.sh"

LOCALE=zh_CN.GB18030
TEXT='A藍色€é𠀀㐀B紅'          # 𠀀 lies beyond the basic plane, 㐀 in it: both take four bytes
EXPECT_COLOURS="blue red"
INK_TOLERANCE_PCT=15           # the reference is black; the screen's glyphs are blue and red

[ -n "${RENDER_REFERENCE:-}" ] && [ -x "$RENDER_REFERENCE" ] || fail "RENDER_REFERENCE is not set to the render_reference helper"
grep -qix zh_CN.gb18030 <<<"$(locale -a)" || fail "locale $LOCALE is not installed (scripts/install-deps.sh generates it)"
start_display

dir=$(fixture_dir gb18030)
printf '%s' "$TEXT" | iconv -f UTF-8 -t GB18030 >"$dir/1.txt"
MARKVIEW_LAUNCH=(env LC_ALL="$LOCALE")
start_markview "$dir"
box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "text box not found in the window: $box"
read -r ix iy iw ih <<<"$(box_interior "$MARKVIEW_WIN" $box)"
colours=$(stable_output 10 box_colour_order "$(take_shot)" "$ix" "$iy" "$iw" "$ih")
assert_eq "colours of the line" "$EXPECT_COLOURS" "$colours"
screen=$(stable_output 10 glyph_measures "$(take_shot)" "$ix" "$iy" "$iw" "$ih")

LC_ALL=$LOCALE "$RENDER_REFERENCE" "$WORK/reference.png" "$TEXT" || fail "render_reference failed"
reference=$(glyph_measures "$WORK/reference.png" 0 0 600 60)
log "screen glyphs (width height ink peak): $(tr '\n' ',' <<<"$screen")"
log "reference glyphs:                      $(tr '\n' ',' <<<"$reference")"

assert_eq "glyphs on the line" "$(wc -l <<<"$reference")" "$(wc -l <<<"$screen")"
i=0
while read -r rw rh rink _ && read -r sw sh sink _ <&3; do
  i=$((i + 1))
  assert_eq "glyph $i: size" "${rw}x$rh" "${sw}x$sh"
  assert_near_pct "glyph $i: ink" "$rink" "$sink" "$INK_TOLERANCE_PCT"
done <<<"$reference" 3<<<"$screen"
