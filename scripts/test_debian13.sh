#!/usr/bin/env bash
# Builds the debug preset (warnings as errors) with Debian 13's compiler
# and libraries and runs its unit tests and the X11 end-to-end tests there,
# inside the Debian 13 root of scripts/debian_root.sh (made once), under
# bubblewrap: the root read-only, the checkout at /srv, the build in
# build/debian13. On a Debian 13 host the linux stage does all of that.
set -euo pipefail
cd "$(dirname "$0")/.."

if grep -qx 'VERSION_ID="13"' /etc/os-release 2>/dev/null; then
  echo "SKIP [debian13]: does not apply: the host is Debian 13, where the linux stage builds and tests the same"
  echo "debian13: 0 passed, 0 failed, 1 skipped"
  exit 0
fi
command -v bwrap >/dev/null || { echo "missing bwrap: cannot enter the Debian 13 root" >&2; exit 1; }
root=$(bash scripts/debian_root.sh 13)
jobs=${KESTAVO_JOBS:-$(nproc)}
log=build/debian13/Testing/Temporary/LastTest.log
rm -f "$log"
status=0
# The root has no folder at the checkout's path, and is not written to.
bwrap --die-with-parent --unshare-pid --ro-bind "$root" / --dev /dev --proc /proc \
  --perms 1777 --tmpfs /tmp --perms 1777 --tmpfs /dev/shm --bind "$PWD" /srv --chdir /srv \
  env -i PATH=/usr/bin:/bin HOME=/tmp LC_ALL=C.UTF-8 bash -c '
    g++ --version | head -n 1
    cmake --preset debug -B build/debian13 && cmake --build build/debian13 -j"$1" &&
      ctest --test-dir build/debian13 -j"$1" --output-on-failure -E "^wayland_e2e\."' - "$jobs" || status=$?
# Why each skipped test skipped: ctest keeps that in its own log.
grep -h '^SKIP \[' "$log" 2>/dev/null || true
exit "$status"
