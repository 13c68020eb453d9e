#!/usr/bin/env bash
# Builds markview for Windows (scripts/build-windows.sh) and makes, at the top of the checkout,
#   markview-VERSION-windows-x64.zip        markview.exe, README.txt and LICENSE.txt
#   markview-VERSION-windows-x64-setup.exe  an installer of the same files for the user who runs
#                                            it, with a Start-menu entry and an uninstaller (NSIS)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
[ -n "$version" ] || { echo "no project version in build-windows/CMakeCache.txt" >&2; exit 1; }
name=markview-$version-windows-x64
package=build-windows/package/$name
rm -rf build-windows/package
mkdir -p "$package"

x86_64-w64-mingw32-strip -o "$package/markview.exe" build-windows/markview.exe
# Text files with the line ends Windows' own editors expect.
sed "s/@VERSION@/$version/; s/\$/\r/" packaging/windows/README.txt >"$package/README.txt"
sed 's/$/\r/' LICENSE >"$package/LICENSE.txt"

rm -f "$name.zip"
(cd build-windows/package && zip -q -X -r "../../$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DPACKAGE="$PWD/$package" -DOUTFILE="$PWD/$name-setup.exe" \
  -DICON="$PWD/build-windows/platform/backends/win32/MainIcon.ico" packaging/windows/markview.nsi
echo "made $name.zip and $name-setup.exe"
