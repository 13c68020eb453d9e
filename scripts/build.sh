#!/usr/bin/env bash
# Installs what building and running needs (install-deps.sh run) and builds markview (Release) in build/.
# The program's sources are compiled in batches (CMake's unity build): a fresh build takes well
# under half the processor time of one compiler run a source, most of which went to parsing the
# same headers again; the tests are compiled one by one. The Windows and sanitizer builds compile
# every source on its own, so each still has to include what it uses.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build build -j "$(nproc)"
