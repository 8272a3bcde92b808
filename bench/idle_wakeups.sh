#!/usr/bin/env bash
# How often the real kestavo wakes while nobody touches it: unlocked and
# idle, then locked and idle, SECONDS each, on a private Xvfb and under each
# private headless compositor the Wayland tests run (sway 1.7 of the host,
# sway 1.10 and labwc 0.8 from the Debian 13 root). The scheduler counts the
# wake-ups (/proc/PID/schedstat); the panel is left alone a moment first to
# finish its painting. Figures only: nothing here is a test.
#
#   bash bench/idle_wakeups.sh KESTAVO X11_PROBE WL_PROBE [SECONDS]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

runs() { awk '{print $3}' "/proc/$1/schedstat"; }
# Wake-ups of PID over the next SECONDS, after a moment to settle.
wakeups_over() {
    sleep 1
    local before
    before=$(runs "$1")
    sleep "$seconds"
    echo $(($(runs "$1") - before))
}

# One display at a time, each in a shell of its own: the tests' helpers
# own the traps that end what they start.
one() { # one x11 | sway17 | sway110 | labwc08
    local password=idle
    if [[ $1 == x11 ]]; then
        kestavo_bin=$2 probe=$3 case_name=idle with_wm=
        source "$root/tests/x11/lib.sh"
        start_display
        start_kestavo
    else
        kestavo_bin=$2 probe=$3 compositor=$1 case_name=idle here=$root/tests/wayland
        source "$root/tests/wayland/lib.sh"
        start_compositor
        start_kestavo
    fi
    local unlocked locked
    unlocked=$(wakeups_over "$kestavo_pid")
    lock "$password"
    locked=$(wakeups_over "$kestavo_pid")
    unlock "$password"
    printf '  %-8s %6s unlocked  %6s locked   (wake-ups in %s s)\n' "$1" "$unlocked" "$locked" "$seconds"
}

if [[ ${1:-} == --one ]]; then
    seconds=$5
    one "$2" "$3" "$4"
    exit
fi
if (($# < 3)); then
    echo "usage: $0 KESTAVO X11_PROBE WL_PROBE [SECONDS]" >&2
    exit 2
fi
seconds=${4:-10}
echo "kestavo $1, idle for $seconds s each"
bash "$0" --one x11 "$1" "$2" "$seconds" || echo "  x11: could not be measured"
for compositor in sway17 sway110 labwc08; do
    bash "$0" --one "$compositor" "$1" "$3" "$seconds" || echo "  $compositor: could not be measured"
done
