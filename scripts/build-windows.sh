#!/usr/bin/env bash
# Installs what the cross build needs and builds markview for 64-bit Windows (Release) in
# build-windows/: build-windows/markview.exe and the unit tests that run under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DMARKVIEW_BENCH=OFF >/dev/null
cmake --build build-windows -j "$(nproc)"
