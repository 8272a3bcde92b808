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
cmake --build --preset windows-tests -j"$(nproc)"

work=$build/wine-test
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
magick=/usr/bin/convert
kestavo_exe=$build/app/win32/kestavo.exe
crashable_exe=$build/tests/win32/kestavo_crashable.exe

xvfb_pid= openbox_pid= panel_pid= watch_pid= other_pid=
cleanup() {
  set +e
  for pid in $panel_pid $watch_pid $other_pid; do kill "$pid" 2>/dev/null; done
  [[ -d $WINEPREFIX ]] && wineserver -k 2>/dev/null
  [[ -n $openbox_pid ]] && kill "$openbox_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
# A command that fails outside a check ends the run: say which.
trap 'echo "test_windows: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR

failures=0
passes=0
pass() { echo "  ok   $*"; passes=$((passes + 1)); }
fail() { echo "  FAIL $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION ACTUAL EXPECTED
  if [[ $2 == "$3" ]]; then pass "$1"; else fail "$1: got '$2', expected '$3'"; fi
}
# Polls COMMAND... until it succeeds, for at most a minute; fails otherwise.
poll() {
  local deadline=$((SECONDS + 60))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

echo "== the program files"
dump=$(x86_64-w64-mingw32-objdump -p "$kestavo_exe")
check "kestavo.exe is for Vista or later (subsystem version)" \
  "$(awk '/MajorSubsystemVersion/ { a = $2 } /MinorSubsystemVersion/ { b = $2 } END { print a "." b }' <<<"$dump")" 6.0
check "it imports only Windows' own DLLs" \
  "$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort | paste -sd' ')" \
  "advapi32.dll bcrypt.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll"
check "it reads no environment variable" \
  "$(grep -ciE 'GetEnvironmentVariable|ExpandEnvironmentStrings|getenv|dupenv' <<<"$dump" || true)" 0
check "and has no test crash key" "$(strings -el "$kestavo_exe" | grep -c KESTAVO || true)" 0

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
poll test -s "$work/display" || { echo "test_windows: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
# openbox with no key bindings: its own take Alt+Tab before Wine sees it.
sed '/<keyboard>/,/<\/keyboard>/{/<keyboard>/!{/<\/keyboard>/!d}}' /etc/xdg/openbox/rc.xml >"$work/openbox-rc.xml"
openbox --config-file "$work/openbox-rc.xml" >"$work/openbox.log" 2>&1 &
openbox_pid=$!
if ! poll bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"; then
  echo "test_windows: openbox did not start:" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

# A fresh prefix, initialised before anything runs in it.
wineboot -i >"$work/wineboot.log" 2>&1
wineserver -w

# The panel's face names, mapped to the installed GB2312 fonts; no crash
# dialog, so a crashed program simply ends.
{
  printf '\xff\xfe'
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"宋体"="AR PL SungtiL GB"' '"SimSun"="AR PL SungtiL GB"' \
    '"楷体_GB2312"="AR PL KaitiM GB"' '"KaiTi_GB2312"="AR PL KaitiM GB"' \
    '"仿宋_GB2312"="AR PL SungtiL GB"' '"FangSong_GB2312"="AR PL SungtiL GB"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' '"ShowCrashDialog"=dword:00000000' '' |
    iconv -f UTF-8 -t UTF-16LE
} >"$work/fonts.reg"
wine regedit /S "$(winepath -w "$work/fonts.reg")" >/dev/null 2>&1
wineserver -w

echo "== unit tests under Wine"
while IFS= read -r exe; do
  name=$(basename "$exe" .exe)
  status=0
  wine "$exe" --gtest_brief=1 >"$work/$name.log" 2>&1 || status=$?
  if ((status == 0)); then
    pass "$name"
  else
    fail "$name (status $status), see $work/$name.log"
    tail -n 20 "$work/$name.log"
  fi
done < <(find "$build/tests" -name '*_test.exe' | sort)

echo "== kestavo.exe end to end"
source "$root/tests/win32/e2e.sh"

if [[ -n $screenshot_out ]]; then
  "$magick" "$work/unlocked.png" -crop "285x153+$shot_left+$shot_top" +repage "$screenshot_out"
  echo "screenshot: $screenshot_out"
fi

echo "windows: $passes passed, $failures failed"
if ((failures)); then
  echo "test_windows: logs in $work"
  exit 1
fi
