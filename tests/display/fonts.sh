#!/usr/bin/env bash
# fonts.sh: the box's letters look the same under every locale: Latin ones (markers included) from
# the box font's sans face, Chinese ones from the CJK font, as dark as a Latin capital. Measured
# from the screen: the ink, darkness and size of a Chinese character and of the marker A.
source "$(dirname "$0")/lib.sh"

# locale | code set its 1.txt is written in
LOCALES=("C|BIG5" "en_US.UTF-8|BIG5" "zh_TW.BIG5|BIG5" "zh_CN.GB18030|GB18030")
TEXT=' 中 A 中'           # a leading space keeps the caret apart from the first glyph
INK_TOLERANCE_PCT=10

start_display
installed=$(locale -a)
declare -A chinese latin
for entry in "${LOCALES[@]}"; do
  IFS='|' read -r name codeset <<<"$entry"
  grep -qix "$(printf '%s' "$name" | sed 's/UTF-8$/utf8/; s/BIG5$/big5/; s/GB18030$/gb18030/')" <<<"$installed" ||
    fail "locale $name is not installed (scripts/install-deps.sh generates it)"
  dir=$(fixture_dir "fonts-$name")
  printf '%s' "$TEXT" | iconv -f UTF-8 -t "$codeset" >"$dir/1.txt"
  MARKVIEW_LAUNCH=(env LC_ALL="$name")
  start_markview "$dir"
  box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "text box not found in the window: $box"
  # shellcheck disable=SC2046  # the region is four words on purpose
  glyphs=$(stable_output 10 glyph_measures "$(take_shot)" $(box_interior "$MARKVIEW_WIN" $box))
  log "$name: glyphs (width height ink peak): $(tr '\n' ',' <<<"$glyphs")"
  assert_eq "$name: glyphs on the line" 3 "$(wc -l <<<"$glyphs")"
  chinese[$name]=$(sed -n 1p <<<"$glyphs")
  latin[$name]=$(sed -n 2p <<<"$glyphs")
  stop_markview
done

read -r cw ch cink cpeak <<<"${chinese[C]}"
read -r aw ah aink apeak <<<"${latin[C]}"
# Under C the Latin face is what the box's font name resolves to; a Chinese character of four
# strokes carries at least the ink of a Latin capital unless its font renders it faint.
[ "$cink" -ge "$aink" ] || fail "C: 中 is fainter than A: ink $cink < $aink"
log "ok: C: 中 ${cw}x$ch ink $cink peak $cpeak, A ${aw}x$ah ink $aink peak $apeak"
for entry in "${LOCALES[@]}"; do
  name=${entry%%|*}
  read -r w h ink peak <<<"${latin[$name]}"
  assert_eq "$name: size of A" "${aw}x$ah" "${w}x$h"
  assert_near_pct "$name: ink of A" "$aink" "$ink" "$INK_TOLERANCE_PCT"
  read -r w h ink peak <<<"${chinese[$name]}"
  assert_eq "$name: size of 中" "${cw}x$ch" "${w}x$h"
  assert_near_pct "$name: ink of 中" "$cink" "$ink" "$INK_TOLERANCE_PCT"
done
