#!/usr/bin/env bash
# display_loss.sh: however the window or its display goes away, the program ends with status 0 and
# leaves 1.txt as it was.
source "$(dirname "$0")/lib.sh"

# Cases, in this order (the last one takes the X server away): name | how the window goes.
#   destroyed   another client destroys the window (X_DESTROY)
#   killed      the X server closes the program's connection (xkill -id, as a desktop's
#               "force quit" does)
#   SIGTERM, SIGHUP  the session ends and signals its programs
#   server-gone the X server ends
CASES=(
  "window-destroyed-by-another-client|destroyed"
  "connection-killed|killed"
  "session-ends-with-sigterm|SIGTERM"
  "session-ends-with-sighup|SIGHUP"
  "x-server-gone|server-gone"
)
FIXTURE='xAaBbCc\r\n'
EXIT_WITHIN_SECONDS=5

[ -n "${X_DESTROY:-}" ] && [ -x "$X_DESTROY" ] || fail "X_DESTROY (the x_destroy helper) is not set"
command -v xkill >/dev/null 2>&1 || fail "xkill is not installed (x11-utils: scripts/install-deps.sh test)"
start_display
for case in "${CASES[@]}"; do
  IFS='|' read -r name how <<<"$case"
  log "case $name"
  dir=$(fixture_dir "$name" "$FIXTURE")
  cp "$dir/1.txt" "$dir.expected"
  start_markview "$dir"
  # Only once the window is painted, so that the end does not race start-up.
  stable_output 10 shot_box "$MARKVIEW_WIN" >/dev/null || fail "$name: text box not found"
  case $how in
    destroyed) "$X_DESTROY" "$MARKVIEW_WIN" || fail "$name: x_destroy failed" ;;
    killed) xkill -id "$MARKVIEW_WIN" >/dev/null || fail "$name: xkill failed" ;;
    SIG*) kill -s "${how#SIG}" "$MARKVIEW_PID" ;;
    server-gone)
      kill "$XVFB_PID"
      wait "$XVFB_PID" 2>/dev/null || true
      XVFB_PID="" ;;
    *) fail "$name: unknown way $how" ;;
  esac
  wait_exit "$EXIT_WITHIN_SECONDS"
  assert_eq "$name: exit status" 0 "$MARKVIEW_STATUS"
  cmp -s "$dir.expected" "$dir/1.txt" || fail "$name: 1.txt changed"
  MARKVIEW_WIN=""
done
