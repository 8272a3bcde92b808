#!/usr/bin/env bash
# kestavo --locked as a session locker on a private Xvfb: PAM through
# libpam_wrapper and pam_matrix, with a test password for the current user
# and nothing under /etc touched; the hand-over to idle and suspend tools
# (--fork, XSS_SLEEP_LOCK_FD) checked at the very moment it is made.
# Usage: session_lock.sh KESTAVO PROBE CASE [wm]
set -euo pipefail

kestavo_bin=$1
probe=$2
case_name=$3
with_wm=${4:-}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../pam_service.sh"
trap 'cleanup; remove_pam_leftovers' EXIT
have_pam_wrapper || { echo "SKIP [$case_name]: missing libpam-wrapper" >&2; exit 77; }
with_pam() { env "${pam_env[@]}" "$@"; }

# The panel stands centred on the 1024 x 768 screen, on whole pixels.
px=370 py=308 pw=285 ph=153

# kestavo --locked ARGS..., in the background (the process itself, not a
# subshell that would hold its descriptors too); the window once it shows.
start_locked() {
    env --default-signal=INT,QUIT "${pam_env[@]}" "$kestavo_bin" --locked "$@" >"$work/kestavo.out" \
        2>"$work/kestavo.err" &
    kestavo_pid=$!
    pids+=("$kestavo_pid")
    win=$("$probe" find 5000) || fail "no kestavo window"
}
# The process the lock runs PAM in.
pam_child() { pgrep -P "$kestavo_pid" | head -n1; }

enter() { type_text "$1"; xdotool key Return; }

# A check's answer is waited for by what the screen keeps, never by how
# long a blink shows. The status line as it stands, and the locked-state
# text as the lock first showed it.
status_shot() { import -window root -crop 170x16+$((px + 77))+$((py + 5)) +repage "$1"; }
note_locked_status() {
    eventually blink_over || fail "the locked panel shows no locked-state text"
    status_shot "$work/status-locked.png"
}
status_locked() {
    status_shot "$work/status-now.png"
    [[ $(compare -metric AE "$work/status-now.png" "$work/status-locked.png" null: 2>&1) == 0 ]]
}
# A star in the password box: the caret alone has 20 blue pixels.
stars_shown() { (($(count_colour $((px + 76)) $((py + 44)) 40 25 '#0000FF') > 25)); }
# A wrong password, entered once the box shows it; back once PAM answered
# and the blink is over: the text left the box, and the status line shows
# the locked-state text again, not the check's.
answered() { ! stars_shown && status_locked; }
refused() {
    type_text "$1"
    eventually stars_shown || fail "the panel did not take '$1'"
    xdotool key Return
    eventually answered || fail "PAM's answer to '$1' never showed"
}
# The right password: the panel shrinks back and the program ends with 0,
# after the box of failed attempts if there were any.
unlock_and_end() { # [BOX_TEXT]
    enter "$password"
    if [[ -n ${1:-} ]]; then
        eventually about_box_shown || fail "no box told of the failed attempts"
        xdotool key Return
    fi
    ended_with 0 "the unlocked session lock"
    grab_is keyboard GrabSuccess || fail "the keyboard grab outlived the program"
    grab_is pointer GrabSuccess || fail "the pointer grab outlived the program"
}

case_start_locked() {
    start_locked
    eventually lock_holds || fail "kestavo --locked does not hold the lock: $(lock_state)"
    note_locked_status
    watch_blink
    # The text left the box once PAM had it: only the new one goes next.
    refused wrong
    blinked
    lock_holds || fail "the lock did not hold after a wrong password: $(lock_state)"
    unlock_and_end "1 failed attempt"
    grep -q "failed attempt" <(xwininfo -root -tree) 2>/dev/null || true
}

# The command returns once another client's grabs fail, not before.
case_fork_returns_locked() {
    local status=0
    with_pam "$kestavo_bin" --locked --fork >"$work/fork.out" 2>"$work/kestavo.err" || status=$?
    ((status == 0)) || fail "kestavo --locked --fork ended with $status: $(cat "$work/kestavo.err")"
    grab_is keyboard AlreadyGrabbed || fail "--fork returned before the keyboard was grabbed"
    grab_is pointer AlreadyGrabbed || fail "--fork returned before the pointer was grabbed"
    win=$("$probe" find 5000) || fail "no kestavo window"
    locked_geometry || fail "--fork returned before the window covered the screen: $(geometry)"
    # No child of this script's since it forked itself away.
    kestavo_pid=$(xdotool getwindowpid "$win")
    adopt "$kestavo_pid"
    eventually lock_holds || fail "the lock does not hold: $(lock_state)"
    enter "$password"
    eventually ended || fail "the right password did not end the forked lock"
}

