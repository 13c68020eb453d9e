#!/usr/bin/env bash
# wordpad-under-wine.sh: text copied from the box under wine and pasted into the system's WordPad
# keeps its three colours and its Chinese characters: WordPad's text, read back by a helper in a
# process of its own (WORDPAD_PROBE), is the box's text, its window shows blue, red and green ink,
# and each Chinese character is drawn as its own glyph: no two characters' ink has the same shape,
# as missing-glyph boxes (one shape for every character missing) would. Skips (77) where wine has no
# WordPad.
source "$(dirname "$0")/../../display/lib.sh"

WINE=/usr/lib/wine/wine64
probe=${WORDPAD_PROBE:?WORDPAD_PROBE is not set}
# Where a wine prefix keeps WordPad, as Windows does.
if [ ! -e "${WINEPREFIX:-$HOME/.wine}/drive_c/Program Files/Windows NT/Accessories/wordpad.exe" ]; then
  log "skipped: the wine prefix has no WordPad (drive_c/Program Files/Windows NT/Accessories/wordpad.exe)"
  exit 77
fi

# 中文A藍天B紅花C綠葉 in Big5: two characters before any marker, then two in each colour.
CHINESE_TEXT=$'\u4e2d\u6587A\u85cd\u5929B\u7d05\u82b1C\u7da0\u8449'
# The characters' indexes in that text (markers and all).
CHINESE_INDEXES="0 1 3 4 6 7 9 10"

start_display
MARKVIEW_MAP_SECONDS=60  # wine starting up on a busy machine
dir=$(fixture_dir wordpad "")
printf '%s' "$CHINESE_TEXT" | iconv -f UTF-8 -t CP950 >"$dir/1.txt"
start_markview "$dir"
stable_output 20 shot_box "$MARKVIEW_WIN" >/dev/null || fail "the box was not painted"
read -r cx cy cw ch < <(client_geometry "$MARKVIEW_WIN")
xdotool mousemove --sync $(( cx + cw / 2 )) $(( cy + ch / 2 )) click 1
xdotool key --delay 50 ctrl+a ctrl+c

"$WINE" 'C:\Program Files\Windows NT\Accessories\wordpad.exe' >"$WORK/wordpad.log" 2>&1 &
track_helper $!
pasted=$("$WINE" "$probe" paste | tr -d '\r') || fail "the helper could not paste into WordPad: $pasted"

read_wordpad() { "$WINE" "$probe" read $CHINESE_INDEXES | tr -d '\r'; }
# WordPad has painted once what it reports stays the same over two readings.
answer=$(stable_output 20 read_wordpad) || fail "WordPad's window did not settle: $answer"
log "helper: $answer"
field() { printf '%s\n' "$answer" | sed -n "s/^$1 //p"; }
assert_eq "WordPad's text" "$CHINESE_TEXT" "$(field text | sed 's/\r$//')"

shot=$(take_shot)
# shellcheck disable=SC2046  # four numbers
colours=$(region_pixels "$shot" $(field area) | awk '
  {
    mx = $1; if ($2 > mx) mx = $2; if ($3 > mx) mx = $3
    mn = $1; if ($2 < mn) mn = $2; if ($3 < mn) mn = $3
    second = $1 + $2 + $3 - mx - mn
    if (mx - mn < 40 || mx - second < 60) next
    if (mx == $3) blue++; else if (mx == $1) red++; else green++
  }
  END { printf "blue %d red %d green %d\n", blue, red, green }')
log "coloured pixels in WordPad: $colours"
read -r _ blue _ red _ green <<<"$colours"
for count in "$blue" "$red" "$green"; do
  [ "$count" -ge 20 ] || fail "WordPad does not show all three colours: $colours"
done

# Each character's ink as a shape: its cell's pixels as four levels of coverage, read from the
# darkest channel, which text of any of the three colours darkens as black text does.
shapes=""
while read -r index x y w h; do
  [ "$w" -gt 4 ] || fail "character $index has no width in WordPad: $w"
  shape=$(region_pixels "$shot" "$x" "$y" "$w" "$h" | awk '
    { m = $1; if ($2 < m) m = $2; if ($3 < m) m = $3; printf "%d", (255 - m) / 64 }')
  inked=$(printf '%s' "$shape" | tr -d 0 | wc -c)
  [ "$inked" -ge 10 ] || fail "character $index shows no ink in WordPad ($inked px)"
  shapes+="$(printf '%s' "$shape" | md5sum | cut -c1-32) $index"$'\n'
done < <(field char)
assert_eq "characters drawn" 8 "$(printf '%s' "$shapes" | wc -l)"
same=$(printf '%s' "$shapes" | sort | awk '$1 == last { print prev, $2 } { last = $1; prev = $2 }')
[ -z "$same" ] || fail "characters drawn with the same shape (missing glyphs): $same"
log "ok: WordPad shows the three colours and 8 distinct Chinese glyphs"
