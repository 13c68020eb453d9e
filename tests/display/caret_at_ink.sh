#!/usr/bin/env bash
# caret_at_ink.sh: the caret, the selection's highlight and clicks stand where the glyphs are drawn,
# for Latin, CJK and mixed lines and for wrapped lines, at the desktop's pixels per inch
# (SCREEN_DPI: 96 unless set; on X11 set through Xft.dpi, under wine by the caller, see
# tests/backends/win32/dpi-under-wine.sh). Where the caret stands is read from its blink: two shots that
# differ only by it.
source "$(dirname "$0")/lib.sh"

SCREEN_DPI=${SCREEN_DPI:-96}
# How far the caret and the highlight's ends may stand from where the glyphs' ink puts them.
CARET_TOLERANCE=1                 # px
# How far a glyph's pen may end past its ink, at most.
SIDE_BEARING=$(( (2 * SCREEN_DPI + 48) / 96 ))   # px
LATIN_COUNT=40                    # letters of the first line
CLICKED_GLYPH=17                  # the glyph clicked on, counted from 0
# A pixel is ink when its darkest channel is below this; paler edges of smoothed glyphs are not.
INK_BELOW=160
# 1.txt: a line of a's; a mixed line (x y z 中 文 a b c 中 文 x y z); an English sentence that wraps;
# one long word that wraps between its letters. No A, B or C marker: black text on white, so that
# any saturated colour is the highlight.
LATIN_LINE=$(printf 'a%.0s' $(seq "$LATIN_COUNT"))
MIXED_LINE='xyz\xA4\xA4\xA4\xE5abc\xA4\xA4\xA4\xE5xyz'
SENTENCE='The quick brown fox jumps over the lazy dog while the old cat sleeps in the warm sun by the garden wall all day.'
LONG_WORD=$(printf 'abcdefghijklmnopqrstuvwxyz%.0s' 1 2 3 4 5 6 7)
FIXTURE="$LATIN_LINE\r\n$MIXED_LINE\r\n$SENTENCE\r\n$LONG_WORD"

# interior_shot: a screenshot of the box's interior alone (quick enough to catch the caret's
# blink); prints the file's path.
interior_shot() {
  local file
  file=$WORK/interior-$(date +%s%N).ppm
  import -window root -crop "${iw}x${ih}+${ix}+${iy}" +repage -depth 8 "$file"
  printf '%s\n' "$file"
}

# interior_pixels SHOT: its pixels as "r g b" lines, row by row.
interior_pixels() { convert "$1" -depth 8 rgb:- | od -An -v -tu1 -w3; }

# shot_pair_caret SHOT_A SHOT_B: compares the interior in two shots; prints "COLUMN TOP BOTTOM
# CLEAN" when they differ by a caret (a narrow dark stroke at most 2 columns wide): its leftmost
# column and its rows within the interior, and the shot without it. Status 1 when they are the same.
shot_pair_caret() {
  paste -d' ' <(interior_pixels "$1") <(interior_pixels "$2") | awk -v W="$iw" -v A="$1" -v B="$2" '
    {
      i = NR - 1; x = i % W; y = int(i / W)
      da = 765 - $1 - $2 - $3; db = 765 - $4 - $5 - $6
      if (da - db > 150 || db - da > 150) {
        if (n == 0 || x < lo) lo = x; if (n == 0 || x > hi) hi = x
        if (n == 0 || y < top) top = y; if (n == 0 || y > bottom) bottom = y
        n++; darker += (da > db) ? 1 : -1
      }
    }
    END {
      if (n == 0) exit 1
      if (hi - lo > 1) { print "not a caret: shots differ at columns " lo "-" hi ", rows " top "-" bottom; exit 2 }
      print lo, top, bottom, (darker > 0 ? B : A)
    }'
}

