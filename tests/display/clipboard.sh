#!/usr/bin/env bash
# clipboard.sh: the box's copies and selection as other programs read them (xclip), and what other
# programs offer pasted into the box, small and large (sent in INCR chunks), as UTF-8 and as Latin-1.
source "$(dirname "$0")/lib.sh"

# Big5 "x中文y": no markers, so the text is the whole of it.
FIXTURE='x\xa4\xa4\xa4\xe5y'
FIXTURE_UTF8=$'x\xe4\xb8\xad\xe6\x96\x87y'
EXIT_WITHIN_SECONDS=10

command -v xclip >/dev/null || fail "xclip is missing (scripts/install-deps.sh test installs it)"
holder_pid=""
stop_holder() {
  [ -z "$holder_pid" ] || kill "$holder_pid" 2>/dev/null || true
  holder_pid=""
}
trap 'stop_holder' EXIT

# offered SELECTION TARGET: what xclip gets when it asks for SELECTION as TARGET, waiting OFFER_WAIT
# seconds at most (20). A probe asks with a short wait: a request that reaches an owner busy sending
# to another program, or one about to lose the selection, may never be answered, and the probe asks
# again rather than wait it out.
offered() { timeout "${OFFER_WAIT:-20}" xclip -selection "$1" -o -t "$2" 2>/dev/null; }
# hold FILE TARGET: another program owns the clipboard, offering FILE's bytes as TARGET only.
hold() {
  stop_holder
  xclip -quiet -selection clipboard -i -t "$2" "$1" >/dev/null 2>&1 &
  holder_pid=$!
  held_target=$2
  wait_until 30 eval '[ "$(OFFER_WAIT=3 offered clipboard TARGETS | grep -c -x "$held_target")" = 1 ]' || fail "xclip did not take the clipboard"
}
# copy_all: Ctrl+A, Ctrl+C in the box, and the copy read back as UTF-8.
copy_all() {
  xdotool key ctrl+a ctrl+c
  # Under the sanitizers a 7 MB paste takes several seconds before the box copies.
  wait_until 60 eval 'OFFER_WAIT=3 offered clipboard TARGETS | grep -q -x text/html' ||
    fail "the program did not take the clipboard"
  offered clipboard UTF8_STRING >"$WORK/copied"
}

start_display
dir=$(fixture_dir clipboard "$FIXTURE")
start_markview "$dir"
xdotool windowfocus --sync "$MARKVIEW_WIN"

log "case: the selection and a copy, as another program reads them"
xdotool key ctrl+a
wait_until 10 eval '[ "$(offered primary UTF8_STRING)" = "$FIXTURE_UTF8" ]' ||
  fail "primary selection: got '$(offered primary UTF8_STRING)'"
log "ok: the primary selection is the box's text"
copy_all
assert_eq "copy as UTF8_STRING" "$FIXTURE_UTF8" "$(cat "$WORK/copied")"
assert_eq "copy as STRING (no Latin-1 form of 中文)" "x??y" "$(offered clipboard STRING)"
offered clipboard text/html | grep -q "$FIXTURE_UTF8" || fail "the copy's HTML does not hold the text: $(offered clipboard text/html)"
log "ok: the copy's HTML holds the text"
xdotool key ctrl+End z
sleep 0.5
assert_eq "the copy after typing in the box" "$FIXTURE_UTF8" "$(offered clipboard UTF8_STRING)"
xdotool key BackSpace

log "case: pasting what other programs offer"
# Small as UTF-8, Latin-1 as STRING, and some 7 MB as UTF-8: past what xclip sends in one request.
printf '\xe8\xb2\xbc' >"$WORK/small"
printf '5\xd73\xb0' >"$WORK/latin1"  # 5×3°: Latin-1 that Big5 has too
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "%d \xe8\xb2\xbc\xe4\xb8\x8a line\n", i }' >"$WORK/large"
printf '%s' "$FIXTURE_UTF8" >"$WORK/expected"
for paste in small:UTF8_STRING latin1:STRING large:UTF8_STRING; do
  file=${paste%%:*} target=${paste#*:}
  hold "$WORK/$file" "$target"
  xdotool key ctrl+End ctrl+v
  if [ "$target" = STRING ]; then printf '5\xc3\x973\xc2\xb0' >>"$WORK/expected"; else cat "$WORK/$file" >>"$WORK/expected"; fi
  copy_all  # after the paste: the box handles the keys in order
  cmp -s "$WORK/copied" "$WORK/expected" ||
    fail "after pasting $file as $target the box holds $(wc -c <"$WORK/copied") bytes of UTF-8, expected $(wc -c <"$WORK/expected"): $(cmp "$WORK/copied" "$WORK/expected" 2>&1)"
  log "ok: $file pasted as $target"
done
stop_holder

close_window "$MARKVIEW_WIN"
wait_exit "$EXIT_WITHIN_SECONDS"
assert_eq "exit status after closing" 0 "$MARKVIEW_STATUS"
log "PASS"
