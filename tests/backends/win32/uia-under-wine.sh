#!/usr/bin/env bash
# uia-under-wine.sh: markview.exe shows the sample under wine, and a UI Automation client in another
# process (UIA_CLIENT) reads its box through UiaNodeFromHandle: an Edit element (50004) named by the
# caption. Its value is checked when wine's client gives it, and logged when it does not.
source "$(dirname "$0")/../../display/lib.sh"

start_display
MARKVIEW_MAP_SECONDS=60  # wine starting up on a busy machine
dir=$(fixture_dir sample "")
cp "$(dirname "$0")/../../../sample/1.txt" "$dir/1.txt"
start_markview "$dir"
stable_output 20 shot_box "$MARKVIEW_WIN" >/dev/null || fail "the box was not painted"
answer=$(/usr/lib/wine/wine64 "${UIA_CLIENT:?UIA_CLIENT is not set}" | tr -d '\r') || fail "the client failed: $answer"
log "client: $(printf '%s' "$answer" | head -c 300)"
field() { printf '%s\n' "$answer" | sed -n "s/^$1 //p"; }
assert_eq "control type" 50004 "$(field controltype)"
assert_eq "name" Form1 "$(field name)"
if [ -n "$(field value)" ]; then
  expected_value=$(iconv -f CP950 -t UTF-8 "$dir/1.txt" | sed 's/\r$//' | awk '{ printf "%s\\r\\n", $0 }')
  assert_eq "value" "$expected_value" "$(field value)"
else
  log "wine's client gave no value: $(printf '%s\n' "$answer" | grep '^error value' || echo none)"
fi
