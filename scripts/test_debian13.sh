#!/usr/bin/env bash
# Builds the debug preset with Debian 13's compiler and libraries and runs
# its unit tests and the X11 end-to-end tests there, inside the Debian 13
# root of scripts/debian_root.sh (made once), under bubblewrap: the root
# read-only, the checkout at /srv, the build in build/debian13. On a
# Debian 13 host the linux stage does all of that.
#
# A warning fails the stage: every compiler and linker warning is an error
# here, in every target (not only those that ask for -Werror), so that it
# stays one in a build made again, and any other the configuration or the
# build prints (CMake's) fails it too.
# shellcheck disable=SC2016 # the commands given to inside() expand in the root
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
build=build/debian13
log=$build/Testing/Temporary/LastTest.log
build_log=$build/build-output.log
mkdir -p "$build"
rm -f "$log" "$build_log"

# The Wayland end-to-end cases under a compositor are left out: each
# enters the root of its compositor from the host (this root for sway 1.10
# and labwc 0.8, the Debian 12 one for sway 1.7), as the linux stage runs
# them; inside this root there is no root to enter.
compositor_cases='^wayland_(e2e|session)\.(sway|labwc|debian)'
echo "SKIP [wayland_e2e.*, wayland_session.* under a compositor]: does not apply inside the Debian 13 root," \
  "which holds no root of a compositor to enter; the linux stage runs them under this root's sway 1.10 and labwc 0.8"

inside() { # inside COMMAND: runs the command in the root, at the checkout
  # The root has no folder at the checkout's path, and is not written to.
  bwrap --die-with-parent --unshare-pid --ro-bind "$root" / --dev /dev --proc /proc \
    --perms 1777 --tmpfs /tmp --perms 1777 --tmpfs /dev/shm --bind "$PWD" /srv --chdir /srv \
    env -i PATH=/usr/bin:/bin HOME=/tmp LC_ALL=C.UTF-8 bash -c "set -o pipefail; $1" - "$jobs" "$build" "$build_log" "$compositor_cases"
}

status=0
inside 'g++ --version | head -n 1
  { cmake --preset debug -B "$2" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_EXE_LINKER_FLAGS=-Wl,--fatal-warnings \
      -DCMAKE_SHARED_LINKER_FLAGS=-Wl,--fatal-warnings -DCMAKE_MODULE_LINKER_FLAGS=-Wl,--fatal-warnings &&
    cmake --build "$2" -j"$1"; } 2>&1 | tee "$3"' ||
  status=$?
if ((status == 0)); then
  warning=$(grep -m 1 -E 'warning:|^CMake Warning' "$build_log" || true)
  if [[ -n $warning ]]; then
    echo "FAIL [debian13 build]: it warned, and a warning fails this stage: $warning"
    status=1
  fi
  inside 'ctest --test-dir "$2" -j"$1" --output-on-failure -E "$4"' || status=$?
fi
# Why each skipped test skipped: ctest keeps that in its own log.
grep -h '^SKIP \[' "$log" 2>/dev/null || true
exit "$status"
