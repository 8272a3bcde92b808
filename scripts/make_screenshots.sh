#!/usr/bin/env bash
# Makes the pictures in docs/ again from the programs themselves: the Linux
# views with `kestavo --screenshot`, the Windows one from the real window
# under Wine, taken by scripts/test_windows.sh while it tests the build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target kestavo
kestavo=build/release/app/kestavo
"$kestavo" --screenshot docs/panel-unlocked.png
"$kestavo" --screenshot docs/panel-hover.png --hover
"$kestavo" --screenshot docs/panel-locked.png --locked
"$kestavo" --screenshot docs/panel-wrong-password.png --wrong
bash scripts/test_windows.sh --screenshot docs/screenshot-windows.png
