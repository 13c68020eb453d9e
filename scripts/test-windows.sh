#!/usr/bin/env bash
# Builds markview for Windows and its download, and runs their tests under wine, in a wine prefix
# of this run's own that is removed afterwards. The unit tests of the Win32 widget set make real windows, so they run
# on an Xvfb of their own; each display test starts its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build-windows.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/markview-wine.XXXXXX")
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install .NET or Gecko while the prefix is made
xvfb_pid=""
cleanup() {
  # Ends this prefix's wine server (and the programs it still runs), then removes the prefix.
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: the server takes the first free display number itself and reports it.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do grep -q '^[0-9]' "$work/displayfd" && break; sleep 0.1; done
grep -q '^[0-9]' "$work/displayfd" || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/displayfd")"

# Made once, up front, so that no test's time goes into it. Without a window manager (bare Xvfb)
# wine draws the windows' frames itself, so that a window's outer frame is its X window.
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
ctest --test-dir "$top/build-windows" --output-on-failure

# The download: the zip's contents, and the installer installing and uninstalling silently.
bash "$top/scripts/package-windows.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$top/build-windows/CMakeCache.txt")
bash "$top/tests/windows/installer.sh" "$top/markview-$version-windows-x64-setup.exe" \
  "$top/markview-$version-windows-x64.zip"
