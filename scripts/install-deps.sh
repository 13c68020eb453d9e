#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and packaging markview needs.
# Idempotent: packages already present are left alone; uses sudo when not run as root.
set -euo pipefail

packages=(
  # build
  cmake g++ ninja-build pkg-config
  qt6-base-dev libfontconfig-dev
  # tests, benchmarks, sanitizers and fuzzing
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  # display tests: virtual display, X tools, screenshots, a CJK font that stays crisp at small
  # sizes (the box's first choice), the sources of the locales below
  xvfb xauth xdotool x11-utils x11-xserver-utils libx11-dev imagemagick fonts-wqy-zenhei locales
  # the window benchmark's keys (XTEST)
  libxtst-dev
  # the peers the benchmarks compare against
  vim-nox hyperfine featherpad mousepad
  # packaging: the Debian package's tools and the validators of what it installs
  dpkg-dev lintian desktop-file-utils appstream mandoc man-db
  # Windows: the cross compiler (POSIX threads), its resource compiler, GoogleTest's sources to
  # build with it, wine to run what it builds and its fonts (the frame's caption buttons), the
  # Big5 font wine's font mapper gives the box, and the Windows download's zip and installer tools
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine64 fonts-wine fonts-arphic-uming zip nsis
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Locales the display tests run the program under: "source charmap name", generated once.
for locale in "zh_TW BIG5 zh_TW.BIG5" "zh_CN GB18030 zh_CN.GB18030" "en_US UTF-8 en_US.UTF-8"; do
  read -r source charmap name <<<"$locale"
  # locale -a lists names with the code set in lower case and without hyphens.
  listed="${name%%.*}.$(tr -d - <<<"${charmap,,}")"
  locale -a | grep -qx "$listed" || "${as_root[@]}" localedef -i "$source" -f "$charmap" "$name"
done