# find_caret: takes shots until the caret blinks; prints shot_pair_caret's words.
find_caret() {
  local first next found status deadline
  deadline=$(deadline_after 10)
  first=$(interior_shot)
  while ! past "$deadline"; do
    next=$(interior_shot)
    if cmp -s "$first" "$next"; then
      sleep 0.05
      continue
    fi
    status=0
    found=$(shot_pair_caret "$first" "$next") || status=$?
    [ "$status" -eq 0 ] && { printf '%s\n' "$found"; return 0; }
    [ "$status" -eq 2 ] && first=$next  # still painting: start again from the newer shot
    sleep 0.1
  done
  echo "no blinking caret within 10 s"
  return 1
}

# ink_columns SHOT TOP BOTTOM: the interior's columns, left to right, that hold ink between rows
# TOP and BOTTOM, as runs "FROM-TO" on one line (a glyph or glyphs that touch).
ink_columns() {
  interior_pixels "$1" | awk -v W="$iw" -v T="$2" -v B="$3" -v L="$INK_BELOW" '
    {
      i = NR - 1; x = i % W; y = int(i / W)
      m = $1; if ($2 < m) m = $2; if ($3 < m) m = $3
      if (y >= T && y <= B && m < L) ink[x] = 1
    }
    END {
      out = ""
      for (x = 0; x <= W; x++) {
        if (x < W && (x in ink)) { if (!run) { run = 1; from = x } }
        else if (run) { run = 0; out = out (out == "" ? "" : " ") from "-" (x - 1) }
      }
      print out
    }'
}

# highlight_columns SHOT TOP BOTTOM: "FROM TO GLYPHS": the first and last column of the interior
# where the highlight of the line from row TOP to row BOTTOM stands (a saturated colour in its top
# or bottom row, which glyphs never reach), and the number of glyphs drawn on it (runs of columns
# with light pixels inside it); "none".
highlight_columns() {
  interior_pixels "$1" | awk -v W="$iw" -v T="$2" -v B="$3" '
    {
      i = NR - 1; x = i % W; y = int(i / W)
      if (y < T || y > B) next
      mx = $1; if ($2 > mx) mx = $2; if ($3 > mx) mx = $3
      mn = $1; if ($2 < mn) mn = $2; if ($3 < mn) mn = $3
      if (mx - mn > 80 && (y == T || y == B)) edge[x] = 1
      if (mn > 200) light[x]++
    }
    END {
      first = -1
      for (x = 0; x < W; x++) if (x in edge) { if (first < 0) first = x; last = x }
      if (first < 0) { print "none"; exit }
      glyphs = 0; run = 0
      for (x = first; x <= last + 1; x++) {
        if (x <= last && light[x] > 0) { if (!run) { run = 1; glyphs++ } } else run = 0
      }
      print first, last, glyphs
    }'
}

