#!/usr/bin/env bash
# accessible-under-wine.sh: markview.exe shows the sample under wine, and a client in another
# process (ACCESSIBLE_CLIENT) reads its box through AccessibleObjectFromWindow: editable text
# (ROLE_SYSTEM_TEXT, 42), named by the caption, focusable, its value the sample decoded as Big5 with
# CR LF line breaks.
source "$(dirname "$0")/../../display/lib.sh"

start_display
MARKVIEW_MAP_SECONDS=60  # wine starting up on a busy machine
dir=$(fixture_dir sample "")  # the sample itself, copied over the empty fixture
cp "$(dirname "$0")/../../../sample/1.txt" "$dir/1.txt"
start_markview "$dir"
stable_output 20 shot_box "$MARKVIEW_WIN" >/dev/null || fail "the box was not painted"
answer=$(/usr/lib/wine/wine64 "${ACCESSIBLE_CLIENT:?ACCESSIBLE_CLIENT is not set}" | tr -d '\r') ||
  fail "the client failed: $answer"
log "client: $(printf '%s' "$answer" | head -c 300)"
field() { printf '%s\n' "$answer" | sed -n "s/^$1 //p"; }
expected_value=$(iconv -f CP950 -t UTF-8 "$dir/1.txt" | sed 's/\r$//' | awk '{ printf "%s\\r\\n", $0 }')
assert_eq "role" 42 "$(field role)"
assert_eq "name" Form1 "$(field name)"
assert_eq "focusable" 1 "$(field focusable)"
assert_eq "value" "$expected_value" "$(field value)"
