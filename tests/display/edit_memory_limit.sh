#!/usr/bin/env bash
# edit_memory_limit.sh: edits in the running program that the address space cannot hold end in the
# error box, with the text as it was and the program running: a 100 MiB paste into the sample, and
# another program asking for a copy of a 256 MiB box. Undoing the deletion of that whole box needs
# no more room than the deletion kept, so it completes even with no room left at all.
source "$(dirname "$0")/lib.sh"

# See memory_limit.sh: under the address sanitizer a limit on the address space tests nothing.
if grep -q 'libasan' <<<"$(ldd "$MARKVIEW" 2>/dev/null)"; then
  echo "edit_memory_limit: skipped, $MARKVIEW is built with the address sanitizer"
  exit 77
fi
command -v xclip >/dev/null || fail "xclip is missing (scripts/install-deps.sh test installs it)"
command -v prlimit >/dev/null || fail "prlimit is missing"

BOX_TITLE=markview
EXIT_WITHIN_SECONDS=10
# The program starts in about 130 MB of address space: a 100 MiB paste, which is received whole
# and then converted, cannot fit in 250 MB.
PASTE_LIMIT=250000000
# Room left over what the program holds when another program asks for the copy: far less than the
# 256 MiB of text it asks for.
COPY_ROOM=30000000
CARET_INK=40

# lines_of MIB PATH: MIB MiB of lines with the three markers, CR LF at their ends.
lines_of() {
  awk -v bytes=$(( $1 << 20 )) 'BEGIN {
    line = "text A blue B red C green 0123456789 abcdefghijklmnopqrstuvwxyz\r"
    for (written = 0; written < bytes; written += length(line) + 1) print line
  }' >"$2"
}

