#!/usr/bin/env bash
# clipboard-under-wine.sh: markview.exe under wine copies its text (Ctrl+A, Ctrl+C), and a program
# of its own (CLIPBOARD_CLIENT) pastes it: the Unicode text with CR LF, the HTML fragment with a
# style per colour, the RTF with its colour changes, each made when that program asks. After the
# window is closed the copy is still on the clipboard, rendered as the window went.
source "$(dirname "$0")/../../display/lib.sh"

start_display
MARKVIEW_MAP_SECONDS=60  # wine starting up on a busy machine
# x中 in the default colour, then A<b blue and B文 red, CR LF between the lines.
dir=$(fixture_dir clipboard 'x\xA4\xA4\r\nA<b\r\nB\xA4\xE5')
start_markview "$dir"
stable_output 20 shot_box "$MARKVIEW_WIN" >/dev/null || fail "the box was not painted"
read -r wx wy _ _ <<<"$(window_geometry "$MARKVIEW_WIN")"
read -r cx cy <<<"${MARKVIEW_CLIENT_OFFSET:-0 0}"
# A click in the box (at 56,32 in the form, 377x233) gives it the focus.
xdotool mousemove --sync $((wx + cx + 240)) $((wy + cy + 240)) click 1
xdotool key --delay 100 ctrl+a ctrl+c
sleep 1

client() { /usr/lib/wine/wine64 "${CLIPBOARD_CLIENT:?CLIPBOARD_CLIENT is not set}" | tr -d '\r'; }
field() { printf '%s\n' "$1" | sed -n "s/^$2 //p"; }
check_copy() {
  local answer=$1 when=$2 rtf
  assert_eq "text $when" 'x中\r\nA<b\r\nB文' "$(field "$answer" text)"
  assert_eq "HTML fragment $when" \
    '<style>c1{color:#000}c2{color:#00f}c3{color:#f00}</style><span style="white-space:pre-wrap"><c1>x中<br></c1><c2>A&lt;b<br></c2><c3>B文</c3></span>' \
    "$(field "$answer" html)"
  rtf=$(field "$answer" rtf)
  case $rtf in
    '{\rtf1\ansi\ansicpg950'*'{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red255\green0\blue0;}'*"\\cf1 x\\uc2\\u20013\\'a4\\'a4\\par\\n\\cf2 A<b\\par\\n\\cf3 B\\u25991\\'a4\\'e5}") ;;
    *) fail "RTF $when: $rtf" ;;
  esac
}

answer=$(client) || fail "the client failed: $answer"
log "client: $(printf '%s' "$answer" | head -c 400)"
assert_eq "the clipboard's owner" MarkviewRichEdit "$(field "$answer" owner)"
check_copy "$answer" "while the box is open"

close_window "$MARKVIEW_WIN"
wait_exit 30
answer=$(client) || fail "the client failed after the window closed: $answer"
log "client after closing: $(printf '%s' "$answer" | head -c 400)"
check_copy "$answer" "after the box closed"
