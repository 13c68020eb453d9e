#!/usr/bin/env bash
# Installs the Debian packages markview's commands need, by purpose:
#
#   bash scripts/install-deps.sh [PURPOSE...]     with no purpose: all of them (CI)
#
#   run      build markview and show its window (scripts/build.sh, scripts/run.sh and its
#            screenshot on a virtual display)
#   test     with run: every test of the README's test command (unit, widget, display, Wayland,
#            accessibility) and the locales they run the program under
#   windows  cross-build for Windows, run its tests under wine on a virtual display, make its download
#   package  the Debian package's tools and the validators of what it installs
#   bench    with run: the benchmarks and the peers they compare against
#   fuzz     with run and test: clang's sanitizers and libFuzzer
#
# Each command asks for the purposes it needs. Idempotent: packages already present are left alone
# and apt is not asked at all; uses sudo when not run as root. Waits for another apt or dpkg that
# holds the package lock instead of failing (up to MARKVIEW_APT_LOCK_WAIT seconds, 600 by default).
set -euo pipefail

# The compiler and build tools every build needs, the Linux one and the Windows one alike.
build_tools=(cmake g++ ninja-build pkg-config)
# A virtual X display, its tools (xdpyinfo, xwininfo, xprop: x11-utils) and screenshots.
virtual_display=(xvfb xdotool x11-utils imagemagick)

declare -A purposes=(
  # Qt, xcb (the clipboard's own connection) and fontconfig to build against; a CJK font that stays crisp at small sizes (the box's
  # first choice, which the package depends on too).
  [run]="${build_tools[*]} qt6-base-dev libxcb1-dev libfontconfig-dev fonts-wqy-zenhei ${virtual_display[*]}"
  # GoogleTest; Xlib for the display tests' helpers; xrdb (x11-xserver-utils); the sources of
  # the locales below; Python for the helpers that speak a protocol (a Unix socket, AT-SPI); a D-Bus
  # session and the AT-SPI registry for the accessibility test; weston, its development files (the
  # test's module that closes windows as a compositor does) and Qt's Wayland plugin for the Wayland
  # test; xclip to hold and ask for the clipboard as another program does.
  [test]="libgtest-dev libx11-dev x11-xserver-utils locales python3 dbus-x11 at-spi2-core
          python3-pyatspi weston libweston-10-dev qt6-wayland xclip"
  # The cross compiler (POSIX threads), its resource compiler, GoogleTest's sources to build with
  # it, wine to run what it builds and its fonts (the frame's caption buttons), the Big5 font wine's
  # font mapper gives the box, the display tests' tools (xrdb among them) and Xlib (wm_delete,
  # built for this machine), and the download's zip and installer tools.
  [windows]="${build_tools[*]} g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine64
             fonts-wine fonts-arphic-uming ${virtual_display[*]} x11-xserver-utils libx11-dev bc zip unzip nsis"
  [package]="dpkg-dev lintian desktop-file-utils appstream mandoc man-db"
  # Google Benchmark; XTEST for the window benchmark's keys; the peers (vim-gtk3: gvim, the windowed
  # peer timed to its window painted); GNU time for their memory; valgrind for the loader's
  # instruction count; xclip to hold what the paste benchmark pastes and to read the clipboard as
  # another program.
  [bench]="libbenchmark-dev libx11-dev libxtst-dev vim-nox vim-gtk3 hyperfine featherpad mousepad time xclip valgrind"
  [fuzz]="clang libclang-rt-14-dev"
)
# Locales the display tests run the program under: "source charmap name", generated once.
locales_for_test=("zh_TW BIG5 zh_TW.BIG5" "zh_CN GB18030 zh_CN.GB18030" "en_US UTF-8 en_US.UTF-8")

all_purposes=(run test windows package bench fuzz)
asked=("$@")
[ ${#asked[@]} -gt 0 ] || asked=("${all_purposes[@]}")
packages=()
for purpose in "${asked[@]}"; do
  [ -n "${purposes[$purpose]+set}" ] ||
    { echo "install-deps.sh: unknown purpose '$purpose' (${all_purposes[*]})" >&2; exit 2; }
  read -r -a listed <<<"${purposes[$purpose]//$'\n'/ }"
  packages+=("${listed[@]}")
done

# One query for all: dpkg-query lists the installed ones; any other, unknown to dpkg included, is missing.
mapfile -t wanted < <(printf '%s\n' "${packages[@]}" | sort -u)
mapfile -t missing < <(
  comm -23 <(printf '%s\n' "${wanted[@]}") \
    <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null |
      awk '$2 == "install" && $4 == "installed" { print $1 }' | sort -u))
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# apt_waiting ARGUMENT...: apt-get that waits for the dpkg lock another apt or dpkg holds.
# DPkg::Lock::Timeout covers the dpkg locks; apt-get update takes the package lists' lock too,
# which that option does not cover, so a failed update is tried again while the lists' lock is held.
lock_wait=${MARKVIEW_APT_LOCK_WAIT:-600}
apt_waiting() {
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@"
}
update_waiting() {
  local deadline=$((SECONDS + lock_wait)) output
  until output=$(apt_waiting update -q 2>&1); do
    if ! grep -q 'Could not get lock' <<<"$output" || [ "$SECONDS" -ge "$deadline" ]; then
      printf '%s\n' "$output" >&2
      return 1
    fi
    echo "install-deps.sh: the package lists are locked by another apt; waiting" >&2
    sleep 2
  done
  printf '%s\n' "$output"
}

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "install-deps.sh: installing for ${asked[*]}: ${missing[*]}"
  update_waiting
  apt_waiting install -y -q --no-install-recommends "${missing[@]}"
fi

if [[ " ${asked[*]} " == *" test "* ]]; then
  for locale in "${locales_for_test[@]}"; do
    read -r source charmap name <<<"$locale"
    # locale -a lists names with the code set in lower case and without hyphens.
    listed="${name%%.*}.$(tr -d - <<<"${charmap,,}")"
    locale -a | grep -qx "$listed" || "${as_root[@]}" localedef -i "$source" -f "$charmap" "$name"
  done
fi
