#!/usr/bin/env bash
# The lock against other clients: each case locks the real kestavo on a
# private Xvfb, lets a hostile client of ours (x11_rival) do what any
# program on the display may do, and checks from outside that every effect
# of the lock holds again and the password still opens it.
# Usage: hostile.sh KESTAVO PROBE CASE [wm]
set -euo pipefail

kestavo_bin=$1
probe=$2
case_name=$3
with_wm=${4:-}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

password="Gegen den Rivalen"

# Locks, lets the attack run, and checks that the lock holds again and
# still opens with its password.
attack() {
    start_kestavo
    lock "$password"
    eventually lock_holds || fail "the lock did not hold before the attack"
    "$@" || fail "the attack '$*' could not be made"
    eventually lock_holds || fail "the lock did not hold after '$*' (window at $(geometry))"
    unlock "$password"
}

# Attacks on the locked window, named by what they do to it.
on_window() { "$rival" "$1" "$win" "${@:2}"; }
case_unmap() { attack on_window unmap; }
case_unmap_map() { attack on_window unmap-map; }
case_move() { attack on_window move 100 100; }
case_resize() { attack on_window resize 10 10; }
case_lower() {
    start_normal_window 10 10 600 400
    attack on_window lower
}
# The grabs are the root's: an unmap releases none, so a grab made in the
# same flush fails, and nothing typed afterwards reaches the attacker.
unmap_and_grab() {
    "$rival" unmap-grab "$win" >"$work/logger" &
    pids+=($!)
    eventually grep -q keyboard "$work/logger" || return 1
    [[ $(head -n1 "$work/logger") == "keyboard AlreadyGrabbed pointer AlreadyGrabbed" ]] ||
        fail "the attacker got: $(head -n1 "$work/logger")"
}
case_unmap_grab() {
    attack unmap_and_grab
    ! grep -q -e key -e button <(tail -n +2 "$work/logger") || fail "the attacker read: $(tail -n +2 "$work/logger")"
}
# A window manager of its own clears override-redirect and takes the
# window away; under openbox, openbox is the one that could take it.
fake_window_manager() {
    "$rival" fake-wm "$win" >"$work/fake-wm" &
    fake_wm=$!
    pids+=("$fake_wm")
    eventually grep -q -e redirecting -e "another window manager" "$work/fake-wm"
}
case_fake_wm() {
    attack fake_window_manager
    kill "$fake_wm"
    wait "$fake_wm" 2>/dev/null || true
    # The window manager may have given the focus away meanwhile: a click
    # on the password box takes it back, as a user would.
    xdotool mousemove $((px + 150)) $((py + 55)) click 1
    eventually focused || fail "a click on the password box gave the panel no focus"
    lock "$password"
    eventually lock_holds || fail "the lock did not hold once the fake window manager was gone"
    unlock "$password"
}
case_border() { attack on_window border 50; }
case_shape_bounding() { attack on_window shape bounding; }
case_shape_input() { attack on_window shape input; }
case_confine_shape() { attack "$rival" confine-shape bounding; }
reparent() {
    "$rival" reparent "$win" >"$work/reparent" &
    pids+=($!)
    eventually grep -q reparented "$work/reparent"
}
case_reparent() { attack reparent; }
case_confine_unmap() { attack "$rival" confine unmap; }
case_confine_destroy() { attack "$rival" confine destroy; }
case_confine_move() { attack "$rival" confine move; }

# A grab that fails still lifts the confinement of the one that is held,
# unless it names a confine window of its own.
grab_fails() { [[ $("$rival" "grab-$1") == AlreadyGrabbed ]]; }
case_grab_pointer() { attack grab_fails pointer; }
case_grab_keyboard() { attack grab_fails keyboard; }

# The cover of the other monitors is kept like the panel's window: on top
# right below it, over the whole root, mapped.
cover_holds() {
    local cover
    cover=$(xwininfo -name "kestavo screen cover" | awk '/Window id:/ {print $4}') &&
        [[ $("$probe" geometry "$cover") == "0 0 $screen_w $screen_h 1" && $("$probe" stack "$win" "$cover") == top ]]
}
on_cover() {
    "$rival" cover "$1" || return 1
    eventually cover_holds || fail "the cover did not come back after '$1'"
}
cover_attack() {
    start_monitors 400
    start_normal_window 10 10 200 150
    locked_rect="400 0 $((screen_w - 400)) $screen_h"
    attack on_cover "$1"
}
case_cover_unmap() { cover_attack unmap; }
case_cover_lower() { cover_attack lower; }
case_cover_move() { cover_attack move; }
case_cover_destroy() { cover_attack destroy; }

