#!/usr/bin/env bash
# The sway17 cases run sway 1.7: the host's on Debian 12, else from a
# Debian 12 root, which this makes once (scripts/debian_root.sh).
# Usage: sway17_root.sh          make the root where the host needs one
#        sway17_root.sh --find   print the root's path, or nothing where the
#                                host's sway is 1.7; fail if it is not made
set -euo pipefail
if [[ $(sway --version 2>/dev/null) == "sway version 1.7"* ]]; then
    [[ ${1:-} == --find ]] && exit 0
    # 77: CTest counts it as skipped.
    echo "SKIP [wayland_e2e.debian12_root]: does not apply: the host's own sway is 1.7" >&2
    exit 77
fi
exec bash "$(dirname "$0")/../../scripts/debian_root.sh" 12 "$@"
