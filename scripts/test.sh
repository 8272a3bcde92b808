#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and pixel tests on the
# headless backend (also under sanitizers), the end-to-end tests on a
# private X server, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
cmake --preset debug
cmake --build --preset debug -j"$jobs"
ctest --preset debug -j"$jobs"
# The unit and pixel tests once more under AddressSanitizer and UBSan.
cmake --preset sanitize
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs" -LE e2e
if [[ -f scripts/test_windows.sh ]]; then
  bash scripts/test_windows.sh
fi
bash scripts/test_packaging.sh
