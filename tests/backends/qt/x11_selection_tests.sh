#!/usr/bin/env bash
# Runs the X11 selection tests (the program given, with its arguments) on an Xvfb of their own,
# with xclip as the other program.
set -euo pipefail
program=$1
shift
for tool in Xvfb xclip; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh test installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb_pid=""
finish() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
# -displayfd: the server takes the first free display itself, so runs in parallel do not collide.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 640x480x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$work/display")"
"$program" "$@"
