#!/usr/bin/env bash
# Builds markview for Windows and runs its tests under wine, in a wine prefix of this run's own
# that is removed afterwards.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build-windows.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/markview-wine.XXXXXX")
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install .NET or Gecko while the prefix is made
cleanup() {
  # Ends this prefix's wine server (and the programs it still runs), then removes the prefix.
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Made once, up front, so that no test's time goes into it. Without a window manager (bare Xvfb)
# wine draws the windows' frames itself, so that a window's outer frame is its X window.
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
ctest --test-dir "$top/build-windows" --output-on-failure
