#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: unit, widget (offscreen) and display
# (each display test starts its own Xvfb).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh" run test
bash "$top/scripts/build.sh" test_programs
ctest --test-dir "$top/build" --output-on-failure --no-tests=error -j "$(nproc)"
