#!/usr/bin/env bash
# accessibility.sh [gb18030]: the program as a screen reader reads it through AT-SPI, on a D-Bus
# session and accessibility bus of its own: the window is a frame named by its caption, words stop
# at line breaks, the line at a line's end is that line, typing, selecting and deleting each send
# their events, the open context menu is in the tree. With gb18030, under a GB18030 locale: a
# character beyond the BMP counts as one offset in counts, caret moves and events, and deleting
# the whole of a large text tells that text. accessibility_client.py does the reading and typing.
source "$(dirname "$0")/lib.sh"

for tool in dbus-launch /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
  command -v "$tool" >/dev/null 2>&1 || fail "missing $tool (dbus-x11, at-spi2-core, python3-pyatspi)"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"

start_display
# A session bus of our own, ended with the test, and the accessibility bus on it.
eval "$(dbus-launch --sh-syntax)"
track_helper "$DBUS_SESSION_BUS_PID"
export DBUS_SESSION_BUS_ADDRESS
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/at-spi.log" 2>&1 &
BUS_LAUNCHER_PID=$!
track_helper "$BUS_LAUNCHER_PID"
# The launcher's own bus outlives a launcher that is killed: end its children first.
trap 'status=$?; pkill -TERM -P "$BUS_LAUNCHER_PID" || true; (exit "$status"); cleanup' EXIT
wait_until 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress ||
  fail "the accessibility bus did not start: $(cat "$WORK/at-spi.log")"

mode=${1:-sample}
if [ "$mode" = gb18030 ]; then
  grep -qix zh_CN.gb18030 <<<"$(locale -a)" || fail "locale zh_CN.GB18030 is not installed (scripts/install-deps.sh generates it)"
  dir=$(fixture_dir gb18030 "")
  # A, U+20000 (four bytes, two UTF-16 units), B, then 300 KB of lines.
  { printf 'A\xf0\xa0\x80\x80B\n'; for ((i = 0; i < 5000; i++)); do printf '%059d\n' "$i"; done; } |
    iconv -f UTF-8 -t GB18030 >"$dir/1.txt"
  MARKVIEW_LAUNCH=(env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=zh_CN.GB18030)
else
  dir=$(fixture_dir sample "")  # the sample itself, copied over the empty fixture
  cp "$(dirname "$0")/../../sample/1.txt" "$dir/1.txt"
  MARKVIEW_LAUNCH=(env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
fi
start_markview "$dir"
/usr/bin/python3 "$(dirname "$0")/accessibility_client.py" "$MARKVIEW_PID" "$mode" ||
  fail "the accessibility checks failed; program output: $(cat "$MARKVIEW_DIR.log")"
