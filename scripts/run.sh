#!/usr/bin/env bash
# Sets up, builds and runs the panel. With a display it runs there; on a
# machine without one it shows the panel on a private virtual display. It
# installs only what that needs; scripts/test.sh installs the rest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh run
cmake --preset release >/dev/null
cmake --build --preset release -j"${KESTAVO_JOBS:-$(nproc)}"
exec bash scripts/run_panel.sh build/release/app/kestavo "$@"
