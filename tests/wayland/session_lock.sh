#!/usr/bin/env bash
# kestavo --locked as a session locker under a private headless compositor:
# PAM through libpam_wrapper and pam_matrix (a test password for the current
# user, nothing under /etc touched), --fork checked at the moment it
# returns, and swayidle starting the lock after a second of idle.
# Usage: session_lock.sh KESTAVO PROBE COMPOSITOR CASE, as e2e.sh.
set -euo pipefail
export MAGICK_THREAD_LIMIT=1

kestavo_bin=$1
probe=$2
compositor=$3
case_name=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/../pam_service.sh"
trap 'cleanup; remove_pam_leftovers' EXIT
have_pam_wrapper || skip "missing libpam-wrapper"
# The program under a name of this test's own, so that the forked lock is
# found among those of other tests running at once.
ln -s "$(realpath "$kestavo_bin")" "$work/kestavo"
kestavo_bin=$work/kestavo
gone() { ! kill -0 "$1" 2>/dev/null || [[ $(ps -o stat= -p "$1") == Z* ]]; }

# A check's answer is waited for by what the screen keeps, never by how
# long a blink shows. The status line as it stands, and the locked-state
# text as the lock first showed it.
status_shot() { grim -g "$((px + 77)),$((py + 5)) 170x16" "$1"; }
note_locked_status() {
    eventually locked_text || fail "the locked panel shows no locked-state text"
    status_shot "$work/status-locked.png"
}
status_locked() {
    status_shot "$work/status-now.png"
    [[ $(compare -metric AE "$work/status-now.png" "$work/status-locked.png" null: 2>&1) == 0 ]]
}
# A wrong password, entered once the box shows it; back once PAM answered
# and the blink is over: the text left the box, and the status line shows
# the locked-state text again, not the check's.
answered() { ! star_shows && status_locked; }
refused() {
    type_text "$1"
    eventually star_shows || fail "the panel did not take '$1'"
    key Return
    eventually answered || fail "PAM's answer to '$1' never showed"
}

# The lock that forked itself away (--fork, swayidle's command): the one
# process that holds the instance lock of this case's display. The same
# command runs in the other compositors' cases at the same time, so no
# other mark of it is this case's alone.
lock_holder() {
    local holders
    holders=$(find /proc/[0-9]*/fd -lname "$runtime/kestavo-$WAYLAND_DISPLAY.lock" 2>/dev/null | cut -d/ -f3 | sort -u)
    [[ -n $holders && $holders != *$'\n'* ]] && echo "$holders"
}

# Locked as the session is: covered, and the compositor's own shortcut
# withheld where a session lock withholds it.
session_locked() {
    covered && locked_text || return 1
    if has_session_lock; then
        shortcut
        ! shortcut_ran || fail "the compositor's shortcut ran while locked"
    fi
}

case_start_locked() {
    kestavo_env=("${pam_env[@]}")
    launch_kestavo --locked
    eventually covered || fail "kestavo --locked did not cover the output"
    eventually locked_text || fail "the locked panel does not show"
    session_locked || fail "the session is not locked"
    note_locked_status
    watch_blink
    refused wrong
    blink_seen || fail "a wrong password did not blink"
    covered || fail "a wrong password uncovered the output"
    type_text "$password"
    key Return
    # The box of the failed attempt, then the end with 0.
    eventually uncovered || fail "the right password did not unlock"
    box_read "no box told of the failed attempt"
    eventually ended || fail "the program did not end after the unlock"
    [[ $(exit_status) == 0 ]] || fail "the unlocked session lock did not end with 0"
}

# --fork returns once the lock holds: at that moment the output is covered.
case_fork_returns_locked() {
    local status=0
    env "${pam_env[@]}" "$kestavo_bin" --locked --fork >"$work/fork.out" 2>"$work/kestavo.err" || status=$?
    ((status == 0)) || fail "kestavo --locked --fork ended with $status: $(cat "$work/kestavo.err")"
    covered || fail "--fork returned before the output was covered"
    eventually locked_text || fail "the locked panel does not show"
    session_locked || fail "the session is not locked"
    kestavo_pid=$(lock_holder) || fail "no forked lock"
    adopt "$kestavo_pid"
    local again=0
    env "${pam_env[@]}" "$kestavo_bin" --locked 2>"$work/second.err" || again=$?
    ((again == 0)) || fail "a second --locked ended with $again: $(cat "$work/second.err")"
    (($(wc -l <"$work/second.err") <= 1)) || fail "the second --locked said more: $(cat "$work/second.err")"
    type_text "$password"
    key Return
    eventually uncovered || fail "the right password did not unlock"
}

# The README's idle line, with a second for five minutes.
case_swayidle() {
    need swayidle
    "${tied[@]}" env "${pam_env[@]}" swayidle -w timeout 1 "$kestavo_bin --locked -f" >"$work/swayidle.log" 2>&1 &
    pids+=($!)
    eventually covered || fail "swayidle did not start the lock after a second of idle: $(cat "$work/swayidle.log")"
    eventually locked_text || fail "the locked panel does not show"
    kestavo_pid=$(lock_holder) || fail "no lock running"
    adopt "$kestavo_pid"
    type_text "$password"
    key Return
    eventually uncovered || fail "the right password did not unlock"
}

# The box a session lock shows (what PAM said, the failed attempts), gone
# with Enter.
box_read() {
    eventually box_shows || fail "$1"
    key Return
    eventually not box_shows || fail "Enter left the box up"
}

# The right password ends the lock, after the box of the failed attempt.
unlock_and_end() {
    type_text "$password"
    key Return
    box_read "no box told of the failed attempt"
    eventually ended || fail "the program did not end after the unlock"
    [[ $(exit_status) == 0 ]] || fail "the unlocked session lock did not end with 0"
    uncovered || fail "the output stayed covered"
}

