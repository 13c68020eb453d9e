#!/usr/bin/env bash
# Checks markview as a desktop installs it. (1) The install rules, into a staging folder: the
# desktop entry, the AppStream metadata and the manual page through their validators, and an icon
# of the size its folder names for the entry's Icon. (2) The Debian package from
# scripts/package.sh: lintian, installing it with apt, the installed /usr/bin/markview on a virtual
# display through the display tests of its window, colours and closing, then removing it with
# --purge, after which nothing it installed may be left. Needs root for apt (through sudo when not
# run as root); refuses to start when markview is already installed, so that it never removes a
# copy it did not install itself. Run from anywhere: bash scripts/check-package.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# Display tests run against the installed program; wm_delete comes from the normal build.
display_tests=(geometry colours close)

step() { printf '\n==> %s\n' "$*"; }
fail() { printf '!!! FAILED: %s\n' "$*" >&2; exit 1; }

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${Status}' markview 2>/dev/null | grep -q 'install ok installed'; }
installed && fail "markview is installed on this machine already; remove it first (apt-get remove --purge markview)"

work=$(mktemp -d "${TMPDIR:-/tmp}/markview-check-package.XXXXXX")
we_installed=0
cleanup() {
  local status=$?
  if [ "$we_installed" = 1 ] && installed; then
    "${as_root[@]}" apt-get remove --purge -y -q markview >/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

bash scripts/install-deps.sh run test package
bash scripts/build.sh all

# ---------------------------------------------------------------------------------------------
step "install rules: cmake --install into a staging folder"
usr=$work/stage/usr
cmake --install build --prefix "$usr" >/dev/null
# exactly_one WHAT PATTERN: the one file matching PATTERN (a glob), or a failure.
exactly_one() {
  local matches=()
  mapfile -t matches < <(compgen -G "$2" || true)
  [ ${#matches[@]} -eq 1 ] || fail "expected one $1 ($2), found ${#matches[@]}: ${matches[*]}"
  printf '%s\n' "${matches[0]}"
}
desktop=$(exactly_one "desktop entry" "$usr/share/applications/*.desktop")
metainfo=$(exactly_one "metainfo file" "$usr/share/metainfo/*.metainfo.xml")
manual=$(exactly_one "manual page" "$usr/share/man/man1/markview.1*")
[ -x "$usr/bin/markview" ] || fail "no executable $usr/bin/markview"

step "desktop-file-validate $(basename "$desktop")"
# It exits non-zero on errors only; warnings and hints count as failures here too.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"

step "appstreamcli validate --no-net $(basename "$metainfo"), and the installed tree"
appstreamcli validate --no-net --strict --pedantic --explain "$metainfo" ||
  fail "appstreamcli validate reported issues"
appstreamcli validate-tree --no-net --strict --pedantic "$usr" ||
  fail "appstreamcli validate-tree reported issues"

step "manual page: mandoc -T lint and man --warnings"
mandoc -T lint -W warning "$manual" || fail "mandoc -T lint reported the messages above"
report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null) ||
  fail "man could not format $manual: $report"
[ -z "$report" ] || fail "man --warnings: $report"

step "icons for Icon= in the hicolor theme"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -n "$icon" ] || fail "the desktop entry names no Icon"
[ -f "$usr/share/icons/hicolor/32x32/apps/$icon.png" ] || fail "no 32x32 icon $icon.png"
for png in "$usr"/share/icons/hicolor/*/apps/"$icon".png; do
  folder_size=$(basename "$(dirname "$(dirname "$png")")")
  actual=$(identify -format '%wx%h %m' "$png")
  [ "$actual" = "$folder_size PNG" ] || fail "$png: expected '$folder_size PNG', actual '$actual'"
  printf '    %s: %s\n' "${png#"$usr/"}" "$actual"
done

# ---------------------------------------------------------------------------------------------
step "Debian package: scripts/package.sh"
deb=$(bash scripts/package.sh | tail -n 1)
[ -f "$deb" ] || fail "scripts/package.sh did not print the path of a package: '$deb'"
dpkg-deb --info "$deb"
dpkg-deb --field "$deb" Depends | grep -qw fonts-wqy-zenhei || fail "the package does not depend on fonts-wqy-zenhei"

step "lintian $(basename "$deb")"
lintian --display-level '>=pedantic' --fail-on error,warning,info "$deb" ||
  fail "lintian reported the tags above"

step "apt-get install $(basename "$deb")"
# Every path the package holds, and whether it was there before: a folder the system already had
# may stay after removal, anything else may not.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/*$' >"$work/paths"
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done <"$work/paths" >"$work/there-before"
we_installed=1
"${as_root[@]}" apt-get install -y -q --no-install-recommends "$deb"
installed || fail "dpkg does not list markview as installed"
# dpkg -L starts with "/.", the root every package shares.
dpkg -L markview | grep -vx '/\.' >"$work/installed-files"
while read -r path; do
  [ -e "$path" ] || fail "dpkg -L lists $path, which is not there"
done <"$work/installed-files"
[ "$(command -v markview)" = /usr/bin/markview ] || fail "markview on PATH is '$(command -v markview)', not /usr/bin/markview"
installed_desktop=/usr/share/applications/$(basename "$desktop")
exec_line=$(sed -n 's/^Exec=//p' "$installed_desktop")
[ "$(command -v "$exec_line")" = /usr/bin/markview ] ||
  fail "the installed desktop entry's Exec '$exec_line' does not start /usr/bin/markview"

step "the installed program on a virtual display: ${display_tests[*]}"
for name in "${display_tests[@]}"; do
  MARKVIEW=/usr/bin/markview WM_DELETE="$top/build/tests/display/wm_delete" \
    bash "$top/tests/display/$name.sh" || fail "display test $name against /usr/bin/markview"
done

step "apt-get remove --purge markview"
"${as_root[@]}" apt-get remove --purge -y -q markview
we_installed=0
! installed || fail "markview is still installed after apt-get remove --purge"
left=$(cat "$work/installed-files" "$work/paths" | sort -u | while read -r path; do
  if { [ -e "$path" ] || [ -L "$path" ]; } && ! grep -qxF "$path" "$work/there-before"; then
    echo "$path"
  fi
done)
[ -z "$left" ] || fail "left behind after removal: $left"
echo "    nothing of the package is left ($(wc -l <"$work/installed-files") paths checked)"

printf '\npackage checks passed\n'
