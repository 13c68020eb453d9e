#!/usr/bin/env bash
# installer.sh SETUP_EXE ZIP ICON: the Windows download under wine. The zip holds the program, its
# read-me and licence; the installer and the uninstaller show the program's own icon (ICON, the
# .ico the program is built with); the installer, run silently, puts them in the user's programs
# folder with a Start-menu entry and an uninstall entry; the uninstaller, run silently, takes all of
# it away, and the user's folders are as they were before. Runs in the caller's WINEPREFIX, which
# it changes only for as long as it runs.
set -euo pipefail
setup=$1
zip=$2
icon=$3
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\markview'

fail() { echo "installer.sh: FAIL: $*" >&2; exit 1; }
ok() { echo "installer.sh: ok: $*" >&2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/markview-installer.XXXXXX")
trap 'rm -rf "$work"' EXIT

# number FILE OFFSET BYTES: the little-endian unsigned number at OFFSET of FILE.
number() { od -An -tu"$3" --endian=little -j"$2" -N"$3" "$1" | tr -d ' '; }
# hex FILE [OFFSET SIZE]: bytes as " xx" each on one line, so that a match is a match of whole bytes.
hex() { od -An -tx1 -v ${2:+-j"$2" -N"$3"} "$1" | tr -d '\n'; }
# carries_icon EXE: whether EXE holds every image of ICON, byte for byte, as a program's icon
# resources hold them; the installer tool's own icon holds none of them.
carries_icon() {
  local count i
  count=$(number "$icon" 4 2)
  [ "$count" -gt 0 ] || fail "no images in $icon"
  hex "$1" >"$work/exe.hex"
  for ((i = 0; i < count; i++)); do
    hex "$icon" "$(number "$icon" $((6 + 16 * i + 12)) 4)" "$(number "$icon" $((6 + 16 * i + 8)) 4)" >"$work/image.hex"
    grep -qF -f "$work/image.hex" "$work/exe.hex" || return 1
  done
}

# windows_folder VARIABLE: the Unix path of the folder a Windows environment variable names.
windows_folder() {
  local path
  path=$("$wine" cmd.exe /c echo "%$1%" | tr -d '\r')
  "$wine" winepath.exe -u "$path" | tr -d '\r'
}
# user_files: every file and folder of the wine prefix's users, less their temporary files.
user_files() {
  find "$WINEPREFIX/drive_c/users" -path '*/Temp' -prune -o -print | sort
}

listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
name=$(basename "$zip" .zip)
[ "$listing" = "$name/ $name/LICENSE.txt $name/README.txt $name/markview.exe " ] ||
  fail "zip holds: $listing"
ok "the zip holds the program, README.txt and LICENSE.txt"

carries_icon "$setup" || fail "the installer does not show the program's icon ($icon)"
ok "the installer shows the program's icon"

programs=$(windows_folder LOCALAPPDATA)/Programs/markview
shortcut="$(windows_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/markview.lnk"
before=$(user_files)

"$wine" "$setup" /S
/usr/lib/wine/wineserver -w
for file in markview.exe README.txt LICENSE.txt uninstall.exe; do
  [ -f "$programs/$file" ] || fail "not installed: $programs/$file"
done
unzip -p "$zip" "$name/markview.exe" | cmp -s - "$programs/markview.exe" || fail "the installed program is not the zip's"
[ -f "$shortcut" ] || fail "no Start-menu entry at $shortcut"
"$wine" reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 || fail "no uninstall entry $uninstall_key"
ok "installed: the program, its read-me and licence, a Start-menu entry, an uninstall entry"
carries_icon "$programs/uninstall.exe" || fail "the uninstaller does not show the program's icon ($icon)"
ok "the uninstaller shows the program's icon"

"$wine" "$programs/uninstall.exe" /S
/usr/lib/wine/wineserver -w  # the uninstaller goes on in a copy of itself, which this waits for
[ ! -e "$programs" ] || fail "left behind: $(find "$programs")"
[ ! -e "$shortcut" ] || fail "left behind: $shortcut"
if "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then fail "left behind: $uninstall_key"; fi
after=$(user_files)
[ "$after" = "$before" ] || fail "the user's folders changed:"$'\n'"$(diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") || true)"
ok "uninstalled: nothing of it is left"