# 100,000 characters typed on a virtual keyboard, a thousand at a time as
# fast as the compositor takes them, each thousand read by the panel before
# the next (it answers a move of the pointer made after them, with the
# close knob's hover face): the text is refused unasked, the lock holds,
# the panel answers, and its memory stays bounded.
case_long_burst() {
    kestavo_env=("${pam_env[@]}")
    launch_kestavo --locked
    eventually covered || fail "kestavo --locked did not cover the output"
    eventually locked_text || fail "the locked panel does not show"
    # The held pointer moves by relative motion alone: to the panel's top
    # left corner, then onto the close knob.
    pointer move -3000 -3000
    pointer move 268 19
    eventually hover_face || fail "the pointer did not reach the close knob"
    local before after reply lit=1
    before=$(awk '/^RssAnon:/ {print $2}' "/proc/$kestavo_pid/status")
    coproc TYPER { exec "${tied[@]}" "$probe" type-burst 100000 1000; }
    pids+=("$TYPER_PID")
    while read -r -t 20 reply <&"${TYPER[0]}" && [[ $reply == typed* ]]; do
        # Onto the right edge, which turns the hover face off, and back.
        if ((lit)); then
            pointer move 12 40
            eventually not hover_face || fail "the panel did not answer after $reply keys"
        else
            pointer move -12 -40
            eventually hover_face || fail "the panel did not answer after $reply keys"
        fi
        lit=$((!lit))
        echo go >&"${TYPER[1]}"
    done
    [[ $reply == done ]] || fail "the keys could not be typed: $reply"
    key Return
    eventually box_shows || fail "no box said the text is too long"
    covered || fail "the output is not covered after the burst"
    after=$(awk '/^RssAnon:/ {print $2}' "/proc/$kestavo_pid/status")
    # The text itself is 100 kB: a cost per key would show as megabytes.
    ((after - before < 2048)) || fail "the burst grew the panel's heap by $((after - before)) kB"
    key Return
    eventually not box_shows || fail "Enter left the box up"
    eventually blink_over || fail "the blink did not end"
    unlock_and_end
}

# A check that PAM holds up: the panel still takes keys (they wait in the
# box for the next attempt), Enter starts no second check, and the blink
# is over once PAM answers.
case_slow_pam() {
    pam_service "$gate_lines"
    close_gate
    kestavo_env=("${pam_env[@]}")
    launch_kestavo --locked
    eventually covered || fail "kestavo --locked did not cover the output"
    note_locked_status
    type_text wrong
    key Return
    eventually at_gate || fail "the check never reached PAM"
    eventually not star_shows || fail "the text did not leave the box"
    type_text "$password"
    key Return
    eventually star_shows || fail "the panel took no key while PAM took its time"
    session_locked || fail "the session is not locked while PAM takes its time"
    open_gate
    eventually status_locked || fail "PAM's answer never showed"
    # The password typed meanwhile waited in the box.
    key Return
    box_read "no box told of the failed attempt"
    eventually ended || fail "the program did not end after the unlock"
    [[ $(exit_status) == 0 ]] || fail "the unlocked session lock did not end with 0"
}

# What PAM says for the user shows on the panel, in one box, and is logged.
case_pam_messages() {
    pam_service "auth required $pam_modules/pam_chatty.so num_lines=1 info error"
    kestavo_env=("${pam_env[@]}")
    launch_kestavo --locked
    eventually covered || fail "kestavo --locked did not cover the output"
    eventually locked_text || fail "the locked panel does not show"
    type_text "$password"
    key Return
    eventually box_shows || fail "PAM's messages did not show"
    grep -q "kestavo: .*PAM: Authentication succeeded" "$work/kestavo.err" || fail "PAM's info line was not logged"
    grep -q "kestavo: .*PAM: Authentication generated an error" "$work/kestavo.err" ||
        fail "PAM's error line was not logged"
    # The lock ends once they are read.
    covered || fail "the output is not covered while PAM's messages show"
    key Return
    eventually ended || fail "the program did not end after the unlock"
    [[ $(exit_status) == 0 ]] || fail "the unlocked session lock did not end with 0"
    uncovered || fail "the output stayed covered"
}

# An unlocked panel runs; kestavo --locked asks it to lock with the login
# password. The text typed into it is wiped, --fork returns once the lock
# holds, and the login password gives the panel back, unlocked.
case_panel_asked_to_lock() {
    kestavo_env=("${pam_env[@]}")
    start_kestavo
    type_text "half typed"
    eventually star_shows || fail "the panel took no key"
    env "${pam_env[@]}" "$kestavo_bin" --locked --fork >"$work/asker.out" 2>"$work/asker.err" &
    local asker=$! status=0
    pids+=("$asker")
    eventually gone "$asker" || fail "kestavo --locked --fork beside the panel did not end"
    wait "$asker" || status=$?
    ((status == 0)) || fail "kestavo --locked --fork beside the panel ended with $status: $(cat "$work/asker.err")"
    covered || fail "--fork returned before the output was covered"
    eventually locked_text || fail "the panel asked to lock shows no locked text"
    not star_shows || fail "the text typed before the request stayed in the box"
    session_locked || fail "the session is not locked"
    note_locked_status
    refused wrong
    type_text "$password"
    key Return
    eventually uncovered || fail "the login password did not unlock"
    box_read "no box told of the failed attempt"
    alive || fail "the panel ended after the login password"
    eventually title_shows || fail "the panel is not shown unlocked"
    lock secret
    unlock secret
}

declare -F "case_$case_name" >/dev/null || { echo "unknown case $case_name" >&2; exit 2; }
pam_service
start_compositor
"case_$case_name"
echo "ok [$case_name]"