# first_and_last RUNS: the first run's start and the last run's end of ink_columns's words.
first_and_last() {
  local runs=($1)
  [ ${#runs[@]} -gt 0 ] || { echo "none"; return; }
  echo "${runs[0]%-*} ${runs[-1]#*-}"
}

key() { xdotool key --delay 30 "$@"; }

# caret_after KEYS...: presses KEYS and reads the caret: sets CARET_X, CARET_TOP, CARET_BOTTOM and
# CLEAN (a shot without the caret).
caret_after() {
  key "$@"
  local found
  found=$(find_caret) || fail "after $*: $found"
  read -r CARET_X CARET_TOP CARET_BOTTOM CLEAN <<<"$found"
}

# check_end_of_line WHAT: the caret stands at the end of the ink of its line: at most its last
# glyph's right side bearing past it, never inside it.
check_end_of_line() {
  local runs first last
  runs=$(ink_columns "$CLEAN" "$CARET_TOP" "$CARET_BOTTOM")
  read -r first last <<<"$(first_and_last "$runs")"
  [ "$first" != none ] || fail "$1: no ink on the caret's line (rows $CARET_TOP-$CARET_BOTTOM)"
  [ "$last" -lt $(( iw - 2 )) ] || fail "$1: the ink runs to the box's right edge (column $last of $iw): letters are cut"
  [ "$CARET_X" -ge "$last" ] && [ "$CARET_X" -le $(( last + 1 + SIDE_BEARING )) ] ||
    fail "$1: the caret stands at column $CARET_X, the ink ends at $last (expected $last to $(( last + 1 + SIDE_BEARING )))"
  log "ok: $1: caret at column $CARET_X after the ink ending at $last"
}

# check_highlight_covers WHAT SHOT_WITHOUT_SELECTION SHOT_WITH_IT TOP BOTTOM: the selection's
# highlight spans the line's ink from its first to its last column (within the caret's tolerance).
check_highlight_covers() {
  local what=$1 first last from to glyphs
  read -r first last <<<"$(first_and_last "$(ink_columns "$2" "$4" "$5")")"
  read -r from to glyphs <<<"$(highlight_columns "$3" "$4" "$5")"
  [ "$from" != none ] || fail "$what: no highlight on rows $4-$5"
  # The caret, at one end of the selection, may cover the highlight's column there.
  [ "$from" -le $(( first + CARET_TOLERANCE )) ] || fail "$what: the highlight starts at column $from, right of the ink's start at $first"
  [ "$to" -ge $(( last - CARET_TOLERANCE )) ] || fail "$what: the highlight ends at column $to, left of the ink's end at $last"
  log "ok: $what: highlight $from-$to covers the ink $first-$last"
  HIGHLIGHT_FROM=$from HIGHLIGHT_TO=$to HIGHLIGHT_GLYPHS=$glyphs INK_FIRST=$first INK_LAST=$last
}

if [ "$SCREEN_DPI" = 96 ] || [ -n "${DPI_SET_BY_CALLER:-}" ]; then
  start_display
else
  start_display_at_dpi "$SCREEN_DPI"
fi
# The box is found where it shows no text (lines of dense ink would split its white area).
start_markview "$(fixture_dir "empty" '')"
box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "text box not found: $box"
# shellcheck disable=SC2086  # box is four numbers
interior=$(box_interior "$MARKVIEW_WIN" $box)
stop_markview
start_markview "$(fixture_dir "lines" "$FIXTURE")"
read -r ix iy iw ih <<<"$interior"
log "box interior at $ix,$iy size ${iw}x$ih, $SCREEN_DPI dpi"
# A click below the text gives the box the focus.
xdotool mousemove --sync $(( ix + iw / 2 )) $(( iy + ih - 4 )) click 1

# The Latin line: its letters' ink repeats at their advance, from the caret's place at the line's
# start on; End puts the caret that many advances further.
caret_after ctrl+Home
home_x=$CARET_X latin_top=$CARET_TOP latin_bottom=$CARET_BOTTOM latin_clean=$CLEAN
glyph_runs=($(ink_columns "$latin_clean" "$latin_top" "$latin_bottom"))
[ "${#glyph_runs[@]}" -eq "$LATIN_COUNT" ] ||
  fail "Latin line: expected $LATIN_COUNT separate glyphs, actual ${#glyph_runs[@]} (${glyph_runs[*]})"
read -r latin_first latin_last <<<"$(first_and_last "${glyph_runs[*]}")"
last_glyph_left=${glyph_runs[-1]%-*}
# The pen's end: the last glyph's pen (its ink less the first glyph's left bearing) and one advance.
latin_end=$(awk -v h="$home_x" -v f="$latin_first" -v l="$last_glyph_left" -v n="$LATIN_COUNT" \
  'BEGIN { printf "%d\n", l - (f - h) + (l - f) / (n - 1) + 0.5 }')
caret_after End
check_end_of_line "Latin line"
assert_near "Latin line: caret after End at the pen's end from the glyphs' spacing" "$latin_end" "$CARET_X" "$CARET_TOLERANCE"
latin_caret_end=$CARET_X

# Shift+Home: the highlight covers the whole line's ink and ends at the caret's place.
key shift+Home
sleep 0.3
selected=$(interior_shot)
check_highlight_covers "Latin line selected" "$latin_clean" "$selected" "$latin_top" "$latin_bottom"
assert_near "Latin line selected: highlight's end at the caret's place" $(( CARET_X - 1 )) "$HIGHLIGHT_TO" "$CARET_TOLERANCE"

# A click on a glyph's left part puts the caret before that glyph; Shift+End then highlights it and
# every glyph after it, and no more.
IFS=- read -r glyph_from glyph_to <<<"${glyph_runs[$CLICKED_GLYPH]}"
xdotool mousemove --sync $(( ix + glyph_from + (glyph_to - glyph_from) / 4 )) $(( iy + (latin_top + latin_bottom) / 2 )) click 1
found=$(find_caret) || fail "after the click: $found"
read -r click_x _ _ _ <<<"$found"
IFS=- read -r _ previous_to <<<"${glyph_runs[$(( CLICKED_GLYPH - 1 ))]}"
[ "$click_x" -gt "$previous_to" ] && [ "$click_x" -le $(( glyph_from + CARET_TOLERANCE )) ] ||
  fail "click on glyph $CLICKED_GLYPH (ink $glyph_from-$glyph_to): caret at column $click_x, not between it and the glyph before (ink ends at $previous_to)"
log "ok: click on glyph $CLICKED_GLYPH (ink $glyph_from-$glyph_to) puts the caret at column $click_x"
key shift+End
sleep 0.3
read -r HIGHLIGHT_FROM HIGHLIGHT_TO HIGHLIGHT_GLYPHS <<<"$(highlight_columns "$(interior_shot)" "$latin_top" "$latin_bottom")"
[ "$HIGHLIGHT_FROM" != none ] || fail "no highlight after the click and Shift+End"
assert_near "the highlight from the click ends at the line's end" $(( latin_caret_end - 1 )) "$HIGHLIGHT_TO" "$CARET_TOLERANCE"
assert_eq "glyphs highlighted from the clicked one on" $(( LATIN_COUNT - CLICKED_GLYPH )) "$HIGHLIGHT_GLYPHS"
[ "$HIGHLIGHT_FROM" -gt "$previous_to" ] && [ "$HIGHLIGHT_FROM" -le $(( glyph_from + CARET_TOLERANCE )) ] ||
  fail "the highlight starts at column $HIGHLIGHT_FROM, not between glyph $CLICKED_GLYPH (ink from $glyph_from) and the one before"

# The mixed line.
caret_after ctrl+Home Down End
check_end_of_line "mixed CJK and Latin line"
mixed_clean=$CLEAN mixed_top=$CARET_TOP mixed_bottom=$CARET_BOTTOM
key shift+Home
sleep 0.3
check_highlight_covers "mixed line selected" "$mixed_clean" "$(interior_shot)" "$mixed_top" "$mixed_bottom"
assert_near "mixed line selected: highlight's end at the caret's place" $(( CARET_X - 1 )) "$HIGHLIGHT_TO" "$CARET_TOLERANCE"

# The sentence's first two rows (the third and fourth of the text): each row's ink inside the box
# and under its highlight from the row's start to its end (a wrapped row ends after its last space).
previous_top=-1
for row in 0 1; do
  # shellcheck disable=SC2046  # one key a word
  caret_after ctrl+Home $(printf 'Down %.0s' $(seq $(( row + 2 ))))
  [ "$CARET_TOP" -gt "$previous_top" ] || fail "the sentence did not wrap: row $row stands at $CARET_TOP"
  previous_top=$CARET_TOP
  row_clean=$CLEAN
  # From the row's start: after a wrapped row's last space the caret may stand past the box's edge.
  key shift+End
  sleep 0.3
  check_highlight_covers "sentence row $row" "$row_clean" "$(interior_shot)" "$CARET_TOP" "$CARET_BOTTOM"
  [ "$INK_LAST" -lt $(( iw - 2 )) ] || fail "sentence row $row: ink at the box's right edge: letters are cut"
done

# The long word, wrapped between its letters: End on its first row puts the caret after its ink.
caret_after ctrl+End
last_top=$CARET_TOP
caret_after ctrl+End Up End
[ "$CARET_TOP" -lt "$last_top" ] || fail "the long word did not wrap"
check_end_of_line "a long word's wrapped row"
