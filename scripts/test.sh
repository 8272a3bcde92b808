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
# KESTAVO_JOBS, where set, is how many jobs each build and test run takes.
export KESTAVO_JOBS=${KESTAVO_JOBS:-$(nproc)}
jobs=$KESTAVO_JOBS
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
summary=()
all_passed=0
all_failed=0
all_skipped=0

# Configures, builds and runs one CMake preset's tests. Chained, as a
# stage runs it where a failing command would not stop the function. Then
# it prints why each skipped test skipped: ctest keeps that in its own log.
ctest_preset() { # ctest_preset PRESET [CTEST ARGUMENTS...]
  local preset=$1 status=0
  shift
  local ctest_log=build/$preset/Testing/Temporary/LastTest.log
  rm -f "$ctest_log"
  cmake --preset "$preset" && cmake --build --preset "$preset" -j"$jobs" &&
    ctest --preset "$preset" -j"$jobs" "$@" || status=$?
  grep -h '^SKIP \[' "$ctest_log" 2>/dev/null || true
  return "$status"
}

# The last test count in a log, as "PASSED FAILED SKIPPED": from ctest's
# "N tests failed out of T" and its list of skipped tests, or from a line
# "NAME: P passed, F failed[, S skipped]".
counts() {
  local kind a b c skipped
  read -r kind a b c < <(sed -n -E -e 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/ctest \2 \1/p' \
    -e 's/^[a-z0-9_-]+: ([0-9]+) passed, ([0-9]+) failed(, ([0-9]+) skipped)?$/own \1 \2 \4/p' "$1" | tail -n 1) ||
    return 0
  if [[ $kind == ctest ]]; then
    # ctest counts a skipped test as passed.
    skipped=$(grep -cE '^\s*[0-9]+ - .* \(Skipped\)$' "$1" || true)
    echo "$((a - b - skipped)) $b $skipped"
  else
    echo "$a $b ${c:-0}"
  fi
}

# stage NAME COMMAND...: runs the command, shows and keeps its output, and
# adds its count to the summary. A later stage is one more line below.
stage() {
  local name=$1 status=0 passed failed skipped unwanted
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$logs/$name.log" || status=${PIPESTATUS[0]}
  read -r passed failed skipped < <(counts "$logs/$name.log") || true
  if [[ -z ${passed:-} ]]; then
    local first_error
    first_error=$(grep -m 1 -E ': (fatal )?error: |^CMake Error' "$logs/$name.log" || true)
    if [[ -n $first_error ]]; then
      summary+=("$name: the build failed: $first_error (see $logs/$name.log)")
    else
      # It stopped before its count: the command that failed says where (a
      # script's ERR trap names it), else its last line.
      local why
      why=$(grep -m 1 -E '^[a-z0-9_]+: line [0-9]+: .* failed with status' "$logs/$name.log" ||
        grep -v '^\s*$' "$logs/$name.log" | tail -n 1 || true)
      summary+=("$name: it stopped before its count (status $status): ${why:-no output}, see $logs/$name.log")
    fi
    all_failed=$((all_failed + 1))
    return
  fi
  # A stage that fails without a failed test (a build, a set-up) counts one.
  if ((status != 0 && failed == 0)); then failed=1; fi
  # This command installed every tool and made the Debian 13 root, so a
  # test may skip only where its case does not apply (its reason says so);
  # one skipped for want of anything else counts as failed.
  unwanted=$(grep '^SKIP \[' "$logs/$name.log" | grep -vc 'does not apply' || true)
  if ((unwanted > skipped)); then unwanted=$skipped; fi
  skipped=$((skipped - unwanted))
  failed=$((failed + unwanted))
  summary+=("$name: $passed passed, $failed failed, $skipped skipped")
  if ((unwanted > 0)); then
    summary+=("$name: $unwanted of the failed skipped for want of a tool or root this command sets up")
  fi
  all_passed=$((all_passed + passed))
  all_failed=$((all_failed + failed))
  all_skipped=$((all_skipped + skipped))
}

stage linux ctest_preset debug
# The unit and pixel tests once more under AddressSanitizer and UBSan.
stage sanitize ctest_preset sanitize -LE e2e
# The debug build and its unit and X11 tests once more with Debian 13's
# compiler and libraries, in its root.
stage debian13 bash scripts/test_debian13.sh
stage windows bash scripts/test_windows.sh
stage packaging bash scripts/test_packaging.sh

echo "== summary"
printf '%s\n' "${summary[@]}"
echo "all: $all_passed passed, $all_failed failed, $all_skipped skipped"
((all_failed == 0))
