#!/usr/bin/env bash
# Builds markview for Windows and its download, and runs their tests under wine, in a wine prefix
# of this run's own that is removed afterwards. The unit tests of the Win32 widget set make real
# windows, so they run on an Xvfb of the run's own; each display test starts its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build-windows.sh"

source "$top/scripts/wine-session.sh"
start_wine_session "$(mktemp -d "${TMPDIR:-/tmp}/markview-wine.XXXXXX")"

# Without a window manager (bare Xvfb) wine draws the windows' frames itself, so that a window's
# outer frame is its X window.
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
"$WINESERVER" -w
ctest --test-dir "$top/build-windows" --output-on-failure

# The download: the zip's contents, and the installer installing and uninstalling silently.
bash "$top/scripts/package-windows.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$top/build-windows/CMakeCache.txt")
bash "$top/tests/backends/win32/installer.sh" "$top/markview-$version-windows-x64-setup.exe" \
  "$top/markview-$version-windows-x64.zip" "$top/build-windows/platform/backends/win32/MainIcon.ico"
