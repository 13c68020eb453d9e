#!/usr/bin/env bash
# few_descriptors.sh: with too few file descriptors for the toolkit the program says so on
# standard error and ends with status 0, at once; it never aborts nor hangs.
source "$(dirname "$0")/lib.sh"

# Limits on open descriptors (prlimit --nofile) too small for the window: 0, 1 and 2 are open.
LIMITS=(5 6 7)
EXIT_WITHIN_SECONDS=10
EXPECTED_MESSAGE='too few file descriptors'

start_display
for limit in "${LIMITS[@]}"; do
  log "case nofile=$limit"
  dir=$(fixture_dir "nofile-$limit" 'xAaBbCc\r\n')
  status=0
  (cd "$dir" && exec timeout --signal=KILL "$EXIT_WITHIN_SECONDS" prlimit "--nofile=$limit" "$MARKVIEW") \
    >"$dir.out" 2>"$dir.err" || status=$?
  assert_eq "nofile=$limit: exit status" 0 "$status"
  grep -q "$EXPECTED_MESSAGE" "$dir.err" ||
    fail "nofile=$limit: expected '$EXPECTED_MESSAGE' on standard error, actual: $(cat "$dir.err")"
  assert_eq "nofile=$limit: windows left on the display" "" "$(visible_windows)"
done
