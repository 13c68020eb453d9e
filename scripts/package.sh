#!/usr/bin/env bash
# Builds the Debian package markview_VERSION_ARCH.deb at the top of the checkout and prints its
# path. The program is built on its own in build-package/ (no tests, no benchmarks) with Debian's
# hardening flags from dpkg-buildflags; cpack lays out the package from the install rules.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-package"
bash "$top/scripts/install-deps.sh" run package
rm -f "$top"/markview_*.deb

# Debian's compiler and linker flags (fortify, stack protector, relro, bind now). CMake takes
# CXXFLAGS and LDFLAGS from the environment when it first configures a build folder, so the
# folder is made afresh; the preprocessor's flags ride along with the compiler's.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS
rm -rf "$build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DMARKVIEW_TESTS=OFF -DMARKVIEW_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(find "$build" -maxdepth 1 -name 'markview_*.deb' -print -quit)
[ -n "$deb" ] || { echo "package.sh: cpack made no markview_*.deb in $build" >&2; exit 1; }
mv -f "$deb" "$top/"
printf '%s\n' "$top/$(basename "$deb")"