# Forged input is ignored: the exit chord over the icon, the keys, a click
# on the button with the password typed, and a forged end of the window.
forge() { "$rival" forge "$win" "$@"; }
forged_input() {
    local k
    forge motion $((px + 228)) $((py + 98)) 0x500
    for k in Escape F1 Return; do forge key "$k"; done
    forge destroy
    forge unmap
    type_text "$password"
    forge button 1 $((px + 140)) $((py + 100))
    "$rival" grab-keyboard >/dev/null
    alive || fail "forged input ended the program"
    ! about_box_shown || fail "a forged F1 showed the about box"
    locked_geometry || fail "forged input unlocked the panel"
    local i
    for ((i = 0; i < ${#password}; i++)); do xdotool key BackSpace; done
}
case_forged_locked() { attack forged_input; }
case_forged_unlocked() {
    start_kestavo
    forge motion $((px + 228)) $((py + 98)) 0x500
    forge key F1
    forge key Escape
    "$rival" grab-keyboard >/dev/null
    alive || fail "forged input ended the unlocked program"
    ! about_box_shown || fail "a forged F1 showed the about box"
    xdotool key Escape
    eventually ended || fail "the real Esc did not end the program"
}

# Every signal whose default action ends a process and that can be caught.
catchable=(HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 ALRM TERM STKFLT XCPU XFSZ VTALRM PROF IO PWR SYS
    RTMIN RTMAX PIPE)
case_signals_locked() {
    start_kestavo
    lock "$password"
    local signal
    for signal in "${catchable[@]}"; do
        kill -s "$signal" "$kestavo_pid"
        alive || fail "SIG$signal ended the locked panel"
    done
    eventually lock_holds || fail "the lock did not hold after the signals"
    unlock "$password"
}
# Unlocked, each is a close request that passes: the program ends with 0.
case_signals_unlocked() {
    local signal
    for signal in "${catchable[@]}"; do
        [[ $signal == PIPE ]] && continue
        start_kestavo
        kill -s "$signal" "$kestavo_pid"
        eventually ended || fail "SIG$signal did not close the unlocked panel"
        ended_with 0 "SIG$signal to the unlocked panel"
    done
}

# The job-control stops are ignored: a stopped panel would answer nothing,
# so the password could not open it.
stops=(TSTP TTIN TTOU)
not_stopped() { [[ $(awk '/^State:/ {print $2}' "/proc/$kestavo_pid/status") != T ]]; }
case_stop_signals_locked() {
    start_kestavo
    lock "$password"
    local signal
    for signal in "${stops[@]}"; do kill -s "$signal" "$kestavo_pid"; done
    eventually lock_holds || fail "the lock did not hold after the stop signals"
    unlock "$password"
    not_stopped || fail "the panel is stopped"
}
case_stop_signals_unlocked() {
    start_kestavo
    local signal
    for signal in "${stops[@]}"; do kill -s "$signal" "$kestavo_pid"; done
    xdotool key Escape
    eventually ended || fail "Esc after the stop signals did not end the program"
    ended_with 0 "Esc after the stop signals"
}

# RandR monitors: the primary monitor moves while locked, and back.
case_randr_monitors() {
    start_kestavo
    lock "$password"
    start_monitors 200
    locked_rect="200 0 824 $screen_h"
    px=$((px + 200))
    eventually lock_holds || fail "the lock did not follow the primary monitor: $(geometry)"
    stop_monitors
    locked_rect="0 0 $screen_w $screen_h"
    px=$((px - 200))
    eventually lock_holds || fail "the lock did not follow the monitors' end: $(geometry)"
    unlock "$password"
}

# RandR resizes the screen while locked: the lock covers the new size.
case_randr_size() {
    start_resizable_display
    start_kestavo
    lock "$password"
    xrandr -s 800x600
    locked_rect="0 0 800 600"
    eventually lock_holds || fail "the lock did not follow the screen to 800x600: $(geometry)"
    xrandr -s "${screen_w}x${screen_h}"
    locked_rect="0 0 $screen_w $screen_h"
    eventually lock_holds || fail "the lock did not follow the screen back: $(geometry)"
    unlock "$password"
}

declare -F "case_$case_name" >/dev/null || { echo "unknown case $case_name" >&2; exit 2; }
start_display
"case_$case_name"
echo "ok [$case_name${with_wm:+ with $with_wm}]"