# Another client keeps the keyboard: the lock cannot be had, the command
# says why and ends with 1, and nothing stays grabbed.
case_fork_refused() {
    "$rival" keep-grab keyboard >"$work/keeper" &
    pids+=($!)
    eventually grep -q "keyboard GrabSuccess" "$work/keeper" || fail "the rival did not get the keyboard"
    local status=0
    with_pam "$kestavo_bin" --locked --fork >"$work/fork.out" 2>"$work/kestavo.err" || status=$?
    ((status == 1)) || fail "kestavo --locked --fork ended with $status against a held keyboard"
    grep -q "another program holds the keyboard" "$work/kestavo.err" || fail "no word of why: $(cat "$work/kestavo.err")"
    grab_is pointer GrabSuccess || fail "the pointer stayed grabbed"
    ! "$probe" find 0 >/dev/null 2>&1 || fail "a kestavo window stayed"
}

# xss-lock's sleep lock: the descriptor closes only once the lock holds.
case_sleep_lock() {
    mkfifo "$work/sleep-lock"
    cat "$work/sleep-lock" >/dev/null &
    local reader=$!
    pids+=("$reader")
    pam_env+=(XSS_SLEEP_LOCK_FD=7)
    start_locked 7>"$work/sleep-lock"
    wait "$reader"
    grab_is keyboard AlreadyGrabbed || fail "the sleep lock was let go before the keyboard was grabbed"
    grab_is pointer AlreadyGrabbed || fail "the sleep lock was let go before the pointer was grabbed"
    locked_geometry || fail "the sleep lock was let go before the window covered the screen"
    eventually lock_holds || fail "the lock does not hold: $(lock_state)"
    unlock_and_end
}

chord() { xdotool mousemove $((px + 225)) $((py + 95)) mousedown 1 mousedown 3 mousemove $((px + 228)) $((py + 98)); }
case_chord_off() {
    start_locked
    eventually lock_holds || fail "the lock does not hold: $(lock_state)"
    chord
    # The pointer's state is the probe's to read: the chord is held now.
    xdotool mousemove $((px + 226)) $((py + 96)) mouseup 3 mouseup 1
    alive || fail "the chord ended a --locked lock"
    lock_holds || fail "the lock did not hold after the chord: $(lock_state)"
    unlock_and_end
}
case_chord_on() {
    start_locked --exit-chord
    eventually lock_holds || fail "the lock does not hold: $(lock_state)"
    chord
    eventually ended || fail "the chord did not end a lock started with --exit-chord"
    xdotool mouseup 3 mouseup 1
    ended_with 0 "the exit chord"
}

# An idle tool's trigger again: ends at once with 0, one line, no box.
case_second_locked() {
    start_locked
    eventually lock_holds || fail "the lock does not hold: $(lock_state)"
    local status=0
    with_pam "$kestavo_bin" --locked >"$work/second.out" 2>"$work/second.err" || status=$?
    ((status == 0)) || fail "the second --locked ended with $status"
    (($(wc -l <"$work/second.err") <= 1)) || fail "the second --locked said more than one line: $(cat "$work/second.err")"
    about_box_gone || fail "the second --locked showed a box"
    status=0
    with_pam "$kestavo_bin" --locked --fork 2>"$work/second.err" || status=$?
    ((status == 0)) || fail "the second --locked --fork ended with $status"
    lock_holds || fail "the lock did not hold: $(lock_state)"
    unlock_and_end
}

# The PAM child killed: the lock stays, and the next attempt works.
case_pam_child_killed() {
    start_locked
    eventually lock_holds || fail "the lock does not hold: $(lock_state)"
    local child
    child=$(pam_child)
    [[ -n $child ]] || fail "no PAM child"
    kill -9 "$child"
    eventually eval '[[ -n $(pam_child) && $(pam_child) != '"$child"' ]]' || fail "no new PAM child"
    lock_holds || fail "the lock did not hold once the PAM child died: $(lock_state)"
    unlock_and_end
}

