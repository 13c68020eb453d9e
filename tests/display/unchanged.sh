#!/usr/bin/env bash
# unchanged.sh: the program writes nothing: 1.txt and its folder stay as they were after typing into the box and closing, and it prints nothing of its own.
source "$(dirname "$0")/lib.sh"

# 1.txt: Big5 text ("中文", "測試", "字") with CR LF line ends and A/B/C markers; notes.txt is another
# file in the same folder. Both and the folder get a time in the past, so that any write, even one
# that puts back the same bytes, shows as a new modification time.
FIXTURE='\xa4\xa4\xa4\xe5Ablue \xb4\xfa\xb8\xd5\r\nBred line\r\nplain Cgreen \xa6r\r\n'
OTHER_FILE=notes.txt
PAST_TIME='2001-02-03 04:05:06.123456789'
# What the user does in the box: text, a new line, more text and a deletion.
TYPED_TEXT='typed by hand'
MORE_TEXT='more'
# The typed characters add far more ink than a blinking caret (at most 2 columns of one line) can
# take away or add: at 96 dpi each of them is some 10-30 px.
MIN_TYPED_INK=100
EXIT_WITHIN_SECONDS=5
# The only stderr lines accepted: Qt's own notices, never the program's. "QStandardPaths: " comes
# when XDG_RUNTIME_DIR is not set; "qt.<category>: " is any message of Qt's categorised logging.
QT_LINES='^(QStandardPaths: |qt\.[A-Za-z0-9_.]+: )'

# record DIR: everything about DIR that a write would change: 1.txt's size, times, mode and inode
# (a file replaced by a new one under the same name has another inode), the files' checksums, the
# folder's listing with full-precision times, and the folder's own time and mode.
record() {
  (
    cd "$1" || exit 1
    stat -c '1.txt: size %s, mtime %Y %y, mode %a, inode %i' 1.txt
    sha256sum 1.txt "$OTHER_FILE"
    ls -lA --time-style=full-iso .
    stat -c 'folder: mtime %y, mode %a' .
  )
}

start_display
dir=$(fixture_dir unchanged "$FIXTURE")
printf 'another file\n' >"$dir/$OTHER_FILE"
touch -d "$PAST_TIME" "$dir/1.txt" "$dir/$OTHER_FILE"
touch -d "$PAST_TIME" "$dir"
before=$(record "$dir")
log "recorded before the run:"$'\n'"$before"

MARKVIEW_STDOUT=$WORK/unchanged.stdout
start_markview "$dir"
box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "text box not found: $box"
# shellcheck disable=SC2086  # box is four numbers
interior=$(box_interior "$MARKVIEW_WIN" $box)
read -r ix iy iw ih <<<"$interior"
# shellcheck disable=SC2086  # interior is four numbers
shot_ink() { ink_pixels "$(take_shot)" $interior; }
# Painting has finished when two shots agree but for a blinking caret (one column of a line's
# height, where the box has the focus): the larger of the two then counts.
CARET_INK=40
settled_ink() {
  local previous current deadline
  deadline=$(deadline_after 10)
  previous=$(shot_ink)
  while :; do
    current=$(shot_ink)
    if [ $(( current > previous ? current - previous : previous - current )) -le "$CARET_INK" ]; then
      echo $(( current > previous ? current : previous ))
      return 0
    fi
    past "$deadline" && { echo "$current"; return 1; }
    previous=$current
  done
}
loaded_ink=$(settled_ink) || fail "the box's ink did not settle: $loaded_ink"
[ "$loaded_ink" -gt 0 ] || fail "the box shows no text of 1.txt before typing"
log "ink in the box as loaded: $loaded_ink px"

# Clicking into the box, below the text, puts the caret at the end of the text and gives the box
# the keyboard focus; xdotool then types through the X server as a keyboard would.
xdotool mousemove --sync $(( ix + iw / 2 )) $(( iy + ih / 2 )) click 1
xdotool type --delay 20 "$TYPED_TEXT"
xdotool key Return
xdotool type --delay 20 "$MORE_TEXT"
xdotool key BackSpace
typed_ink=""
typing_shown() {
  typed_ink=$(shot_ink)
  [ $(( typed_ink - loaded_ink )) -ge "$MIN_TYPED_INK" ]
}
wait_until 5 typing_shown ||
  fail "typed text did not show: ink in the box $loaded_ink px before typing, $typed_ink px after (expected at least $MIN_TYPED_INK px more)"
log "ok: typing reached the box: ink $loaded_ink px -> $typed_ink px"

close_window "$MARKVIEW_WIN"
wait_exit "$EXIT_WITHIN_SECONDS"
assert_eq "exit status after typing and WM_DELETE_WINDOW" 0 "$MARKVIEW_STATUS"
MARKVIEW_WIN=""

after=$(record "$dir")
[ "$after" = "$before" ] ||
  fail "1.txt or its folder changed (diff before after):"$'\n'"$(diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") || true)"
log "ok: 1.txt and its folder are as recorded"
assert_eq "bytes the program wrote to stdout" 0 "$(wc -c <"$MARKVIEW_STDOUT")"
assert_eq "lines on stderr other than Qt's" "" "$(grep -Ev "$QT_LINES" "$dir.log" || true)"
