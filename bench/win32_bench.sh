#!/usr/bin/env bash
# What a locked kestavo.exe costs under Wine, and how it holds under a
# flood of messages: two builds side by side, taking turns, in one Wine
# session on a private 1280x1024 Xvfb with openbox.
#
#   bash bench/win32_bench.sh OLD.exe NEW.exe [ROUNDS [SECONDS]]
#
# Each round, for each build: SECONDS unlocked and idle, counting its CPU
# time and wake-ups (/proc/PID/task/*/schedstat); lock with Enter, counting
# the bytes the program writes to the X server until the screen shows the
# locked picture (strace); then SECONDS locked and idle, counting the same
# and the wineserver's and Xvfb's CPU time;
# then SECONDS of kestavo_rival: 1000 posted mouse moves a second while it
# takes the foreground and lifts the confinement every 150 ms, waiting at
# most 2 s for the lock to win each fight. Prints each run and the medians.
# Figures only: nothing here is a test.
set -Eeuo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if (($# < 2)); then
  echo "usage: $0 OLD.exe NEW.exe [ROUNDS [SECONDS]]" >&2
  exit 2
fi
exes=("$(realpath "$1")" "$(realpath "$2")")
labels=(old new)
rounds=${3:-3}
seconds=${4:-10}
build=$root/build/windows
cmake --preset windows-tests >/dev/null
cmake --build --preset windows-tests --target kestavo_probe kestavo_rival >/dev/null

work=$build/wine-bench
rm -rf "$work"
mkdir -p "$work"
source "$root/scripts/wine_session.sh"
panel= tracer=
trap 'for pid in $panel $tracer; do kill "$pid" 2>/dev/null || true; done; wine_session_stop' EXIT
wine_session_start "$work" 1280x1024

tool() { wine "$build/tests/win32/kestavo_$1.exe" "${@:2}" 2>>"$work/tools.err" | tr -d '\r'; }
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }

# CPU time in nanoseconds and wake-ups, summed over a process's threads.
schedstat() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1; n += $3} END {print ns + 0, n + 0}'; }
# CPU percent and wake-ups per second between two schedstat readings.
idle_rates() { # idle_rates BEFORE AFTER
  awk -v a="$1" -v b="$2" -v s="$seconds" 'BEGIN {
      split(a, x, " "); split(b, y, " "); printf "%.4f %.1f\n", (y[1] - x[1]) / 1e7 / s, (y[2] - x[2]) / s }'
}
# CPU time in clock ticks, for processes that are not ours to read finely.
ticks() { awk '{print $14 + $15}' /proc/"$1"/stat; }
wineserver_pid() {
  local pid
  for pid in $(pgrep wineserver); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$pid" && return
  done
}

# The bytes that one traced process wrote to the X server's socket.
x_bytes() { # x_bytes PID STRACE-LOG
  local fd inode peer xfds=()
  for fd in /proc/"$1"/fd/*; do
    inode=$(readlink "$fd" | sed -n 's/^socket:\[\([0-9]*\)\]$/\1/p')
    [[ -n $inode ]] || continue
    peer=$(ss -xn | awk -v i="$inode" '$6 == i {print $8}')
    [[ -n $peer ]] && ss -xn | awk -v p="$peer" '$6 == p' | grep -q X11-unix && xfds+=("${fd##*/}")
  done
  local pattern
  pattern=$(printf '%s|' "${xfds[@]}")
  grep -E "^[0-9]+ +(write|writev|sendmsg)\\((${pattern%|})," "$2" | sed -n 's/.*= \([0-9]*\)$/\1/p' |
    awk '{n += $1} END {print n + 0}'
}

