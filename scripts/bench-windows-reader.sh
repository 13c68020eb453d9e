#!/usr/bin/env bash
# Times each key typed into markview.exe under wine showing 10 MiB of marked Big5 text while a
# client in another process, as a screen reader does, reads the box's IAccessible value on every
# change: each key's time from being sent to its value read, and the part of it until the change was
# heard (the box painted and told it), in the order typed; then the median, 90th percentile and
# longest, and the value's length.
#
#   scripts/bench-windows-reader.sh            (KEYS=20 keys by default)
#   MARKVIEW_READ_FIRST=1 scripts/bench-windows-reader.sh
#                                              (the client reads the value once before typing, as a
#                                              reader does on meeting the box, and times that apart)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench-window
keys=${KEYS:-20}

bash "$root/scripts/install-deps.sh" run bench windows
bash "$root/scripts/build-windows.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 markview_generate
data=$build/bench-window-data
mkdir -p "$data"
[ -s "$data/marked-10M.txt" ] || "$build/bench/markview_generate" 10M "$data/marked-10M.txt"

work=$(mktemp -d "${TMPDIR:-/tmp}/markview-reader.XXXXXX")
source "$root/scripts/wine-session.sh"
start_wine_session "$work"
mkdir "$work/run"
ln -s "$data/marked-10M.txt" "$work/run/1.txt"
client=$root/build-windows/tests/backends/win32/markview_value_timing.exe
(cd "$work/run" && exec "$WINE" "$root/build-windows/markview.exe") >/dev/null 2>&1 &
for _ in $(seq 120); do
  "$WINE" "$client" 0 2>/dev/null | grep -q '^ready' && break
  sleep 1
done
"$WINE" "$client" "$keys" | tr -d '\r'
