#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and pixel tests on the
# headless backend, the end-to-end tests on a private X server, and the
# Windows build under Wine when its test script is present.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
cmake --preset debug
cmake --build --preset debug -j"$jobs"
ctest --preset debug -j"$jobs"
if [[ -f scripts/test_windows.sh ]]; then
  bash scripts/test_windows.sh
fi
