#!/usr/bin/env bash
# set-dpi-under-wine.sh DPI: sets Windows' own pixels per inch (the registry's LogPixels, which wine
# follows instead of Xft.dpi) in the caller's WINEPREFIX, for programs started afterwards.
set -euo pipefail
dpi=${1:?usage: set-dpi-under-wine.sh DPI}
case $dpi in *[!0-9]*) echo "set-dpi-under-wine.sh: not a number: $dpi" >&2; exit 2 ;; esac
/usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
