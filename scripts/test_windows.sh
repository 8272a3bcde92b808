#!/usr/bin/env bash
# Cross-builds kestavo.exe and tests it under Wine on a private Xvfb with
# openbox: first the portable unit tests, then the real program driven with
# xdotool and checked from outside by kestavo_probe.exe.
#
#   scripts/test_windows.sh [--screenshot FILE.png]
#
# --screenshot also saves the unlocked panel as the Windows build shows it.
set -euo pipefail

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

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"

work=$build/wine-test
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
magick=/usr/bin/convert

xvfb_pid= openbox_pid= panel_pid=
cleanup() {
  set +e
  [[ -n $panel_pid ]] && kill "$panel_pid" 2>/dev/null
  [[ -d $WINEPREFIX ]] && wineserver -k 2>/dev/null
  [[ -n $openbox_pid ]] && kill "$openbox_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!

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

failures=0
passes=0
pass() { echo "  ok   $*"; passes=$((passes + 1)); }
fail() { echo "  FAIL $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION ACTUAL EXPECTED
  if [[ $2 == "$3" ]]; then pass "$1"; else fail "$1: got '$2', expected '$3'"; fi
}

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
probe_exe=$build/tests/win32/kestavo_probe.exe
probe() { wine "$probe_exe" "$@" 2>/dev/null | tr -d '\r'; }
field() { # field NAME STATE-LINE
  local pair
  for pair in $2; do [[ ${pair%%=*} == "$1" ]] && echo "${pair#*=}"; done
}
state() { probe state; }

start_panel() { # start_panel [EXE]
  # Away from the icon: Wine may still think the last chord's buttons are
  # held, as their release came after its window had gone.
  xdotool mousemove 5 5
  wine "${1:-$build/app/win32/kestavo.exe}" >"$work/kestavo.log" 2>&1 &
  panel_pid=$!
  local s
  for _ in $(seq 60); do
    s=$(state)
    [[ $(field window "$s") == 1 ]] && break
    sleep 0.25
  done
  if [[ $(field window "$s") != 1 ]]; then
    fail "kestavo.exe showed no window, see $work/kestavo.log"
    exit 1
  fi
  sleep 0.5
  s=$(state)
  IFS=, read -r wl wt wr wb <<<"$(field rect "$s")"
  IFS=, read -r sw sh <<<"$(field screen "$s")"
  # A right click on the bare body tells Wine that button is up again.
  xdotool mousemove $(at 150 130) click 3
}
# Waits for the program to end and prints its exit status.
wait_panel_end() {
  local status=0
  for _ in $(seq 40); do kill -0 "$panel_pid" 2>/dev/null || break; sleep 0.25; done
  if kill -0 "$panel_pid" 2>/dev/null; then
    kill "$panel_pid"
    wait "$panel_pid" 2>/dev/null || true
    panel_pid=
    echo running
    return
  fi
  wait "$panel_pid" || status=$?
  panel_pid=
  echo "$status"
}
# Panel-relative pixel positions, on the screen.
at() { echo $((wl + $1)) $((wt + $2)); }
click_at() { xdotool mousemove $(at "$1" "$2") click 1; sleep 0.2; }
type_and_enter() {
  click_at 120 56  # the password box
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep 0.5
}
grab() { import -window root "$1"; }
# How many pixels of one colour lie in a panel-relative box of a screenshot.
count_colour() { # count_colour FILE X Y W H '#RRGGBB'
  "$magick" "$1" -crop "$4x$5+$((wl + $2))+$((wt + $3))" +repage -fill black +opaque "$6" -fill white -opaque "$6" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
exit_chord() {
  xdotool mousemove $(at 229 100) mousedown 1 mousedown 3
  xdotool mousemove_relative 2 2
  sleep 0.3
  xdotool mouseup 3 mouseup 1 2>/dev/null || true
}
whole_screen() { echo "0,0,$sw,$sh"; }
# The panel's rectangle as the lock computes it: twips / 15, halves to even.
expected_clip() {
  awk -v sw="$sw" -v sh="$sh" 'function px(t, f, d) { t /= 15; f = int(t); d = t - f
      if (d > 0.5 || (d == 0.5 && f % 2 == 1)) f++; return f }
    BEGIN { l = (sw * 15 - 4275) / 2; t = (sh * 15 - 2295) / 2
      printf "%d,%d,%d,%d\n", px(l), px(t), px(l + 4275), px(t + 2295) }'
}
# Right after a process dies Wine may briefly report an empty clip.
settled_state() {
  local s
  for _ in $(seq 10); do
    s=$(state)
    [[ $(field clip "$s") != 0,0,0,0 ]] && break
    sleep 0.2
  done
  echo "$s"
}

echo "-- lock, enforcement and the close guard"
start_panel
s=$(state)
check "the window is the panel, 285 x 153" "$((wr - wl))x$((wb - wt))" 285x153
check "centred on the screen" "$wl,$wt" "$(expected_clip | cut -d, -f1,2)"
check "topmost from the start" "$(field topmost "$s")" 1
# Wine hands the window's icon to the window manager as _NET_WM_ICON.
icon=
for xid in $(xdotool search --name '^Kestavo$'); do
  icon+=$(xprop -id "$xid" _NET_WM_ICON 2>/dev/null | grep -o 'Icon (32 x 32)' | head -n 1)
done
check "the window shows the keys icon" "$icon" "Icon (32 x 32)"
check "so has the program file" "$(probe fileicons "$(winepath -w "$build/app/win32/kestavo.exe")")" icons=1
[[ -n $screenshot_out ]] && grab "$work/unlocked.png"
grab "$work/unlocked-full.png"

type_and_enter "Geheim42"
s=$(state)
panel=$(expected_clip)
check "locked: the clip is the panel's rectangle" "$(field clip "$s")" "$panel"
check "locked: the window covers the screen" "$(field rect "$s")" "$(whole_screen)"
check "locked: WS_EX_TOPMOST" "$(field topmost "$s")" 1
check "locked: the screen saver runs" "$(field saver "$s")" 1
xdotool mousemove 3 3
sleep 0.3
IFS=, read -r cx cy <<<"$(field cursor "$(state)")"
if ((cx >= wl && cx < wr && cy >= wt && cy < wb)); then
  pass "a move outside leaves the pointer inside the panel ($cx,$cy)"
else
  fail "a move outside let the pointer out to $cx,$cy"
fi
IFS=' ' read -r px py < <(xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | paste -sd' ')
if ((px >= wl && px < wr && py >= wt && py < wb)); then
  pass "X agrees: the pointer is at $px,$py"
else
  fail "X reports the pointer at $px,$py, outside the panel"
fi

# Another X client's window over the panel: the topmost panel stays in front.
xlogo -geometry "150x150+$((wl + 40))+$((wt + 20))" >/dev/null 2>&1 &
other_pid=$!
sleep 1.5
grab "$work/other-window.png"
kill "$other_pid" 2>/dev/null
wait "$other_pid" 2>/dev/null || true
if (($(count_colour "$work/other-window.png" 76 44 169 25 '#C0FFFF') > 3000)); then
  pass "a window that another program opens stays behind the panel"
else
  fail "another program's window covers the panel, see $work/other-window.png"
fi

reply=$(probe close)
check "WM_CLOSE while locked is refused" "$(field window "$reply")" 1
reply=$(probe endsession)
check "an end-session query while locked answers FALSE" "$(field answer "$reply")" 0
check "and the panel stays" "$(field window "$reply")" 1
xdotool key Escape
sleep 0.3
check "Esc while locked changes nothing" "$(field clip "$(state)")" "$panel"
xdotool key alt+F4
sleep 0.3
check "Alt+F4 while locked changes nothing" "$(field window "$(state)"),$(field saver "$(state)")" 1,1

type_and_enter "geheim42"
# The red message blinks for a second: look until one frame shows it.
red=0
for i in $(seq 8); do
  grab "$work/wrong-$i.png"
  red=$(count_colour "$work/wrong-$i.png" 100 4 80 18 '#FF0000')
  ((red > 20)) && break
done
if ((red > 20)); then pass "a wrong password shows the red message ($red red pixels)"; else fail "no red message after a wrong password"; fi
cp "$work/wrong-$i.png" "$work/wrong.png"
check "still locked after a wrong password" "$(field saver "$(state)")" 1
sleep 1.2
grab "$work/after-blink.png"
check "the blink ends without red" "$(count_colour "$work/after-blink.png" 60 4 160 18 '#FF0000')" 0
if (($(count_colour "$work/after-blink.png" 60 4 160 18 '#FFFF00') > 20)); then
  pass "and the yellow locked-state text is back"
else
  fail "no yellow locked-state text after the blink"
fi

xdotool key --repeat 8 --delay 20 BackSpace
type_and_enter "Geheim42"
s=$(state)
check "unlocked: the window is the panel again" "$(field rect "$s")" "$wl,$wt,$wr,$wb"
check "unlocked: the clip is the whole screen" "$(field clip "$s")" "$(whole_screen)"
check "unlocked: the screen saver flag is clear" "$(field saver "$s")" 0
check "unlocked: still topmost" "$(field topmost "$s")" 1

xdotool mousemove $(at 150 120)
xdotool key F1
sleep 0.8
reply=$(probe messagebox)
check "F1 shows the about box with the program's title" "$(field box "$reply"),$(field title "$reply")" 1,Kestavo
prompt=$(field prompt "$reply")
if [[ $prompt =~ ^[^|~]+\|我的QQ:[0-9]+\|网站[^|~]+$ ]]; then
  pass "its prompt is remark, QQ and website, split by carriage returns alone"
else
  fail "about box prompt: '$prompt'"
fi
sleep 0.5

xdotool key Escape
check "Esc while unlocked ends the program" "$(wait_panel_end)" 0
check "nothing left behind" "$(field window "$(state)")" 0

echo "-- the title strip and the close button"
start_panel
xdotool mousemove $(at 40 10) mousedown 1
for _ in 1 2 3 4; do xdotool mousemove_relative 10 5; sleep 0.1; done
xdotool mouseup 1
sleep 0.3
check "a left drag on the title strip moves the window" "$(field rect "$(state)")" \
  "$((wl + 40)),$((wt + 20)),$((wr + 40)),$((wb + 20))"
wl=$((wl + 40)) wt=$((wt + 20)) wr=$((wr + 40)) wb=$((wb + 20))
click_at 273 13
check "a click on the close button ends the program" "$(wait_panel_end)" 0

echo "-- close requests while unlocked"
start_panel
check "WM_CLOSE while unlocked closes the window" "$(field window "$(probe close)")" 0
check "and ends the program" "$(wait_panel_end)" 0
start_panel
reply=$(probe endsession)
check "an end-session query while unlocked answers TRUE" "$(field answer "$reply")" 1
check "and ends the program" "$(wait_panel_end)" 0

echo "-- the exit chord"
start_panel
exit_chord
check "unlocked: the chord on the icon ends the program" "$(wait_panel_end)" 0
s=$(settled_state)
check "the clip is the whole screen" "$(field clip "$s")" "$(whole_screen)"
check "the screen saver flag is clear" "$(field saver "$s")" 0

start_panel
type_and_enter "x"
check "locked again" "$(field saver "$(state)")" 1
exit_chord
check "locked: the chord on the icon ends the program" "$(wait_panel_end)" 0
s=$(settled_state)
check "the clip is the whole screen" "$(field clip "$s")" "$(whole_screen)"
check "the screen saver flag is clear" "$(field saver "$s")" 0

echo "-- a crash while locked (the test build, which F12 crashes)"
start_panel "$build/tests/win32/kestavo_crashable.exe"
type_and_enter "x"
s=$(state)
check "locked before the crash" "$(field saver "$s"),$(field clip "$s")" "1,$panel"
xdotool key F12
status=$(wait_panel_end)
# 84 is the low byte of the test exception's code: the last handler ran.
check "the process died of the unhandled exception" "$status" 84
s=$(settled_state)
check "the crashed lock left the clip whole-screen" "$(field clip "$s")" "$(whole_screen)"
check "and the screen saver flag clear" "$(field saver "$s")" 0

if [[ -n $screenshot_out ]]; then
  "$magick" "$work/unlocked.png" -crop "285x153+$wl+$wt" +repage "$screenshot_out"
  echo "screenshot: $screenshot_out"
fi

echo "windows: $passes passed, $failures failed"
if ((failures)); then
  echo "test_windows: logs in $work"
  exit 1
fi
