#!/usr/bin/env bash
# End-to-end checks of the real kestavo binary on a private Xvfb, driven
# only by real input (xdotool) and checked from outside (x11_probe, xprop,
# screenshots). Usage: e2e.sh KESTAVO PROBE CASE [wm]
# With "wm" an openbox runs on the display first.
set -euo pipefail

kestavo_bin=$1
probe=$2
case_name=$3
with_wm=${4:-}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../text_stack.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../backend_libraries.sh"

case_first_view() {
    local cx=$(((screen_w - 285) / 2)) cy=$(((screen_h - 153) / 2))
    start_normal_window $((cx - 50)) $((cy - 50)) 400 260
    start_kestavo
    [[ $pw == 285 && $ph == 153 ]] || fail "size ${pw}x${ph}"
    ((px >= cx && px <= cx + 1 && py >= cy && py <= cy + 1)) || fail "not centred: $px,$py"
    [[ $("$probe" stack "$win") == top ]] || fail "not above the normal window"
    xprop -id "$win" WM_CLASS | grep -q '"kestavo", "Kestavo"' || fail "WM_CLASS"
    xprop -id "$win" _NET_WM_NAME | grep -q '"Kestavo"' || fail "_NET_WM_NAME"
    xprop -id "$win" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "_NET_WM_ICON"
    xprop -id "$win" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW || fail "WM_DELETE_WINDOW"
    [[ $(xdotool getwindowpid "$win") == "$kestavo_pid" ]] || fail "_NET_WM_PID does not name the process"
    xprop -id "$win" WM_CLIENT_MACHINE | grep -q "\"$(hostname)\"" || fail "WM_CLIENT_MACHINE"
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

# Locked, the screen is exactly the picture the program renders with no
# display: the grey field is the window's background, the panel painted once.
case_locked_picture() {
    start_kestavo
    xdotool mousemove 0 0
    lock secret
    "$kestavo_bin" --screenshot "$work/expected.png" --locked --screen "${screen_w}x${screen_h}"
    eventually screen_is "$work/expected.png" ||
        fail "the locked screen differs from --screenshot --locked in $(differing "$work/expected.png") pixels"
    unlock secret
}

# Xft.dpi among the X resources, or GDK_SCALE, scales the panel as a
# compositor's scale does: the screen shows to the pixel what --screenshot
# --scale renders, unlocked and locked, and the pointer is held in the
# scaled panel.
scaled_pictures() { # SCALE
    start_kestavo
    "$kestavo_bin" --screenshot "$work/expected.png" --scale "$1"
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${pw}x$ph+$px+$py" +repage "$work/shown.png"
    [[ $(compare -metric AE "$work/shown.png" "$work/expected.png" null: 2>&1) == 0 ]] ||
        fail "at scale $1 the panel (${pw}x$ph) differs from --screenshot --scale $1 ($(identify -format %wx%h "$work/expected.png"))"
    xdotool mousemove 0 0
    lock secret
    # The runtime's screen is the monitor's size at the scale, to the nearest pixel.
    local screen
    screen=$(awk -v w="$screen_w" -v h="$screen_h" -v s="$1" 'BEGIN { printf "%dx%d", int(w / s + 0.5), int(h / s + 0.5) }')
    "$kestavo_bin" --screenshot "$work/locked.png" --locked --scale "$1" --screen "$screen"
    convert "$work/locked.png" -crop "${screen_w}x$screen_h+0+0" +repage "$work/expected-locked.png"
    eventually screen_is "$work/expected-locked.png" ||
        fail "at scale $1 the locked screen differs from --screenshot --locked in $(differing "$work/expected-locked.png") pixels"
    confined || fail "at scale $1 the pointer sent to 0,0 is at $(pointer_at 0 0), outside the panel at $px,$py ${pw}x$ph"
    unlock secret
}
xft_dpi() { xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$1"; }
case_scale_dpi_192() {
    xft_dpi 192
    scaled_pictures 2
}
case_scale_dpi_144() {
    xft_dpi 144
    scaled_pictures 1.5
}
case_scale_gdk_scale() {
    xft_dpi 144
    export GDK_SCALE=2
    scaled_pictures 2
}
# On the primary of two monitors the scaled lock covers the other with its
# grey and shows the primary as --screenshot renders it there.
case_scale_two_monitors() {
    xft_dpi 192
    start_monitors 400
    locked_rect="400 0 $((screen_w - 400)) $screen_h"
    start_kestavo
    xdotool mousemove 0 0
    lock secret
    "$kestavo_bin" --screenshot "$work/locked.png" --locked --scale 2 --screen "$(((screen_w - 400) / 2))x$((screen_h / 2))"
    convert -size "${screen_w}x$screen_h" xc:"#7C7D7E" "$work/locked.png" -geometry +400+0 -composite \
        "$work/expected.png"
    eventually screen_is "$work/expected.png" ||
        fail "at scale 2 on two monitors the locked screen differs in $(differing "$work/expected.png") pixels"
    confined || fail "the pointer sent to 0,0 is at $(pointer_at 0 0), outside the panel at $px,$py ${pw}x$ph"
    unlock secret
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
    # Once the signals are read, a wrong password's red message comes after
    # every close request above.
    eventually signals_read || fail "the signals were not read"
    watch_blink
    type_text x
    xdotool key Return
    blink_seen || fail "no red message after the close requests"
    alive || fail "a close request ended the locked panel"
    locked_geometry || fail "a close request changed the lock: $(geometry)"
    grab_is keyboard AlreadyGrabbed || fail "the keyboard grab went"
    xdotool key BackSpace
    unlock secret
}

# Without an input method server, dead keys and Multi_key compose through
# the locale's table; a key that breaks a sequence is dropped with it.
case_compose() {
    start_kestavo
    bind_keysyms dead_acute Multi_key
    xdotool key --delay 60 dead_acute e Multi_key o c dead_acute q x Return
    eventually locked_geometry || fail "Enter did not lock: window at $(geometry)"
    unlock "é©x"
}

case_wrong_password() {
    start_kestavo
    lock secret
    watch_blink
    type_text wrong
    xdotool key Return
    blink_seen || fail "no red message after a wrong password"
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

# The window follows the pointer's steps on the title strip: each is
# measured from where the window was and from where the previous step took
# it, however many of them the panel sees.
case_drag_and_escape() {
    start_kestavo
    xdotool mousemove $((px + 40)) $((py + 5)) mousedown 1 mousemove $((px + 60)) $((py + 10)) \
        mousemove $((px + 100)) $((py + 15)) mouseup 1
    eventually geometry_is "$((px + 60)) $((py + 10)) 285 153" || fail "the drag left the window at $(geometry)"
    xdotool key Escape
    eventually ended || fail "Esc did not end the program"
    ended_with 0 "Esc"
}

# A quick drag, as a hand makes it: every step of (-10, -8) leaves the
# 25-pixel strip before the window has followed, yet the window follows
# them all, and stays where it is once the button is up.
case_quick_drag() {
    start_kestavo
    local steps=() i
    for ((i = 0; i < 12; i++)); do steps+=(mousemove_relative -- -10 -8); done
    xdotool mousemove $((px + 40)) $((py + 5)) mousedown 1 "${steps[@]}"
    eventually geometry_is "$((px - 120)) $((py - 96)) 285 153" || fail "the quick drag left the window at $(geometry)"
    xdotool mouseup 1 mousemove_relative 30 20
    eventually geometry_is "$((px - 120)) $((py - 96)) 285 153" || fail "a move after the release dragged: $(geometry)"
}

chord_over_icon() {
    xdotool mousemove $((px + 225)) $((py + 95)) mousedown 1 mousedown 3 mousemove $((px + 228)) $((py + 98))
    eventually ended || fail "the exit chord did not end the program"
    xdotool mouseup 3 mouseup 1
    ended_with 0 "the exit chord"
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
    # Reaped here, so bash prints no notice of the killed job into the log.
    wait "$kestavo_pid" 2>/dev/null || true
    eventually ended || fail "kill -9 did not end it"
    grab_is keyboard GrabSuccess || fail "the keyboard grab outlived kill -9"
    grab_is pointer GrabSuccess || fail "the pointer grab outlived kill -9"
}

case_close_unlocked() {
    start_kestavo
    "$probe" close "$win"
    eventually ended || fail "WM_DELETE_WINDOW did not close the unlocked panel"
    ended_with 0 "WM_DELETE_WINDOW"
    start_kestavo
    kill -TERM "$kestavo_pid"
    eventually ended || fail "SIGTERM did not close the unlocked panel"
    ended_with 0 "SIGTERM"
}

# With another program's window on the display, the keyboard comes back to
# the panel when the box goes, so Esc still closes the unlocked panel.
case_about_box() {
    start_normal_window 10 10 200 150
    start_kestavo
    lock secret
    xdotool key F1
    eventually about_box_shown || fail "F1 showed no box"
    xdotool key Return
    eventually about_box_gone || fail "Enter left the box up"
    unlock secret
    xdotool key Escape
    eventually ended || fail "Esc after the about box did not reach the panel"
}

# Once every kind of text has shown (the close button's tip, the locked
# panel's, a wrong password's, the about box's), the panel maps no library
# of pango's text stack.
case_text_stack() {
    start_kestavo
    # The tip shows for 5 s: a busy machine may look too late, and hovers again.
    hover_close_button
    eventually with_tip true || fail "no tip over the close button"
    lock secret
    watch_blink
    type_text wrong
    xdotool key Return
    blink_seen || fail "no red message after a wrong password"
    xdotool key F1
    eventually about_box_shown || fail "F1 showed no box"
    xdotool key Return
    eventually about_box_gone || fail "Enter left the box up"
    local found
    found=$(text_stack_libraries "$kestavo_pid")
    [[ -z $found ]] || fail "the panel maps the text stack: $(echo $found)"
    local i
    for ((i = 0; i < 5; i++)); do xdotool key BackSpace; done
    unlock secret
}

case_lost_display() {
    start_kestavo
    kill -9 "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    rm -f "/tmp/.X11-unix/X${DISPLAY#:}"
    eventually ended || fail "losing the display did not end the program"
    ended_with_error "losing the display"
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
    eventually about_box_shown || fail "F1 showed no box"
    kill -TERM "$kestavo_pid"
    eventually signals_read || fail "the signal was not read"
    alive || fail "SIGTERM ended the program under the box"
    about_box_shown || fail "SIGTERM took the box away"
    xdotool key Escape
    eventually ended || fail "the close did not follow the box"
    ended_with 0 "the close"
}

# Another client can destroy any window: the program then ends with a
# message instead of running on without one.
case_window_destroyed() {
    start_kestavo
    lock secret
    xdotool windowclose "$win"
    eventually ended || fail "the program outlived its window"
    ended_with_error "a destroyed window"
    grep -q "window was destroyed" "$work/kestavo.err" || fail "no message on stderr"
    grab_is keyboard GrabSuccess || fail "the keyboard grab outlived the window"
}

# Two monitors side by side, the right one primary: the panel and the lock
# stay on it, and the release frees the pointer to reach both monitors.
case_two_monitors() {
    start_monitors 400
    start_kestavo
    [[ "$px $py" == "570 308" ]] || fail "not centred on the primary monitor: $px,$py"
    locked_rect="400 0 624 $screen_h"
    lock secret2
    local at
    read -r -a at < <(pointer_at 0 0)
    [[ "${at[*]}" == "$px $py" ]] || fail "pointer escaped to ${at[*]}"
    unlock secret2
    grab_is pointer GrabSuccess || fail "the pointer is grabbed after the unlock"
    xdotool mousemove 500 300 mousemove_relative -- -300 0
    read -r -a at < <(xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/')
    [[ "${at[*]}" == "200 300" ]] || fail "after the unlock the pointer is held at ${at[*]}"
    lock secret2
    chord_over_icon
    xdotool mousemove 500 300 mousemove_relative -- -300 0
    read -r -a at < <(xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/')
    [[ "${at[*]}" == "200 300" ]] || fail "after the exit chord the pointer is held at ${at[*]}"
}

# Every monitor shows the grey field while locked, the panel on the
# primary; after the unlock and after the exit chord the desktop shows again.
monitors_covered() { # SPLITS...
    start_monitors "$@"
    start_normal_window 10 10 200 150
    start_kestavo
    expected_panel $((screen_w - primary_x)) "$screen_h"
    xdotool mousemove 0 0
    locked_rect="$primary_x 0 $((screen_w - primary_x)) $screen_h"
    lock secret
    eventually locked_screen || fail "locked, not every monitor shows the grey field and the panel"
    unlock secret
    eventually desktop_shows || fail "the desktop does not show after the unlock"
    lock secret
    eventually locked_screen || fail "locked again, not every monitor shows the grey field and the panel"
    chord_over_icon
    eventually desktop_shows || fail "the desktop does not show after the exit chord"
}
case_two_monitors_covered() { monitors_covered 400; }
case_three_monitors_covered() { monitors_covered 300 600; }

# Monitors come and go while locked: the grey field follows them, and the
# desktop shows again after the unlock.
case_monitors_change_locked() {
    start_normal_window 10 10 200 150
    monitors_come_and_go 200 "px + 200" "px - 200"
    eventually desktop_shows || fail "the desktop does not show after the unlock"
}

# One kestavo per display: a second one says so on stderr and in a box,
# and ends with status 1 once the box is dismissed, changing nothing.
start_second() {
    "$kestavo_bin" >"$work/second.out" 2>"$work/second.err" &
    second_pid=$!
    pids+=("$second_pid")
    eventually grep -q "Kestavo is already running" "$work/second.err" || fail "the second kestavo did not say it runs"
}
# Named Kestavo, as the panel is: the close button's tip is only of
# Kestavo's class.
second_box() {
    local id
    while read -r id _; do
        if ((id != win)); then echo "$id"; return; fi
    done < <(xwininfo -root -children | grep -E '^ *0x[0-9a-f]+ "Kestavo":')
}
# Each wait asks again: a $(...) in its arguments would be asked once.
second_box_shown() { [[ -n $(second_box) ]] && xwininfo -id "$(second_box)" | grep -q IsViewable; }
focus_is() { [[ $(xdotool getwindowfocus) == "$(($1))" ]]; }
dismiss_second() {
    local box status=0
    eventually second_box_shown || fail "the second kestavo showed no box"
    box=$(second_box)
    xdotool windowfocus "$box"
    eventually focus_is "$box" || fail "the second kestavo's box took no focus"
    xdotool key Return
    eventually gone "$second_pid" || fail "Enter on its box did not end the second kestavo"
    wait "$second_pid" || status=$?
    ((status == 1)) || fail "the second kestavo ended with status $status"
}
# The close knob's hover face: the panel has read the moves to it.
hover_face() { (($(count_colour $((px + 266)) $((py + 3)) 16 14 '#FFFF00') > 3)); }
# The box lies above the first panel, which it overlaps, once that panel
# has seen it come (it answers a move made after the box showed).
second_box_on_top() {
    eventually second_box_shown || fail "the second kestavo showed no box"
    xdotool mousemove $((px + 273)) $((py + 8))
    eventually hover_face || fail "the first panel did not answer the pointer"
    [[ $("$probe" stack "$(second_box)") == top ]] || fail "the second kestavo's box lies below the panel"
}
case_second_instance() {
    start_kestavo
    start_second
    second_box_on_top
    dismiss_second
    alive || fail "the second kestavo ended the first"
    # The focus went elsewhere meanwhile.
    eventually click_for_focus || fail "a click on the password box gave the panel no focus"
    lock secret
    eventually lock_holds || fail "the first kestavo does not lock after the second one"
    unlock secret
}
# It holds no lock: a close signal ends it while its box shows.
case_second_instance_signal() {
    start_kestavo
    local signal
    for signal in TERM INT; do
        start_second
        eventually second_box_shown || fail "the second kestavo showed no box"
        kill -"$signal" "$second_pid"
        local status=0
        wait "$second_pid" || status=$?
        ((status == 1)) || fail "the second kestavo ended with status $status on SIG$signal"
        alive || fail "the signal to the second kestavo ended the first"
    done
}
second_ended() { ! kill -0 "$second_pid" 2>/dev/null || [[ $(ps -o stat= -p "$second_pid") == Z* ]]; }
# Started while the first is locked, whose lock would cover a box and keep
# the keyboard from it: it says so on one line and ends with 1 at once,
# and the lock holds throughout.
case_second_instance_locked() {
    start_kestavo
    lock secret
    "$kestavo_bin" >"$work/second.out" 2>"$work/second.err" &
    second_pid=$!
    pids+=("$second_pid")
    eventually second_ended || fail "the second kestavo did not end beside a lock"
    local status=0
    wait "$second_pid" || status=$?
    ((status == 1)) || fail "the second kestavo ended with status $status beside a lock"
    grep -q "Kestavo is already running on this display. It is locked" "$work/second.err" ||
        fail "the second kestavo did not say why: $(cat "$work/second.err")"
    (($(wc -l <"$work/second.err") == 1)) || fail "the second kestavo said more: $(cat "$work/second.err")"
    [[ -z $(second_box) ]] || fail "the second kestavo left a box"
    lock_holds || fail "the lock did not hold while a second kestavo started: $(lock_state)"
    unlock secret
}

# The chord pressed on the bare body and carried onto the icon: the body
# keeps no hold on the mouse, so the icon sees the chord, locked or not.
chord_from_body() {
    xdotool mousemove $((px + 260)) $((py + 130)) mousedown 1 mousedown 3 mousemove $((px + 240)) $((py + 110)) \
        mousemove $((px + 228)) $((py + 98))
    eventually ended || fail "the chord carried from the body onto the icon did not end the program"
    xdotool mouseup 3 mouseup 1
    ended_with 0 "the exit chord"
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

# The wrong-password blink as the screen shows it: the red message five
# times with a gap after each, then the yellow locked-state text.
case_blink_timeline() {
    start_kestavo
    lock secret
    # Read from the panel's drawing requests as the server takes them, not
    # from the screen by turns, which a busy machine may let a look slip by.
    "$probe" painted "$win" $((px + 77)) $((py + 5)) 170 16 20000 >"$work/looks" &
    local watcher=$!
    pids+=("$watcher")
    eventually grep -q watching "$work/looks" || fail "the watcher did not start"
    type_text wrong
    xdotool key Return
    blink_seen || fail "the blink did not end in yellow"
    local looks
    looks=$(grep -v watching "$work/looks" | awk '{print $1}' | paste -sd' ')
    echo "blink, look and milliseconds: $(grep -v watching "$work/looks" | paste -sd' ')"
    [[ $looks == "yellow red none red none red none red none red none yellow" ]] || fail "the blink showed: $looks"
}

# The close button's tip goes with the pointer: its pixels are painted
# over at once, not left on the screen until a full repaint.
tip_pixels() {
    import -window root "$work/tip-pixels.png"
    convert "$work/tip-pixels.png" -crop "${pw}x$ph+$px+$py" +repage -fill black +opaque '#FFFFE1' \
        -fill white -opaque '#FFFFE1' -format '%[fx:int(mean*w*h+0.5)]' info:
}
case_tooltip_gone() {
    start_kestavo
    (($(tip_pixels) == 0)) || fail "the panel shows the tip's colour before any hover"
    hover_close_button
    eventually with_tip eval '(($(tip_pixels) > 20))' || fail "no tip over the close button"
    xdotool mousemove $((px + 150)) $((py + 130))
    eventually eval '(($(tip_pixels) == 0))' || fail "the tip stayed on the screen after the pointer left the button"
}

# The tip's window as the screen shows it, frame included: "X Y W H" of
# the box around its pale yellow, grown by the frame, a pixel of the
# panel's (tip_scale below); nothing when no tip shows.
tip_rect() {
    import -window root "$work/tip-screen.png"
    local box w h x y
    box=$(convert "$work/tip-screen.png" -fill black +opaque '#FFFFE1' -fill white -opaque '#FFFFE1' \
        -format '%@' info: 2>/dev/null) || return 1
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    ((w > 0 && h > 0)) || return 1
    echo "$((x - tip_scale)) $((y - tip_scale)) $((w + 2 * tip_scale)) $((h + 2 * tip_scale))"
}
# The tip's pixels, frame and text, as --screenshot --hover shows them at
# the display's scale (tip_scale, 1 unless told), and its size there in
# tip_w and tip_h.
tip_scale=1
expected_tip() {
    "$kestavo_bin" --screenshot "$work/hover.png" --hover --scale "$tip_scale"
    local box
    box=$(convert "$work/hover.png" -alpha off -fill black +opaque '#FFFFE1' -fill white -opaque '#FFFFE1' -format '%@' info:)
    [[ $box =~ ^([0-9]+)x([0-9]+) ]] || fail "no tip in --screenshot --hover"
    tip_w=$((BASH_REMATCH[1] + 2 * tip_scale)) tip_h=$((BASH_REMATCH[2] + 2 * tip_scale))
}
# tip_shows X Y: the tip stands at X, Y, whole, every pixel as the
# screenshot shows it: no window and no edge cuts any of it.
tip_shows() {
    local at
    read -r -a at < <(tip_rect) || return 1
    ((at[0] == $1 && at[1] == $2)) || return 1
    convert "$work/tip-screen.png" -crop "${at[2]}x${at[3]}+${at[0]}+${at[1]}" +repage -alpha off "$work/tip-shown.png"
    ((at[2] == tip_w && at[3] == tip_h)) || return 1
    convert "$work/hover.png" -crop "${at[2]}x${at[3]}+$((273 * tip_scale))+$((32 * tip_scale))" +repage -alpha off \
        "$work/tip-expected.png"
    [[ $(compare -metric AE "$work/tip-shown.png" "$work/tip-expected.png" null: 2>&1) == 0 ]]
}
tip_gone() { ! tip_rect >/dev/null; }
# The pointer comes to rest on the close knob; its tip shows 20 pixels
# below it, from the hover delay on for 5 s.
hover_close_button() {
    xdotool mousemove $((px + 150 * tip_scale)) $((py + 130 * tip_scale)) \
        mousemove $((px + 273 * tip_scale)) $((py + 12 * tip_scale))
    hovered_at=${EPOCHREALTIME/./}
}
# with_tip CHECK...: CHECK while the tip is up. A tip that timed out before
# a busy machine came to look is called up again, once it should have
# gone by itself: only a tip that is up is checked.
# While locked, the tip lies in the shield where the server composites
# (tip_in=shield).
tip_in=
with_tip() {
    if ! tip=$("$probe" tip $tip_in); then
        if ((${EPOCHREALTIME/./} - hovered_at > 6000000)); then hover_close_button; fi
        return 1
    fi
    "$@"
}

# The tip is a window of its own beside the pointer: it reaches beyond the
# panel where the screen has room, and moves left only as far as the
# screen's edge needs, whole, where the panel stands at that edge. It
# never takes the focus, and stays above what another client raises.
case_tooltip_whole() {
    start_kestavo
    expected_tip
    hover_close_button
    eventually with_tip tip_shows $((px + 273)) $((py + 32)) ||
        fail "the tip is not whole beside the pointer (at $(tip_rect), pointer at $((px + 273)),$((py + 12)))"
    ((273 + tip_w > pw)) || fail "the tip stays inside the panel"
    focused || fail "the tip took the focus"
    eventually with_tip "$probe" cover "$tip" 2000 || fail "another client's window stayed above the tip"
    # Dragged to the screen's right edge by the title strip.
    xdotool mousemove $((px + 40)) $((py + 5)) mousedown 1 mousemove $((screen_w - pw + 40)) $((py + 5)) mouseup 1
    eventually geometry_is "$((screen_w - pw)) $py $pw $ph" || fail "the drag left the window at $(geometry)"
    px=$((screen_w - pw))
    hover_close_button
    eventually with_tip tip_shows $((screen_w - tip_w)) $((py + 32)) ||
        fail "the tip at the screen's edge is not whole (at $(tip_rect), pointer at $((px + 273)),$((py + 12)))"
    focused || fail "the tip took the focus"
}

# Every effect of the lock in force with the tip up, checked without
# moving the pointer: the tip lies above the form, or in the shield.
lock_holds_with_tip() {
    alive && locked_geometry && window_kept && grab_is keyboard AlreadyGrabbed && grab_is pointer AlreadyGrabbed &&
        [[ $("$probe" stack "$tip" "$win") == top || $("$probe" stack "$win") == top ]]
}

# With two monitors, a tip that would reach across their border stays
# whole on the monitor that holds the pointer, as it stays on the screen.
case_tooltip_monitors() {
    start_monitors 512
    start_kestavo
    expected_tip
    # Dragged onto the left monitor, its right edge on the border.
    xdotool mousemove $((px + 40)) $((py + 5)) mousedown 1 mousemove $((512 - pw + 40)) $((py + 5)) mouseup 1
    eventually geometry_is "$((512 - pw)) $py $pw $ph" || fail "the drag left the window at $(geometry)"
    px=$((512 - pw))
    hover_close_button
    eventually with_tip tip_shows $((512 - tip_w)) $((py + 32)) ||
        fail "the tip is not whole on the left monitor (at $(tip_rect), pointer at $((px + 273)),$((py + 12)))"
}

# At the display's scale the tip is as large as the panel's pixels are,
# 20 of them below the pointer, every pixel as --screenshot --scale draws it.
case_tooltip_scale2() {
    xft_dpi 192
    tip_scale=2
    start_kestavo
    expected_tip
    hover_close_button
    eventually with_tip tip_shows $((px + 546)) $((py + 64)) ||
        fail "the tip at scale 2 is not whole beside the pointer (at $(tip_rect), ${tip_w}x$tip_h expected)"
}

# Above a locked panel and whatever covers the screen with it, the lock
# held all the while; gone once the pointer leaves the close button.
case_tooltip_locked() {
    start_kestavo
    expected_tip
    lock secret
    [[ $with_wm == no-composite ]] || tip_in=shield
    hover_close_button
    eventually with_tip tip_shows $((px + 273)) $((py + 32)) || fail "no whole tip above the locked panel (at $(tip_rect))"
    with_tip lock_holds_with_tip || fail "the tip broke the lock: $(lock_state)"
    # Without the shield, another client's window can lie above the
    # lock's: the lock comes back on top, the tip above it.
    if [[ $with_wm == no-composite ]]; then
        eventually with_tip "$probe" cover "$tip" 2000 || fail "another client's window stayed above the tip"
    fi
    xdotool mousemove $((px + 150)) $((py + 130))
    eventually tip_gone || fail "the tip stayed after the pointer left the close button"
    confined || fail "the pointer left the locked panel"
    unlock secret
}

# Straight out of the window from the close button, with no move over the
# panel on the way: the tip goes, and comes again when the pointer comes
# back, as it would not had it only timed out.
case_tooltip_leaves() {
    start_kestavo
    hover_close_button
    eventually with_tip true || fail "no tip over the close button"
    xdotool mousemove $((px + pw + 20)) $((py + 12))
    eventually tip_gone || fail "the tip stayed after the pointer left the window"
    xdotool mousemove $((px + 273)) $((py + 12))
    eventually "$probe" tip || fail "no tip when the pointer came back"
}

# kestavo runs kestavo-x11 in its place; without it, the panel itself.
case_backend_program() { check_backend_program kestavo-x11 X11 wayland_libraries Wayland; }
case_backend_in_kestavo() { check_backend_in_kestavo wayland_libraries Wayland; }

declare -F "case_$case_name" >/dev/null || { echo "unknown case $case_name" >&2; exit 2; }
start_display
"case_$case_name"
echo "ok [$case_name${with_wm:+ with $with_wm}]"
