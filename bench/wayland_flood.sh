#!/usr/bin/env bash
# How large a flood of pointer motion the locked kestavo takes before the
# compositor drops it, under each private headless compositor the Wayland
# tests run (sway 1.7, sway 1.10 and labwc 0.8), and how long the lock
# takes to come back when it does. With --busy, a busy loop runs on every
# core meanwhile; each ends with the bench, however it ends.
#
# Each burst is MOTIONS motions from a virtual pointer of its own, one
# frame each and a round trip after each, as fast as the compositor takes
# them: every motion reaches the panel in a write of its own, which fills
# the compositor's socket buffer soonest. A compositor drops a client
# whose buffer is full; the panel then connects and locks again. After
# every burst the bench waits until the lock is back, and after the last
# the panel must take a key and unlock with the password. Figures only:
# nothing here is a test.
#
#   bash bench/wayland_flood.sh [--busy] KESTAVO WL_PROBE [COMPOSITOR...]
#
# BURSTS sets the sizes, in motions (default "2000 8000 32000 128000").
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
read -r -a bursts <<<"${BURSTS:-2000 8000 32000 128000}"

# Milliseconds between two of $EPOCHREALTIME's readings.
ms_between() { echo $(((${2/./} - ${1/./}) / 1000)); }

# One compositor, in a process of its own: the tests' helpers own the
# traps that end what they start.
one() { # one COMPOSITOR KESTAVO WL_PROBE
    kestavo_bin=$2 probe=$3 compositor=$1 case_name=flood here=$root/tests/wayland
    source "$root/tests/wayland/lib.sh"
    # Each line of kestavo's stderr with the moment it came.
    launch_kestavo() {
        "${tied[@]}" env "${kestavo_env[@]}" "$kestavo_bin" "$@" >"$work/kestavo.out" \
            2> >(while IFS= read -r said; do echo "$EPOCHREALTIME $said"; done >"$work/kestavo.err") &
        kestavo_pid=$!
        pids+=("$kestavo_pid")
    }
    start_compositor
    start_window
    start_kestavo
    lock secret
    local motions pairs i start took before dropped largest=0 first_drop="" window_before
    window_before=$(window_lines)
    for motions in "${bursts[@]}"; do
        pairs=$((motions / 2))
        before=$(drops)
        start=$EPOCHREALTIME
        for ((i = 0; i < pairs; i++)); do
            echo "move 1 1"
            echo "move -1 -1"
        done | "$probe" pointer >/dev/null
        took=$(ms_between "$start" "$EPOCHREALTIME")
        eventually lock_back || fail "the lock did not come back after $motions motions"
        alive || fail "the panel ended in a burst of $motions motions"
        dropped=$(($(drops) - before))
        printf '  %-8s %7d motions in %6d ms (%6d /s): dropped %d times\n' "$1" "$motions" "$took" \
            $((motions * 1000 / (took > 0 ? took : 1))) "$dropped"
        if ((dropped == 0)); then
            if [[ -z $first_drop ]]; then largest=$motions; fi
        elif [[ -z $first_drop ]]; then
            first_drop=$motions
        fi
    done
    # What the window under the lock got meanwhile: each drop leaves the
    # pointer to it until the lock is back.
    local leaked
    leaked=$(tail -n +$((window_before + 1)) "$work/window" | grep -Ec '^(key [0-9]|pointer (motion|button|enter))' ||
        true)
    eventually covered || fail "the lock does not cover the output after the floods"
    type_text x
    eventually star_shows || fail "the locked panel took no key after the floods"
    key BackSpace
    unlock secret
    # From each loss the panel told of to the lock back that followed.
    local reconnects
    reconnects=$(awk '/lost the connection/ { lost = $1 }
        /the panel is locked again/ && lost { printf "%d\n", ($1 - lost) * 1000; lost = 0 }' "$work/kestavo.err" |
        sort -n | awk '{ v[NR] = $1 }
            END { if (NR) printf "lock back in %d ms (median), %d ms (longest)", v[int((NR + 1) / 2)], v[NR] }')
    local summary="largest burst with no drop: $largest motions"
    if [[ -n $first_drop ]]; then summary+="; first drop at $first_drop"; fi
    if [[ -n $reconnects ]]; then summary+="; $reconnects"; fi
    echo "  $1: $summary; the window under the lock got $leaked input events; unlocked with the password afterwards"
}

if [[ ${1:-} == --one ]]; then
    one "$2" "$3" "$4"
    exit
fi
busy=""
if [[ ${1:-} == --busy ]]; then
    busy=1
    shift
fi
if (($# < 2)); then
    echo "usage: wayland_flood.sh [--busy] KESTAVO WL_PROBE [COMPOSITOR...]" >&2
    exit 2
fi
kestavo=$1
wl_probe=$2
shift 2
compositors=("$@")
((${#compositors[@]})) || compositors=(sway17 sway110 labwc08)

loops=()
stop_loops() {
    local pid
    for pid in "${loops[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    wait "${loops[@]}" 2>/dev/null || true
}
trap stop_loops EXIT
trap 'exit 130' INT TERM HUP
if [[ -n $busy ]]; then
    # Killed with the bench by the kernel too, should the bench be killed.
    for ((i = 0; i < $(nproc); i++)); do
        setpriv --pdeathsig KILL bash -c 'while :; do :; done' &
        loops+=($!)
    done
fi
echo "pointer floods on the locked panel${busy:+, a busy loop on each of $(nproc) cores}"
for c in "${compositors[@]}"; do
    status=0
    # Ended (and its own cleanup run) should the bench be killed.
    setpriv --pdeathsig TERM bash "$0" --one "$c" "$kestavo" "$wl_probe" || status=$?
    if ((status == 77)); then echo "  $c: skipped"; elif ((status != 0)); then echo "  $c: could not be measured"; fi
done