# Ink in the box's interior (INTERIOR, set by find_interior), settled: two shots in a row that
# agree but for the blinking caret.
shot_ink() { ink_pixels "$(take_shot)" $INTERIOR; }
settled_ink() {
  local previous current deadline
  deadline=$(deadline_after 15)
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
find_interior() {
  local box
  box=$(stable_output 30 shot_box "$MARKVIEW_WIN") || fail "text box not found: $box"
  # shellcheck disable=SC2086  # box is four numbers
  INTERIOR=$(box_interior "$MARKVIEW_WIN" $box)
}

# expect_error_box WHAT: waits for the error box, then dismisses it; the window must stay.
expect_error_box() {
  local box=""
  wait_until 60 eval 'box=$(xdotool search --onlyvisible --name "^$BOX_TITLE\$" 2>/dev/null | head -n1); [ -n "$box" ] || markview_gone' ||
    fail "$1: no error box within 60 s"
  markview_running || { wait_exit 1; fail "$1: the program ended with status $MARKVIEW_STATUS; output: $(cat "$MARKVIEW_DIR.log")"; }
  log "ok: $1: error box $box"
  sleep 1  # the box is mapped once before Qt sizes and shows it for good
  close_window "$(xdotool search --onlyvisible --name "^$BOX_TITLE\$" | head -n1)"
  wait_until 10 eval '[ -z "$(xdotool search --onlyvisible --name "^$BOX_TITLE\$" 2>/dev/null)" ]' ||
    fail "$1: the error box stayed"
  markview_running || fail "$1: the program ended after the error box"
  [ "$(form1_windows)" = "$MARKVIEW_WIN" ] || fail "$1: the window is gone after the error box"
}

# expect_ink WHAT EXPECTED: the box's settled ink is EXPECTED, give or take the caret.
expect_ink() {
  local ink
  ink=$(settled_ink) || fail "$2: the box's ink did not settle: $ink"
  [ $(( ink > $2 ? ink - $2 : $2 - ink )) -le "$CARET_INK" ] || fail "$1: ink in the box $ink px, expected $2 px"
  log "ok: $1: ink in the box $ink px (expected $2 px)"
}

# The program's address space now, in bytes.
address_space() { awk '/^VmSize:/ { print $2 * 1024 }' "/proc/$MARKVIEW_PID/status"; }
# room BYTES: the soft limit on the address space, BYTES over what the program holds now; the hard
# limit stays, so that the soft one can be lifted again.
room() { prlimit --pid "$MARKVIEW_PID" "--as=$(( $(address_space) + $1 )):unlimited"; }

# waits until the program has had under 10 ms of processor time in the last half second.
idle() {
  local before after
  before=$(awk '{ print $14 + $15 }' "/proc/$MARKVIEW_PID/stat")
  sleep 0.5
  after=$(awk '{ print $14 + $15 }' "/proc/$MARKVIEW_PID/stat")
  [ $(( after - before )) -le 1 ]
}

start_display

log "case: paste of 100 MiB under a limit of $PASTE_LIMIT bytes"
dir=$(fixture_dir paste)
cp "$(dirname "$0")/../../sample/1.txt" "$dir/1.txt"
lines_of 100 "$WORK/pasted.txt"
xclip -quiet -selection clipboard -i "$WORK/pasted.txt" >/dev/null 2>&1 &  # owns the clipboard until another takes it
clipboard_owner=$!
track_helper "$clipboard_owner"
wait_until 10 eval 'xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q UTF8_STRING' || fail "xclip did not take the clipboard"
MARKVIEW_LAUNCH=(prlimit "--as=$PASTE_LIMIT")
start_markview "$dir"
MARKVIEW_LAUNCH=()
find_interior
loaded=$(settled_ink) || fail "the sample's ink did not settle"
xdotool windowfocus --sync "$MARKVIEW_WIN"
xdotool key ctrl+End ctrl+v
expect_error_box "paste"
xdotool windowfocus --sync "$MARKVIEW_WIN"
expect_ink "paste: the sample as it was" "$loaded"
close_window "$MARKVIEW_WIN"
wait_exit "$EXIT_WITHIN_SECONDS"
assert_eq "paste: exit status after closing" 0 "$MARKVIEW_STATUS"
MARKVIEW_WIN=""
# An owner left serving half a transfer to a program that is gone answers nobody else.
stop_helper "$clipboard_owner"

log "case: a copy of the 256 MiB box asked for with $COPY_ROOM bytes of room"
dir=$(fixture_dir copy)
lines_of 256 "$dir/1.txt"
MARKVIEW_MAP_SECONDS=60
start_markview "$dir"
find_interior
loaded=$(settled_ink) || fail "the 256 MiB box's ink did not settle"
xdotool windowfocus --sync "$MARKVIEW_WIN"
log "the 256 MiB box shows $loaded px of ink"
xdotool key ctrl+a ctrl+c
wait_until 30 eval 'xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q UTF8_STRING' ||
  fail "copy: the program did not take the clipboard"
wait_until 30 idle || fail "copy: the program did not go idle"
log "copied; asking for the copy with $COPY_ROOM bytes of room"
room "$COPY_ROOM"
status=0
timeout 30 xclip -selection clipboard -o -t UTF8_STRING >"$WORK/received" 2>/dev/null || status=$?
[ "$status" != 124 ] || fail "copy: the program never answered the request for the copy"
assert_eq "copy: bytes received when the copy cannot be made" 0 "$(wc -c <"$WORK/received")"
expect_error_box "copy"
xdotool windowfocus --sync "$MARKVIEW_WIN"
xdotool key ctrl+Home
expect_ink "copy: the box as it was" "$loaded"

log "case: undo of the 256 MiB box's deletion with no room at all"
room 1000000000000
xdotool key ctrl+a Delete
wait_until 30 idle || fail "undo: the program did not go idle after the deletion"
emptied=$(settled_ink)
[ "$emptied" -le "$CARET_INK" ] || fail "undo: the box still shows $emptied px of ink after Ctrl+A Delete"
room 0
xdotool key ctrl+z
wait_until 30 idle || fail "undo: the program did not go idle after the undo"
[ -z "$(xdotool search --onlyvisible --name "^$BOX_TITLE\$" 2>/dev/null)" ] || fail "undo: an error box"
xdotool key ctrl+Home
expect_ink "undo: the box as loaded" "$loaded"
markview_running || fail "undo: the program ended"
close_window "$MARKVIEW_WIN"
wait_exit "$EXIT_WITHIN_SECONDS"
assert_eq "copy and undo: exit status after closing" 0 "$MARKVIEW_STATUS"
MARKVIEW_WIN=""
