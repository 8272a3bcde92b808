#!/usr/bin/env bash
# Sets up (everything the tests use), builds and runs every test: the
# unit and pixel tests on the headless backend (also under sanitizers), the
# end-to-end tests on private X servers and Wayland compositors, the
# Windows build under Wine, and the packages. Every stage runs,
# whatever the one before it did; the end is one line per stage and a
# total, and the status is non-zero if anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test
# The tests type Chinese text, which needs a UTF-8 locale; every Debian 12
# has C.UTF-8, also where none is set.
if [[ $(locale charmap 2>/dev/null) != UTF-8 ]]; then export LC_ALL=C.UTF-8; fi
jobs=$(nproc)
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
summary=()
all_passed=0
all_failed=0

# Configures, builds and runs one CMake preset's tests. Chained, as a
# stage runs it where a failing command would not stop the function.
ctest_preset() { # ctest_preset PRESET [CTEST ARGUMENTS...]
  local preset=$1
  shift
  cmake --preset "$preset" && cmake --build --preset "$preset" -j"$jobs" && ctest --preset "$preset" -j"$jobs" "$@"
}

# The last test count in a log, as "PASSED FAILED": from ctest's "N tests
# failed out of T", or from a line "NAME: P passed, F failed".
counts() {
  local kind a b
  read -r kind a b < <(sed -n -E -e 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/ctest \2 \1/p' \
    -e 's/^[a-z0-9_-]+: ([0-9]+) passed, ([0-9]+) failed$/own \1 \2/p' "$1" | tail -n 1) || return 0
  if [[ $kind == ctest ]]; then echo "$((a - b)) $b"; else echo "$a $b"; fi
}

# stage NAME COMMAND...: runs the command, shows and keeps its output, and
# adds its count to the summary. A later stage is one more line below.
stage() {
  local name=$1 status=0 passed failed
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$logs/$name.log" || status=${PIPESTATUS[0]}
  read -r passed failed < <(counts "$logs/$name.log") || true
  if [[ -z ${passed:-} ]]; then
    summary+=("$name: no tests ran (status $status), see $logs/$name.log")
    all_failed=$((all_failed + 1))
    return
  fi
  # A stage that fails without a failed test (a build, a set-up) counts one.
  if ((status != 0 && failed == 0)); then failed=1; fi
  summary+=("$name: $passed passed, $failed failed")
  all_passed=$((all_passed + passed))
  all_failed=$((all_failed + failed))
}

stage linux ctest_preset debug
# The unit and pixel tests once more under AddressSanitizer and UBSan.
stage sanitize ctest_preset sanitize -LE e2e
stage windows bash scripts/test_windows.sh
stage packaging bash scripts/test_packaging.sh

echo "== summary"
printf '%s\n' "${summary[@]}"
echo "all: $all_passed passed, $all_failed failed"
((all_failed == 0))
