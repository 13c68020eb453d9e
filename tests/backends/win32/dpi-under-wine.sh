#!/usr/bin/env bash
# dpi-under-wine.sh [SCRIPT]: a display test (tests/display/dpi.sh unless named) against
# markview.exe, with Windows' own setting of the screen's pixels per inch at 144 for the test's
# length (wine takes it from the registry, not from Xft.dpi) and restored afterwards. The script
# learns it through DPI_SET_BY_CALLER and SCREEN_DPI, and may set other values through SET_DPI.
# Wine's frame scales with it: its border and caption end at 6,33 then.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=${1:-$here/../../display/dpi.sh}
restore() {
  /usr/lib/wine/wine64 reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
}
trap restore EXIT
bash "$here/set-dpi-under-wine.sh" 144
DPI_QT_VARIABLES=no DPI_SET_BY_CALLER=yes SCREEN_DPI=144 SET_DPI="$here/set-dpi-under-wine.sh" \
  MARKVIEW_CLIENT_OFFSET="6 33" bash "$script"
