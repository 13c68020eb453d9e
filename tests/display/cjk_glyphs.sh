#!/usr/bin/env bash
# cjk_glyphs.sh: Traditional Chinese shows as its glyphs, not as the boxes of missing characters:
# two different characters draw different shapes.
source "$(dirname "$0")/lib.sh"

# Cases: name | 1.txt bytes (printf format): one Big5 character four times, then a line break, so
# that the caret stands on the second line, out of the rows compared.
CASES=(
  "zhong|\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\r\n"
  "wen|\xA4\xE5\xA4\xE5\xA4\xE5\xA4\xE5\r\n"
)
# Rows of the first line compared: fewer than any line is high at 96 dpi.
FIRST_LINE_ROWS=10
# A glyph of either character puts at least this many pixels of ink into those rows.
MIN_INK=20

# ink_mask SHOT X Y W H: a checksum of which pixels of the region are ink, and how many are.
ink_mask() {
  region_pixels "$@" | awk '{ printf "%d", ($1 < 230 || $2 < 230 || $3 < 230) }' | md5sum | cut -d' ' -f1
}

start_display
interior=""
declare -A masks
for case in "${CASES[@]}"; do
  IFS='|' read -r name bytes <<<"$case"
  dir=$(fixture_dir "$name" "$bytes")
  start_markview "$dir"
  if [ -z "$interior" ]; then
    box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "text box not found: $box"
    # shellcheck disable=SC2086  # box is four numbers
    read -r ix iy iw _ <<<"$(box_interior "$MARKVIEW_WIN" $box)"
  fi
  read_line() {
    local shot
    shot=$(take_shot)
    echo "$(ink_pixels "$shot" "$ix" "$iy" "$iw" "$FIRST_LINE_ROWS") $(ink_mask "$shot" "$ix" "$iy" "$iw" "$FIRST_LINE_ROWS")"
  }
  reading=$(stable_output 10 read_line) || fail "$name: the first line did not settle: $reading"
  read -r ink mask <<<"$reading"
  [ "$ink" -ge "$MIN_INK" ] || fail "$name: expected at least $MIN_INK px of ink on the first line, actual $ink"
  log "ok: $name: $ink px of ink on the first line"
  masks[$name]=$mask
  stop_markview
done
[ "${masks[zhong]}" != "${masks[wen]}" ] ||
  fail "中 and 文 drew the same shape: both are the box of a missing character (kept shots: $WORK)"
log "ok: 中 and 文 drew different shapes"
