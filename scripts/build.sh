#!/usr/bin/env bash
# Installs what building and running needs (install-deps.sh run) and builds markview (Release) in build/.
#
#   bash scripts/build.sh [TARGET...]     with no target: the program alone (build/markview)
#
# Other commands name what they need: scripts/test.sh the tests (test_programs), check-package.sh
# everything configured (all). Tests, benchmarks and their helpers are configured only where their
# libraries are installed, so configuring never fails for want of an optional one.
# The program's sources are compiled in batches (CMake's unity build): a fresh build takes well
# under half the processor time of one compiler run a source, most of which went to parsing the
# same headers again; the tests are compiled one by one. The Windows and sanitizer builds compile
# every source on its own, so each still has to include what it uses.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(markview)
bash scripts/install-deps.sh run
# Only the lines that say which optional part is left out, and why, are shown of the configuration.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON | sed -n 's/^-- \(.* not built\)$/\1/p'
cmake --build build -j "$(nproc)" --target "${targets[@]}"
