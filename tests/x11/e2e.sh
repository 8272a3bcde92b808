#!/usr/bin/env bash
# End-to-end checks of the real kestavo binary on a private Xvfb, driven
# only by real input (xdotool) and checked from outside (x11_probe, xprop,
# screenshots). Usage: e2e.sh KESTAVO PROBE CASE [wm]
# With "wm" an openbox runs on the display first. Every process started
# here is ended on exit, whatever happens.
set -euo pipefail

kestavo_bin=$1
probe=$2
case_name=$3
with_wm=${4:-}

work=$(mktemp -d /tmp/kestavo-e2e.XXXXXX)
pids=()
xvfb_pid=""
kestavo_pid=""

# Clients go first and at once; the server is asked to end, so that it
# removes its socket.
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [[ -n $xvfb_pid ]]; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if [[ -z ${KEEP_E2E:-} ]]; then rm -rf "$work"; else echo "kept $work" >&2; fi
}
trap cleanup EXIT

fail() {
    echo "FAIL [$case_name${with_wm:+ with $with_wm}]: $*" >&2
    if [[ -n ${DISPLAY:-} ]]; then import -window root "$work/failure.png" 2>/dev/null && echo "screen: $work/failure.png" >&2; fi
    [[ -f $work/kestavo.err ]] && sed 's/^/kestavo stderr: /' "$work/kestavo.err" >&2
    KEEP_E2E=1
    exit 1
}

start_display() {
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset 5>"$work/display" 2>"$work/xvfb.err" &
    xvfb_pid=$!
    local i
    for ((i = 0; i < 500; i++)); do
        [[ -s $work/display ]] && break
        sleep 0.01
    done
    [[ -s $work/display ]] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
    screen_w=1024
    screen_h=768
    if [[ $with_wm == wm ]]; then
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
        pids+=($!)
        for ((i = 0; i < 300; i++)); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.01
        done
    fi
}

start_kestavo() {
    "$kestavo_bin" >"$work/kestavo.out" 2>"$work/kestavo.err" &
    kestavo_pid=$!
    pids+=("$kestavo_pid")
    win=$("$probe" find 5000) || fail "no kestavo window"
    read -r px py pw ph _ < <("$probe" geometry "$win")
}

geometry() { "$probe" geometry "$win" | cut -d' ' -f1-4; }
alive() { kill -0 "$kestavo_pid" 2>/dev/null && [[ $(ps -o stat= -p "$kestavo_pid") != Z* ]]; }

