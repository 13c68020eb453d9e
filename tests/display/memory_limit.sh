#!/usr/bin/env bash
# memory_limit.sh: under an address-space limit that the file cannot fit, loading ends in the
# error box (its message, "Out of memory.", is checked by the unit tests); once it is dismissed,
# the window opens with what was loaded, and closing it ends the program with status 0.
source "$(dirname "$0")/lib.sh"

# The address sanitizer reserves terabytes of address space for its shadow at start and ends the
# process when a mapping fails: under it an address-space limit tests nothing. Skipped (77).
# (The list is read whole first: grep -q leaves at its first match, and ldd writing on into the
# closed pipe would fail the pipeline under pipefail.)
if grep -q 'libasan' <<<"$(ldd "$MARKVIEW" 2>/dev/null)"; then
  echo "memory_limit: skipped, $MARKVIEW is built with the address sanitizer"
  exit 77
fi

# Cases: file size in MiB | address-space limit in bytes (prlimit --as; its size suffixes are not
# to be trusted). The program starts in about 130 MB of address space, and a loaded byte takes
# a little over one more: the 64 MiB file fits from about 250 MB, the 256 MiB one from about
# 550 MB. At 150 MB the reserve cannot have its full size; near the need, the window's first
# paint after the box needs images of the display that the reserve must have left room for.
CASES=(
  "64|150000000"
  "64|200000000"
  "256|300000000"
  "256|450000000"
)
BOX_TITLE=markview
BOX_SECONDS=60
EXIT_WITHIN_SECONDS=10

# file_of MIB PATH: MIB MiB of lines with the three markers, CR LF at their ends.
file_of() {
  awk -v bytes=$(( $1 << 20 )) 'BEGIN {
    line = "text A blue B red C green 0123456789 abcdefghijklmnopqrstuvwxyz\r"
    for (written = 0; written < bytes; written += length(line) + 1) print line
  }' >"$2"
}

start_display
for case in "${CASES[@]}"; do
  IFS='|' read -r mib limit <<<"$case"
  name="${mib}MiB-under-$limit"
  log "case $name"
  dir=$(fixture_dir "$name")
  file_of "$mib" "$dir/1.txt"
  (cd "$dir" && exec prlimit "--as=$limit" "$MARKVIEW") >"$dir.log" 2>&1 &
  MARKVIEW_PID=$!
  box=""
  wait_until "$BOX_SECONDS" eval 'box=$(xdotool search --onlyvisible --name "^$BOX_TITLE\$" 2>/dev/null | head -n1); [ -n "$box" ] || markview_gone' ||
    fail "$name: no error box within $BOX_SECONDS s"
  [ -n "$box" ] || { wait_exit 1; fail "$name: the program ended with status $MARKVIEW_STATUS; output: $(cat "$dir.log")"; }
  log "ok: $name: error box $box"
  [ -z "$(form1_windows)" ] || fail "$name: the window opened before the error box was dismissed"
  # Dismissed as its title bar's close button does: the box's one button is also its escape.
  sleep 1  # the box is mapped once before Qt sizes and shows it for good
  box=$(xdotool search --onlyvisible --name "^$BOX_TITLE\$" | head -n1)
  close_window "$box"
  wait_until 20 eval '[ -n "$(form1_windows)" ]' ||
    fail "$name: no window after the error box; windows: $(visible_windows_described)"
  MARKVIEW_WIN=$(form1_windows)
  log "ok: $name: the window opened after the error box"
  stable_output 30 shot_box "$MARKVIEW_WIN" >/dev/null || fail "$name: the box was not painted"
  close_window "$MARKVIEW_WIN"
  wait_exit "$EXIT_WITHIN_SECONDS"
  assert_eq "$name: exit status after closing" 0 "$MARKVIEW_STATUS"
  MARKVIEW_WIN=""
done
