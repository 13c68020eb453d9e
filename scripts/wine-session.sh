# wine-session.sh: sourced by the Windows scripts. start_wine_session WORK starts an Xvfb of its own
# (exporting DISPLAY) and makes a fresh wine prefix in WORK/prefix (exporting WINEPREFIX); on exit,
# the prefix's wine server and the programs it still runs end, the Xvfb ends and WORK is removed.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
wine_session_work=""
wine_session_xvfb=""

end_wine_session() {
  [ -z "$wine_session_work" ] || "$WINESERVER" -k 2>/dev/null || true
  [ -z "$wine_session_xvfb" ] || kill "$wine_session_xvfb" 2>/dev/null || true
  [ -z "$wine_session_work" ] || rm -rf "$wine_session_work"
}

start_wine_session() {
  wine_session_work=$1
  trap end_wine_session EXIT
  # -displayfd: the server takes the first free display number itself and reports it.
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$1/displayfd" >"$1/xvfb.log" 2>&1 &
  wine_session_xvfb=$!
  local _
  for _ in $(seq 100); do grep -q '^[0-9]' "$1/displayfd" && break; sleep 0.1; done
  grep -q '^[0-9]' "$1/displayfd" || { echo "Xvfb did not start: $(cat "$1/xvfb.log")" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$1/displayfd")"
  export WINEPREFIX=$1/prefix WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install .NET or Gecko while the prefix is made
  # Made up front, so that no measured or tested program's time goes into it.
  "$WINE" wineboot --init >/dev/null 2>&1
  "$WINESERVER" -w
}