# Waits up to 5 s for a command to succeed.
eventually() {
    local i
    for ((i = 0; i < 500; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.01
    done
    return 1
}
geometry_is() { [[ $(geometry) == "$1" ]]; }
# What the lock covers: the primary monitor, here the whole screen.
locked_rect="0 0 1024 768"
locked_geometry() { geometry_is "$locked_rect"; }
panel_geometry() { geometry_is "$px $py $pw $ph"; }
grab_is() { [[ $("$probe" grab "$1") == "$2" ]]; }
ended() { ! alive; }

exit_status() {
    local status=0
    wait "$kestavo_pid" || status=$?
    echo "$status"
}

# xdotool types a character missing from the keymap by binding it to a
# spare key for a moment; a reader slowed by load may look the key up
# after the next rebinding. A longer delay keeps such characters apart.
type_text() { xdotool type --delay 60 "$1"; }

lock() {
    type_text "$1"
    xdotool key Return
    eventually locked_geometry || fail "Enter did not lock: window at $(geometry)"
}

unlock() {
    type_text "$1"
    xdotool key Return
    eventually panel_geometry || fail "the right password did not unlock: window at $(geometry)"
}

pointer_at() { xdotool mousemove "$1" "$2"; xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/'; }

# Pixels of a colour in a rectangle of the screen.
count_colour() {
    local shot=$work/shot-$RANDOM.png
    import -window root "$shot"
    convert "$shot" -crop "$3x$4+$1+$2" +repage txt:- | grep -ci "$5" || true
}

# Label2's box on the title strip, in screen pixels: from 1165 twips (the
# longest text) to the close knob.
status_count() { count_colour $((px + 77)) $((py + 5)) 170 16 "$1"; }
red_message() { (($(status_count '#FF0000') > 20)); }
# The locked-state text shows in yellow only once the blink is over.
blink_over() { (($(status_count '#FF0000') == 0 && $(status_count '#FFFF00') > 20)); }

case_first_view() {
    local cx=$(((screen_w - 285) / 2)) cy=$(((screen_h - 153) / 2))
    "$probe" window $((cx - 50)) $((cy - 50)) 400 260 >"$work/normal" &
    pids+=($!)
    eventually test -s "$work/normal" || fail "no normal window"
    start_kestavo
    [[ $pw == 285 && $ph == 153 ]] || fail "size ${pw}x${ph}"
    ((px >= cx && px <= cx + 1 && py >= cy && py <= cy + 1)) || fail "not centred: $px,$py"
    [[ $("$probe" stack "$win") == top ]] || fail "not above the normal window"
    xprop -id "$win" WM_CLASS | grep -q '"kestavo", "Kestavo"' || fail "WM_CLASS"
    xprop -id "$win" _NET_WM_NAME | grep -q '"Kestavo"' || fail "_NET_WM_NAME"
    xprop -id "$win" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "_NET_WM_ICON"
    xprop -id "$win" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW || fail "WM_DELETE_WINDOW"
    # No frame: the window is a child of the root, nothing drawn around it.
    xwininfo -tree -id "$win" | grep -q "Parent window id: $(xwininfo -root | awk '/Window id/ {print $4}')" ||
        fail "the window has a parent other than the root"
    (($(status_count '#FFFF00') > 20)) || fail "no yellow title on the strip"
}

case_lock() {
    start_kestavo
    lock "pass密码"
    local corner at
    for corner in "0 0" "$((screen_w - 1)) 0" "0 $((screen_h - 1))" "$((screen_w - 1)) $((screen_h - 1))"; do
        read -r -a at < <(pointer_at $corner)
        ((at[0] >= px && at[0] < px + pw && at[1] >= py && at[1] < py + ph)) ||
            fail "pointer escaped to ${at[*]} (panel $px,$py ${pw}x$ph)"
    done
    grab_is keyboard AlreadyGrabbed || fail "another client grabbed the keyboard"
    grab_is pointer AlreadyGrabbed || fail "another client grabbed the pointer"
    [[ $("$probe" stack "$win") == top ]] || fail "the lock is not on top"
    # Keys reach the password box: the typed password opens it again.
    unlock "pass密码"
}

case_cover() {
    start_kestavo
    lock secret
    local us
    us=$("$probe" cover "$win" 2000) || fail "an override-redirect window stayed above the lock"
    echo "back on top after ${us} us"
    [[ $("$probe" stack "$win") == top ]] || fail "the lock is not on top"
}

case_close_refused() {
    start_kestavo
    lock secret
    xdotool key Escape
    xdotool key shift+Escape
    "$probe" close "$win"
    kill -TERM "$kestavo_pid"
    kill -INT "$kestavo_pid"
    kill -HUP "$kestavo_pid"
    # The close button: Image10 over the knob at the strip's right end.
    xdotool mousemove $((px + 273)) $((py + 12)) click 1
    sleep 0.3
    alive || fail "a close request ended the locked panel"
    locked_geometry || fail "a close request changed the lock: $(geometry)"
    grab_is keyboard AlreadyGrabbed || fail "the keyboard grab went"
    unlock secret
}

case_wrong_password() {
    start_kestavo
    lock secret
    type_text wrong
    xdotool key Return
    eventually red_message || fail "no red message after a wrong password"
    eventually blink_over || fail "the blink did not end in the yellow locked-state text"
    locked_geometry || fail "a wrong password unlocked"
    local i
    for ((i = 0; i < 5; i++)); do xdotool key BackSpace; done
    unlock secret
}

case_unlock() {
    start_kestavo
    lock "Kestavo 1"
    unlock "Kestavo 1"
    local corner at
    for corner in "0 0" "$((screen_w - 1)) $((screen_h - 1))"; do
        read -r -a at < <(pointer_at $corner)
        [[ "${at[*]}" == "$corner" ]] || fail "pointer held at ${at[*]} after the unlock"
    done
    grab_is keyboard GrabSuccess || fail "the keyboard is still grabbed after the unlock"
    grab_is pointer GrabSuccess || fail "the pointer is still grabbed after the unlock"
    [[ $("$probe" stack "$win") == top ]] || fail "not topmost after the unlock"
}

# The window follows only while the pointer is over the title strip: each
# step stays on it, measured from where the window was and from where the
# previous step took it, however many of them the panel sees.
case_drag_and_escape() {
    start_kestavo
    xdotool mousemove $((px + 40)) $((py + 5)) mousedown 1 mousemove $((px + 60)) $((py + 10)) \
        mousemove $((px + 100)) $((py + 15)) mouseup 1
    eventually geometry_is "$((px + 60)) $((py + 10)) 285 153" || fail "the drag left the window at $(geometry)"
    xdotool key Escape
    eventually ended || fail "Esc did not end the program"
    [[ $(exit_status) == 0 ]] || fail "Esc ended with a non-zero status"
}

chord_over_icon() {
    xdotool mousemove $((px + 225)) $((py + 95)) mousedown 1 mousedown 3 mousemove $((px + 228)) $((py + 98))
    eventually ended || fail "the exit chord did not end the program"
    xdotool mouseup 3 mouseup 1
    [[ $(exit_status) == 0 ]] || fail "the exit chord ended with a non-zero status"
    grab_is keyboard GrabSuccess || fail "the keyboard grab outlived the program"
    grab_is pointer GrabSuccess || fail "the pointer grab outlived the program"
}

case_exit_chord() {
    start_kestavo
    chord_over_icon
    start_kestavo
    lock secret
    chord_over_icon
}

case_kill9() {
    start_kestavo
    lock secret
    kill -9 "$kestavo_pid"
    eventually ended || fail "kill -9 did not end it"
    grab_is keyboard GrabSuccess || fail "the keyboard grab outlived kill -9"
    grab_is pointer GrabSuccess || fail "the pointer grab outlived kill -9"
}

case_close_unlocked() {
    start_kestavo
    "$probe" close "$win"
    eventually ended || fail "WM_DELETE_WINDOW did not close the unlocked panel"
    [[ $(exit_status) == 0 ]] || fail "WM_DELETE_WINDOW ended with a non-zero status"
    start_kestavo
    kill -TERM "$kestavo_pid"
    eventually ended || fail "SIGTERM did not close the unlocked panel"
    [[ $(exit_status) == 0 ]] || fail "SIGTERM ended with a non-zero status"
}

# With another program's window on the display, the keyboard comes back to
# the panel when the box goes, so Esc still closes the unlocked panel.
case_about_box() {
    "$probe" window 10 10 200 150 >"$work/normal" &
    pids+=($!)
    eventually test -s "$work/normal" || fail "no normal window"
    start_kestavo
    lock secret
    xdotool key F1
    eventually test "$(xwininfo -root -children | grep -c '"Kestavo"')" -ge 2 || fail "F1 showed no box"
    xdotool key Return
    eventually test "$(xwininfo -root -children | grep -c '"Kestavo"')" -eq 1 || fail "Enter left the box up"
    unlock secret
    xdotool key Escape
    eventually ended || fail "Esc after the about box did not reach the panel"
}

case_lost_display() {
    start_kestavo
    kill -9 "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    rm -f "/tmp/.X11-unix/X${DISPLAY#:}"
    eventually ended || fail "losing the display did not end the program"
    [[ $(exit_status) != 0 ]] || fail "losing the display ended with status 0"
    grep -q "lost the connection to the X server" "$work/kestavo.err" || fail "no message on stderr"
}

# A grab that another client holds at the lock is taken once it is free.
case_grab_retry() {
    start_kestavo
    "$probe" hold-keyboard 700 >"$work/hold" &
    pids+=($!)
    eventually grep -q GrabSuccess "$work/hold" || fail "the probe could not grab the keyboard"
    # Keys go to the probe now: lock with the mouse, on the button.
    xdotool mousemove $((px + 140)) $((py + 100)) click 1
    eventually locked_geometry || fail "a click on the button did not lock"
    eventually grab_is keyboard AlreadyGrabbed || fail "the keyboard was not grabbed once free"
    xdotool mousemove $((px + 140)) $((py + 100)) click 1
    eventually panel_geometry || fail "the empty password did not unlock"
}

# A close asked for while the about box is up waits for the box.
case_close_during_box() {
    start_kestavo
    xdotool key F1
    eventually test "$(xwininfo -root -children | grep -c '"Kestavo"')" -ge 2 || fail "F1 showed no box"
    kill -TERM "$kestavo_pid"
    sleep 0.2
    alive || fail "SIGTERM ended the program under the box"
    xdotool key Escape
    eventually ended || fail "the close did not follow the box"
    [[ $(exit_status) == 0 ]] || fail "the close ended with a non-zero status"
}

# Another client can destroy any window: the program then ends with a
# message instead of running on without one.
case_window_destroyed() {
    start_kestavo
    lock secret
    xdotool windowclose "$win"
    eventually ended || fail "the program outlived its window"
    [[ $(exit_status) != 0 ]] || fail "a destroyed window ended with status 0"
    grep -q "window was destroyed" "$work/kestavo.err" || fail "no message on stderr"
    grab_is keyboard GrabSuccess || fail "the keyboard grab outlived the window"
}

# Two monitors side by side, the right one primary: the panel and the lock
# stay on it, and once unlocked the pointer is held there by barriers that
# stop relative motion only, without a grab.
case_two_monitors() {
    "$probe" monitors 400 >"$work/monitors" &
    pids+=($!)
    eventually grep -q ready "$work/monitors" || fail "no monitors"
    start_kestavo
    [[ "$px $py" == "570 308" ]] || fail "not centred on the primary monitor: $px,$py"
    locked_rect="400 0 624 $screen_h"
    lock secret2
    local at
    read -r -a at < <(pointer_at 0 0)
    [[ "${at[*]}" == "$px $py" ]] || fail "pointer escaped to ${at[*]}"
    type_text secret2
    xdotool key Return
    eventually panel_geometry || fail "no unlock: $(geometry)"
    grab_is pointer GrabSuccess || fail "the pointer is grabbed after the unlock"
    xdotool mousemove 500 300 mousemove_relative -- -300 0
    read -r -a at < <(xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/')
    ((at[0] >= 399 && at[0] <= 400)) || fail "relative motion left the primary monitor: ${at[*]}"
    chord_over_icon
    xdotool mousemove 500 300 mousemove_relative -- -300 0
    read -r -a at < <(xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/')
    [[ "${at[*]}" == "200 300" ]] || fail "a barrier outlived the program: pointer at ${at[*]}"
}

# The chord pressed on the bare body and carried onto the icon: the body
# keeps no hold on the mouse, so the icon sees the chord, locked or not.
chord_from_body() {
    xdotool mousemove $((px + 260)) $((py + 130)) mousedown 1 mousedown 3 mousemove $((px + 240)) $((py + 110)) \
        mousemove $((px + 228)) $((py + 98))
    eventually ended || fail "the chord carried from the body onto the icon did not end the program"
    xdotool mouseup 3 mouseup 1
    [[ $(exit_status) == 0 ]] || fail "the exit chord ended with a non-zero status"
    grab_is keyboard GrabSuccess || fail "the keyboard grab outlived the program"
    grab_is pointer GrabSuccess || fail "the pointer grab outlived the program"
}

case_exit_chord_from_body() {
    start_kestavo
    chord_from_body
    start_kestavo
    lock secret
    chord_from_body
}

declare -F "case_$case_name" >/dev/null || { echo "unknown case $case_name" >&2; exit 2; }
start_display
"case_$case_name"
echo "ok [$case_name${with_wm:+ with $with_wm}]"