run() { # run LABEL EXE
  xdotool mousemove 5 5
  wine "$2" >"$work/$1.log" 2>&1 &
  panel=$!
  local s
  s=$(tool probe wait window=1 visible=1 foreground=1)
  IFS=, read -r left top _ <<<"$(field rect "$s")"
  until [[ $(xdotool getwindowfocus getwindowname 2>/dev/null) == Kestavo ]]; do sleep 0.05; done
  xdotool mousemove $((left + 120)) $((top + 56)) click 1
  sleep 1  # the start settles
  local unlocked
  unlocked=$(schedstat "$panel")
  sleep "$seconds"
  read -r ucpu uwakeups < <(idle_rates "$unlocked" "$(schedstat "$panel")")
  xdotool type --delay 20 "secret"
  strace -f -qq -p "$panel" -e trace=write,writev,sendmsg -e signal=none -o "$work/$1.strace" &
  tracer=$!
  until grep -q "TracerPid:[[:space:]]*[1-9]" "/proc/$panel/status"; do sleep 0.01; done
  xdotool key Return
  s=$(tool probe wait saver=1)
  IFS=, read -r _ _ width height <<<"$(field rect "$s")"
  # The locked picture: the grey field in the corners, the panel in its place.
  tool probe colour 0 0 16 16 7C7D7E ge 256 >/dev/null
  tool probe colour $((width - 16)) $((height - 16)) 16 16 7C7D7E ge 256 >/dev/null
  tool probe colour $((left + 76)) $((top + 44)) 169 25 C0FFFF ge 3000 >/dev/null
  kill "$tracer"
  wait "$tracer" 2>/dev/null || true
  tracer=
  local bytes
  bytes=$(x_bytes "$panel" "$work/$1.strace")

  sleep 1  # the lock's own start settles
  local server xvfb before after server0 xvfb0
  server=$(wineserver_pid)
  xvfb=$session_xvfb
  before=$(schedstat "$panel")
  server0=$(ticks "$server")
  xvfb0=$(ticks "$xvfb")
  sleep "$seconds"
  after=$(schedstat "$panel")
  local hz
  hz=$(getconf CLK_TCK)
  read -r cpu wakeups < <(idle_rates "$before" "$after")
  local serverCpu xvfbCpu
  serverCpu=$(awk -v t=$(($(ticks "$server") - server0)) -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.2f", t * 100 / hz / s}')
  xvfbCpu=$(awk -v t=$(($(ticks "$xvfb") - xvfb0)) -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.2f", t * 100 / hz / s}')

  local flood
  flood=$(tool rival "$seconds" 1000 2)
  echo "$1 ucpu=$ucpu uwakeups=$uwakeups bytes=$bytes cpu=$cpu wakeups=$wakeups wineserver=$serverCpu xvfb=$xvfbCpu $flood" | tee -a "$work/runs"

  # The exit chord ends either build, locked.
  xdotool mousemove $((left + 229)) $((top + 100)) mousedown 1 mousedown 3
  tool probe wait buttons=3 >/dev/null
  xdotool mousemove_relative 2 2
  wait "$panel" || true
  panel=
  xdotool mouseup 3 mouseup 1
}

: >"$work/runs"
for ((round = 1; round <= rounds; round++)); do
  for i in 0 1; do run "${labels[$i]}" "${exes[$i]}"; done
done

median() { # median LABEL FIELD
  grep "^$1 " "$work/runs" | sed -n "s/.*\\b$2=\\([^ ]*\\).*/\\1/p" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}
echo
echo "medians of $rounds runs, $seconds s each ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-58s %14s %14s\n' figure old new
row() { printf '%-58s %14s %14s\n' "$1" "$(median old "$2")$3" "$(median new "$2")$3"; }
row "kestavo.exe CPU, unlocked and idle" ucpu " %"
row "kestavo.exe wake-ups per second, unlocked and idle" uwakeups ""
row "bytes to the X server, Enter to the locked picture" bytes ""
row "kestavo.exe CPU, locked and idle" cpu " %"
row "kestavo.exe wake-ups per second, locked and idle" wakeups ""
row "wineserver CPU meanwhile" wineserver " %"
row "Xvfb CPU meanwhile" xvfb " %"
row "flood: moves posted per second" rate ""
row "flood: fights (foreground taken, confinement lifted)" fights ""
row "flood: fights the rival kept past 2 s" kept ""
row "flood: ClipCursor(NULL) undone, median/most ms" clip_ms ""
row "flood: foreground back, median/most ms" foreground_ms ""
