#!/usr/bin/env bash
# accessibility.sh: the program as a screen reader reads it through AT-SPI, on a D-Bus session and
# accessibility bus of its own: the window is a frame named by its caption, words stop at line
# breaks, typing, selecting and deleting each send their events, the open context menu is in the
# tree. accessibility_client.py does the reading and typing.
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

dir=$(fixture_dir sample "")  # the sample itself, copied over the empty fixture
cp "$(dirname "$0")/../../sample/1.txt" "$dir/1.txt"
MARKVIEW_LAUNCH=(env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
start_markview "$dir"
/usr/bin/python3 "$(dirname "$0")/accessibility_client.py" "$MARKVIEW_PID" ||
  fail "the accessibility checks failed; program output: $(cat "$MARKVIEW_DIR.log")"
