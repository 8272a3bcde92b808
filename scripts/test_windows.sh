#!/usr/bin/env bash
# Cross-builds kestavo.exe and tests it under Wine on a private Xvfb with
# openbox: first the program files and the portable unit tests, then the
# real program driven with xdotool, checked from outside by
# kestavo_probe.exe and pushed at by kestavo_intruder.exe.
#
#   scripts/test_windows.sh [--screenshot FILE.png]
#
# --screenshot also saves the unlocked panel as the Windows build shows it.
# Every check waits for a state (the probe polls for it), never for a time.
set -Eeuo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/windows
screenshot_out=
if [[ ${1:-} == --screenshot && -n ${2:-} ]]; then
  screenshot_out=$(realpath -m "$2")
elif (($#)); then
  echo "usage: $0 [--screenshot FILE.png]" >&2
  exit 2
fi

# One run at a time: a second one would rebuild the programs under the first.
mkdir -p "$root/build"
exec 9>"$root/build/windows.lock"
flock 9

cmake --preset windows-tests >/dev/null
# As many jobs as the preset says: the machine is shared.
cmake --build --preset windows-tests

work=$build/wine-test
rm -rf "$work"
mkdir -p "$work"
magick=/usr/bin/convert
kestavo_exe=$build/app/win32/kestavo.exe
crashable_exe=$build/tests/win32/kestavo_crashable.exe
source "$root/scripts/wine_session.sh"

panel_pid= watch_pid= other_pid=
cleanup() {
  set +e
  trap - ERR
  for pid in $panel_pid $watch_pid $other_pid; do kill "$pid" 2>/dev/null; done
  wine_session_stop
  wait 2>/dev/null
}
trap cleanup EXIT
# A command that fails outside a check ends the run: say which.
trap 'echo "test_windows: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR

failures=0
passes=0
skips=0
pass() { echo "  ok   $*"; passes=$((passes + 1)); }
skip() { # skip WHAT REASON...
  local what=$1
  shift
  echo "SKIP [windows.$what]: $*"
  skips=$((skips + 1))
}
fail() { echo "  FAIL $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION ACTUAL EXPECTED
  if [[ $2 == "$3" ]]; then pass "$1"; else fail "$1: got '$2', expected '$3'"; fi
}

echo "== the program files"
dump=$(x86_64-w64-mingw32-objdump -p "$kestavo_exe")
check "kestavo.exe is for Vista or later (subsystem version)" \
  "$(awk '/MajorSubsystemVersion/ { a = $2 } /MinorSubsystemVersion/ { b = $2 } END { print a "." b }' <<<"$dump")" 6.0
check "it imports only Windows' own DLLs" \
  "$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort | paste -sd' ')" \
  "advapi32.dll bcrypt.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll user32.dll"
check "the loader may place it anywhere, with 64-bit addresses, and runs no data" \
  "$(grep -cE '^\s+(HIGH_ENTROPY_VA|DYNAMIC_BASE|NX_COMPAT)$' <<<"$dump"),$(x86_64-w64-mingw32-objdump -h "$kestavo_exe" |
    grep -c ' \.reloc ')" 3,1
check "it has the stack protector and fortified calls" \
  "$(strings "$kestavo_exe" | grep -cE '^\*\*\* (stack smashing|buffer overflow) detected' || true)" 2
# The program's own objects, not the whole exe: GCC 14's libstdc++ reads
# GLIBCXX_TUNABLES with getenv (eh_alloc.o), whatever the program does.
own_objects=$(find "$build"/{app,core,panel,platform} -name '*.obj')
# shellcheck disable=SC2086 # one word per object
check "its own code reads no environment variable ($(wc -w <<<"$own_objects") objects)" \
  "$(x86_64-w64-mingw32-nm -u $own_objects | grep -ciE 'GetEnvironmentVariable|ExpandEnvironmentStrings|getenv|dupenv' ||
    true)" 0
check "and has no test crash key" "$(strings -el "$kestavo_exe" | grep -c KESTAVO || true)" 0

wine_session_start "$work" 1024x768

echo "== unit tests under Wine"
while IFS= read -r exe; do
  name=$(basename "$exe" .exe)
  status=0
  # A unit test takes milliseconds: one that spins is stopped, not waited for.
  timeout 120 wine "$exe" --gtest_brief=1 >"$work/$name.log" 2>&1 || status=$?
  if ((status == 0)); then
    pass "$name"
  elif ((status == 124)); then
    fail "$name did not end within 120 s, see $work/$name.log"
  else
    fail "$name (status $status), see $work/$name.log"
    tail -n 20 "$work/$name.log"
  fi
done < <(find "$build/tests" -name '*_test.exe' | sort)

echo "== kestavo.exe end to end"
source "$root/tests/win32/lib.sh"
source "$root/tests/win32/e2e.sh"
source "$root/tests/win32/tooltip.sh"
source "$root/tests/win32/hostile.sh"

# Wine reads the monitors when its session starts.
echo "== every monitor covered"
source "$root/tests/win32/monitors.sh"
for layout in "2048x768 1024 1024|1024,0,2048,768" "3072x768 1024 1024 1024|1024,0,2048,768/2048,0,3072,768"; do
  IFS='|' read -r session rects <<<"$layout"
  # The key watch goes with the session.
  watch_pid=
  wine_session_stop
  wine_session_start "$work" $session
  # Wine 10 reads Xvfb's monitors through Xinerama but places each at 0,0:
  # then no case here applies, and none waits for a cover in vain.
  seen=$(field monitors "$(probe monitors)")
  if [[ $seen != "$rects" ]]; then
    skip monitors "does not apply: $(wine --version) places the monitors but the primary at" \
      "$seen, where X has them at $rects"
    break
  fi
  echo "-- $(($(wc -w <<<"$session") - 1)) monitors, the others at $rects"
  covered_monitors "$rects"
done

echo "-- the waits"
check "every state waited for came" "$(paste -sd';' "$waits_in_vain")" ""

if [[ -n $screenshot_out ]]; then
  "$magick" "$work/unlocked.png" -crop "285x153+$shot_left+$shot_top" +repage "$screenshot_out"
  echo "screenshot: $screenshot_out"
fi

echo "windows: $passes passed, $failures failed$( ((skips)) && echo ", $skips skipped")"
if ((failures)); then
  echo "test_windows: logs in $work"
  exit 1
fi