# No kestavo service: said, naming the file, with status 1, before any grab.
case_no_service() {
    rm "$work/pam/kestavo"
    local status=0
    with_pam "$kestavo_bin" --locked 2>"$work/kestavo.err" || status=$?
    ((status == 1)) || fail "--locked without its PAM service ended with $status"
    grep -q "no PAM service 'kestavo'.*$work/pam/kestavo is missing" "$work/kestavo.err" ||
        fail "no word naming the file: $(cat "$work/kestavo.err")"
    grab_is keyboard GrabSuccess || fail "the keyboard stayed grabbed"
}

# 20,000 characters typed (xdotool types 100,000 in half a minute): refused
# as a wrong password, unasked, and the lock stays.
case_long_text() {
    start_locked
    eventually lock_holds || fail "the lock does not hold: $(lock_state)"
    head -c 20000 /dev/zero | tr '\0' 'x' >"$work/long"
    xdotool type --delay 0 --file "$work/long"
    xdotool key Return
    eventually about_box_shown || fail "no box said the text is too long"
    lock_holds || fail "the lock did not hold: $(lock_state)"
    xdotool key Return
    eventually about_box_gone || fail "Enter left the box up"
    eventually blink_over || fail "the blink did not end"
    unlock_and_end "1 failed attempt"
}

# 100,000 characters typed as fast as the server takes them: the text is
# refused unasked, the lock holds, the panel answers at once and its memory
# stays bounded.
case_long_burst() {
    start_locked
    eventually lock_holds || fail "the lock does not hold: $(lock_state)"
    local before after
    before=$(awk '/^RssAnon:/ {print $2}' "/proc/$kestavo_pid/status")
    "$probe" type-burst 100000 || fail "the burst could not be typed"
    xdotool key Return
    eventually about_box_shown || fail "no box said the text is too long"
    lock_holds || fail "the lock did not hold after the burst: $(lock_state)"
    after=$(awk '/^RssAnon:/ {print $2}' "/proc/$kestavo_pid/status")
    # The text itself is 100 kB and its stars are drawn a view at a time:
    # a cost per key would show as megabytes (Xlib's queue of a flood goes
    # back once it is read).
    ((after - before < 2048)) || fail "the burst grew the panel's heap by $((after - before)) kB"
    xdotool key Return
    eventually about_box_gone || fail "Enter left the box up"
    eventually blink_over || fail "the blink did not end"
    unlock_and_end "1 failed attempt"
}

# A check that PAM holds up (a module of ours keeps it at a gate, as a
# delay after a failure would): the lock keeps every effect and takes back
# what another client undoes, keys typed meanwhile wait in the box, and
# Enter starts no second check; once PAM answers, the blink plays.
case_slow_pam() {
    pam_service "$gate_lines"
    close_gate
    start_locked
    eventually lock_holds || fail "the lock does not hold: $(lock_state)"
    note_locked_status
    enter wrong
    eventually at_gate || fail "the check never reached PAM"
    "$rival" lower "$win" || fail "the window could not be lowered"
    eventually lock_holds || fail "the lock was not kept while PAM took its time: $(lock_state)"
    enter "$password"
    lock_holds || fail "the lock did not hold: $(lock_state)"
    open_gate
    eventually status_locked || fail "PAM's answer never showed"
    # The password typed meanwhile waited in the box.
    xdotool key Return
    eventually about_box_shown || fail "no box told of the failed attempt"
    xdotool key Return
    ended_with 0 "the unlocked session lock"
}

# What PAM says for the user (pam_chatty's info and error lines) shows on
# the panel, in one box, and goes to the log.
case_pam_messages() {
    pam_service "auth required $pam_modules/pam_chatty.so num_lines=1 info error"
    start_locked
    eventually lock_holds || fail "the lock does not hold: $(lock_state)"
    enter wrong
    eventually about_box_shown || fail "PAM's messages did not show"
    lock_holds || fail "the lock did not hold while the box showed: $(lock_state)"
    grep -q "kestavo: .*PAM: Authentication succeeded" "$work/kestavo.err" || fail "PAM's info line was not logged"
    grep -q "kestavo: .*PAM: Authentication generated an error" "$work/kestavo.err" ||
        fail "PAM's error line was not logged"
    xdotool key Return
    eventually about_box_gone || fail "Enter left the box up"
    (($("$probe" named Kestavo) == 1)) || fail "more than one box"
    eventually blink_over || fail "the blink did not end"
    enter "$password"
    eventually about_box_shown || fail "PAM's messages did not show at the unlock"
    xdotool key Return
    eventually about_box_shown || fail "no box told of the failed attempt"
    xdotool key Return
    ended_with 0 "the unlocked session lock"
}

