#!/usr/bin/env bash
# dpi-under-wine.sh: tests/display/dpi.sh against markview.exe, with Windows' own setting of the
# screen's pixels per inch at 144 for the test's length (wine takes it from the registry, not from
# Xft.dpi). Wine's frame scales with it: its border and caption end at 6,33 then.
set -euo pipefail
key='HKCU\Control Panel\Desktop'
restore() {
  /usr/lib/wine/wine64 reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
}
trap restore EXIT
/usr/lib/wine/wine64 reg add "$key" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
DPI_QT_VARIABLES=no MARKVIEW_CLIENT_OFFSET="6 33" bash "$(dirname "$0")/../display/dpi.sh"
