#!/usr/bin/env bash
# Installs what running needs, builds the program alone, and opens markview on the shipped sample/1.txt from the
# sample's folder. Without a display, runs it on a virtual one (Xvfb), saves a screenshot and
# prints its path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build.sh"
cd "$top/sample"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$top/build/markview"
fi

screenshot="$top/build/sample-screenshot.png"
echo "No display here: running markview on a virtual display (Xvfb)."
display_file=$(mktemp)
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
markview=""
trap 'kill $markview $xvfb 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$display_file")"
"$top/build/markview" &
markview=$!
if ! timeout 60 xdotool search --sync --onlyvisible --name '^Form1$' >/dev/null; then
  echo "run.sh: no window appeared within 60 s" >&2
  exit 1
fi
sleep 1  # let the first paint finish
import -window root -depth 8 -crop 696x480+192+114 "$screenshot"
echo "Screenshot of the window: $screenshot"