# An unlocked panel runs; kestavo --locked asks it to lock with the login
# password. The text typed into it is wiped, --fork returns once the lock
# holds, and the login password gives the panel back, unlocked, its own
# lock working as before.
start_panel() {
    env --default-signal=INT,QUIT "${pam_env[@]}" "$kestavo_bin" >"$work/kestavo.out" 2>"$work/kestavo.err" &
    kestavo_pid=$!
    pids+=("$kestavo_pid")
    win=$("$probe" find 5000) || fail "no kestavo window"
    eventually focused || fail "the panel never took the focus"
}
gone() { ! kill -0 "$1" 2>/dev/null || [[ $(ps -o stat= -p "$1") == Z* ]]; }
# kestavo --locked --fork beside the panel, its status in `asked`; it
# ends soon, whatever it answers.
asked_to_lock() {
    with_pam "$kestavo_bin" --locked --fork >"$work/asker.out" 2>"$work/asker.err" &
    local asker=$!
    pids+=("$asker")
    eventually gone "$asker" || fail "kestavo --locked --fork beside the panel did not end"
    asked=0
    wait "$asker" || asked=$?
}
case_panel_asked_to_lock() {
    start_panel
    type_text "half typed"
    asked_to_lock
    ((asked == 0)) || fail "kestavo --locked --fork beside the panel ended with $asked: $(cat "$work/asker.err")"
    grab_is keyboard AlreadyGrabbed || fail "--fork returned before the panel grabbed the keyboard"
    locked_geometry || fail "--fork returned before the panel covered the screen: $(geometry)"
    eventually lock_holds || fail "the panel asked to lock does not hold the lock: $(lock_state)"
    local status=0
    with_pam "$kestavo_bin" --locked 2>"$work/again.err" || status=$?
    ((status == 0)) || fail "a second --locked ended with $status"
    note_locked_status
    ! stars_shown || fail "the text typed before the request stayed in the box"
    refused wrong
    # Had the text typed before stayed in the box, this would fail.
    enter "$password"
    eventually about_box_shown || fail "no box told of the failed attempt"
    xdotool key Return
    eventually panel_geometry || fail "the login password did not give the panel back: $(geometry)"
    alive || fail "the panel ended after the login password"
    grab_is keyboard GrabSuccess || fail "the keyboard stayed grabbed"
    eventually click_for_focus || fail "a click on the password box gave the panel no focus"
    lock secret
    eventually lock_holds || fail "the panel's own lock does not hold: $(lock_state)"
    unlock secret
}

# The panel cannot lock (another program keeps the keyboard): the asker
# ends with 1 and says why; the panel stays unlocked, with its text.
case_panel_asked_refused() {
    start_panel
    type_text "kept text"
    "$rival" keep-grab keyboard >"$work/keeper" &
    local keeper=$!
    pids+=("$keeper")
    eventually grep -q "keyboard GrabSuccess" "$work/keeper" || fail "the rival did not get the keyboard"
    asked_to_lock
    ((asked == 1)) || fail "the asker ended with $asked while the keyboard was kept"
    grep -q "could not.*another program holds the keyboard" "$work/asker.err" ||
        fail "the asker did not say why: $(cat "$work/asker.err")"
    panel_geometry || fail "the panel did not stay unlocked: $(geometry)"
    kill "$keeper"
    wait "$keeper" 2>/dev/null || true
    # The panel's box said why too; then its text, kept, is its password.
    eventually about_box_shown || fail "the panel showed no box"
    xdotool key Return
    eventually about_box_gone || fail "Enter left the box up"
    eventually click_for_focus || fail "a click on the password box gave the panel no focus"
    xdotool key Return
    eventually locked_geometry || fail "Enter did not lock"
    unlock "kept text"
}

declare -F "case_$case_name" >/dev/null || { echo "unknown case $case_name" >&2; exit 2; }
# A case that needs other rules writes them before it starts anything.
pam_service
start_display
"case_$case_name"
echo "ok [$case_name${with_wm:+ with $with_wm}]"
