#!/usr/bin/env bash
# Makes the pictures in docs/ and tests/reference/ again from the programs
# themselves: the Linux views with `kestavo --screenshot`, the Windows one
# from the real window under Wine, taken by scripts/test_windows.sh while
# it tests the build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target kestavo
# The same pictures are the references that tests/reference_pictures.sh
# holds every screenshot to.
bash tests/reference_pictures.sh --update build/release/app/kestavo
bash scripts/test_windows.sh --screenshot docs/screenshot-windows.png
