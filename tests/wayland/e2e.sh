#!/usr/bin/env bash
# End-to-end checks of the real kestavo binary under a private headless
# compositor, driven only by real input (wtype's virtual keyboard, a
# virtual pointer of ours) and checked from outside (grim, a plain window
# of ours that reports the input it gets, the compositor's own shortcuts).
# Usage: e2e.sh KESTAVO PROBE COMPOSITOR CASE, where COMPOSITOR is sway17
# (sway 1.7: the host's on Debian 12, else from a Debian 12 root), sway110
# or labwc08 (sway 1.10 and labwc 0.8 from a Debian 13 root), the roots
# that scripts/debian_root.sh makes. A test whose
# tools are missing is skipped (status 77). Every process started here is
# ended on exit, whatever happens.
set -euo pipefail
# ImageMagick's OpenMP threads can spin forever when many of its programs
# run at once, as they do under ctest -j: one thread each.
export MAGICK_THREAD_LIMIT=1

kestavo_bin=$1
probe=$2
compositor=$3
case_name=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/output_cases.sh"
source "$here/input_cases.sh"
source "$here/connection_cases.sh"
source "$here/../text_stack.sh"
source "$here/../backend_libraries.sh"
source "$here/tooltip_cases.sh"

case_first_view() {
    start_window
    start_kestavo
    "$kestavo_bin" --screenshot "$work/expected.png"
    grim -g "$px,$py 285x153" "$work/shown.png"
    # The texts come from the same painter; the caret may blink.
    local diff
    diff=$(compare -metric AE "$work/expected.png" "$work/shown.png" null: 2>&1 || true)
    ((diff == 0)) || fail "the panel differs from --screenshot in $diff pixels"
    # Exactly 285 x 153: the window shows just outside, on every side.
    local window_colour
    window_colour=$(pixel 10 $((screen_h - 10)))
    [[ $window_colour != "${grey#\#}" ]] || fail "the plain window is not behind"
    local at
    for at in "$((px - 1)) $((py + 50))" "$((px + 285)) $((py + 50))" "$((px + 100)) $((py - 1))" \
        "$((px + 100)) $((py + 153))"; do
        [[ $(pixel $at) == "$window_colour" ]] || fail "the panel reaches beyond 285x153 at $at"
    done
}

# A second client gets no key and no pointer event while locked.
case_lock() {
    start_window
    start_kestavo
    lock "pass密码"
    local before
    before=$(window_lines)
    pointer abs 20 20
    pointer down left
    pointer up left
    pointer move 400 300
    type_text "abc"
    key BackSpace
    key BackSpace
    key BackSpace
    # Everything above has reached the compositor; the window would have
    # had it by now, had the lock let it through.
    pointer move 0 0
    ! window_input_since "$before" || fail "the window got input while locked: $(tail -n +$((before + 1)) "$work/window" | head -3)"
    unlock "pass密码"
    window_gets_input "after the unlock"
}

# The compositor's own shortcut runs unlocked, not while locked, and runs
# again after the unlock.
case_shortcut() {
    start_window
    start_kestavo
    shortcut
    eventually shortcut_ran || fail "the compositor's shortcut does not work"
    rm -f "$marks/shortcut"
    lock secret
    shortcut
    type_text "x"
    eventually star_shows || fail "the locked panel took no key"
    key BackSpace
    unlock secret
    # Looked at last, when a shortcut let through would long have run.
    not shortcut_ran || fail "the compositor's shortcut ran while locked"
    shortcut
    eventually shortcut_ran || fail "the compositor's shortcut does not run after the unlock"
}

# From each corner the pointer stops at the panel's corner: the close
# button is then where it must be, and nothing of the pointer shows
# outside the panel.
case_corners() {
    start_kestavo
    pointer abs $((px + 140)) $((py + 60))
    lock secret
    local push back outside
    # The held pointer stops at clipRect's last pixels: from x 498 to 781
    # and y 436 to 587. The close button, once first hovered, is 13 x 18.
    for push in "-3000 -3000 268 19" "3000 -3000 -15 19" "-3000 3000 268 -132" "3000 3000 -15 -132"; do
        read -r dx dy bx by <<<"$push"
        pointer move "$dx" "$dy"
        pointer move "$bx" "$by"
        eventually hover_face || fail "after a push toward $dx,$dy the pointer is not where the panel's corner is"
        # Onto the right edge, which turns the hover face off again. The
        # pointer is held: it moves by relative motion alone.
        pointer move 12 40
        eventually not hover_face || fail "the hover face stayed"
        grim "$work/corner.png"
        # Outside the panel and a cursor's size around it, all is grey.
        convert "$work/corner.png" -fill "$grey" -draw "rectangle $px,$py $((px + 285 + 32)),$((py + 153 + 32))" \
            -fill "#000000" -opaque "$grey" -format '%[fx:maxima.r]' info:- >"$work/outside"
        [[ $(cat "$work/outside") == 0 ]] || fail "something of the pointer shows outside the panel"
    done
    # The held pointer's cursor shows over the panel: the panel's top-left
    # corner looks different with the pointer there.
    pointer move 3000 3000
    grim -g "$px,$py 24x24" "$work/away.png"
    pointer move -3000 -3000
    cursor_over_corner() {
        grim -g "$px,$py 24x24" "$work/here.png"
        [[ $(compare -metric AE "$work/away.png" "$work/here.png" null: 2>&1) != 0 ]]
    }
    eventually cursor_over_corner || fail "the held pointer's cursor does not show"
    unlock secret
}

# Pushed against each edge, the held pointer stops on the panel's last
# pixel, as ClipCursor stops it: a step of the close button's distance from
# there lands on the button's last column or row and lights it, and one
# pixel less lands beside it, which puts the face out again. Once first
# hovered the button is columns 267 to 279 and rows 3 to 20; the strip's
# bands around it put the face out. The face goes out before each check
# that it lights, and lights before each that it goes out.
case_edges() {
    start_kestavo
    pointer abs $((px + 140)) $((py + 60))
    lock secret
    # On the button's last row, where the cursor hides little of its face.
    pointer move 0 -3000
    pointer move 0 20
    local check dx dy sx sy face
    # Right, left, and on the button's last column bottom and top.
    for check in "3000 0 -5 0 lit" "3000 0 -4 0 out" "-3000 0 267 0 lit" "-3000 0 266 0 out" \
        "3000 0 -5 0 lit" "0 3000 0 -131 out" "0 3000 0 -132 lit" "0 -3000 0 2 out" "0 -3000 0 3 lit"; do
        read -r dx dy sx sy face <<<"$check"
        pointer move "$dx" "$dy"
        pointer move "$sx" "$sy"
        if [[ $face == lit ]]; then
            eventually hover_face || fail "a push by $dx,$dy and a step of $sx,$sy do not end on the close button"
        else
            input_handled
            not hover_face || fail "a push by $dx,$dy and a step of $sx,$sy end on the close button, a pixel off"
        fi
    done
    unlock secret
}
# Everything sent so far has been handled once a key typed after it shows.
input_handled() {
    type_text x
    eventually star_shows || fail "the locked panel took no key"
    key BackSpace
    eventually not star_shows || fail "BackSpace left the star"
}

case_close_refused() {
    start_kestavo
    lock secret
    key Escape
    wtype -M shift -k Escape -m shift
    kill -TERM "$kestavo_pid"
    env --default-signal=INT,QUIT kill -INT "$kestavo_pid"
    kill -HUP "$kestavo_pid"
    kill -QUIT "$kestavo_pid"
    # The close button: Image10 over the knob at the strip's right end.
    pointer abs $((px + 273)) $((py + 12))
    pointer down left
    pointer up left
    # Typed after all of them: once it shows, they have all been handled.
    type_text "x"
    eventually star_shows || fail "the panel took no key"
    alive || fail "a close request ended the locked panel"
    covered || fail "a close request changed the lock"
    key BackSpace
    unlock secret
}

case_wrong_password() {
    start_kestavo
    lock secret
    watch_blink
    type_text wrong
    key Return
    blink_seen || fail "no red message after a wrong password"
    eventually blink_over || fail "the blink did not end in the yellow locked-state text"
    covered || fail "a wrong password unlocked"
    local i
    for ((i = 0; i < 5; i++)); do key BackSpace; done
    unlock secret
}

# A drag on the title strip moves the panel step by step, each step taken
# once the panel stands where the one before took it (sway goes on reading
# a pressed pointer's motion against the place the panel had at the
# press), and as a whole when the steps come faster than it follows.
case_drag_and_escape() {
    start_kestavo
    grim -g "$px,$py 285x153" "$work/before.png"
    pointer abs $((px + 40)) $((py + 10))
    pointer down left
    # The cursor stays at (40, 10) of the panel: the comparison leaves it out.
    panel_there() {
        grim -g "$px,$py 285x153" "$work/after.png"
        [[ $(differing "$work/before.png" "$work/after.png" "rectangle 34,4 80,50") == 0 ]]
    }
    local step
    for step in 1 2 3; do
        pointer move 10 2
        px=$((px + 10))
        py=$((py + 2))
        eventually panel_there || fail "step $step of the drag did not move the panel by 10,2"
    done
    # The panel follows the pointer only while it is over the 25 pixel high
    # strip: pressed 10 pixels down, the quick steps go 6 down, so that it
    # stays on the strip however many steps the panel has yet to follow.
    for step in 1 2 3; do pointer move 10 2; done
    pointer up left
    px=$((px + 30))
    py=$((py + 6))
    moved() {
        grim -g "$px,$py 285x153" "$work/after.png"
        [[ $(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1) == 0 ]]
    }
    # The pointer drawn over the strip: look once it has moved off.
    pointer move 0 200
    eventually moved || fail "the drag did not move the panel by 60,12"
    key Escape
    eventually ended || fail "Esc did not end the program"
    [[ $(exit_status) == 0 ]] || fail "Esc ended with a non-zero status"
}

chord_over_icon() {
    pointer abs $((px + 225)) $((py + 95))
    pointer down left
    pointer down right
    pointer move 3 3
    eventually ended || fail "the exit chord did not end the program"
    pointer up right
    pointer up left
    [[ $(exit_status) == 0 ]] || fail "the exit chord ended with a non-zero status"
}

case_exit_chord() {
    start_window
    start_kestavo
    chord_over_icon
    start_kestavo
    lock secret
    chord_over_icon
    local before
    before=$(window_lines)
    pointer abs 20 20
    eventually window_input_since "$before" || fail "the window got no input after the exit chord"
    # The session is released: the compositor's shortcut runs again.
    shortcut
    eventually shortcut_ran || fail "the compositor's shortcut stayed withheld after the exit chord"
}

# sway 1.7 frees the desktop when the locked panel dies. A compositor with
# a session lock keeps it locked: nothing of the desktop shows, and neither
# the window nor the compositor's shortcut gets a key or a click. On labwc
# that holds for the pointer only once the outputs show the dead lock's
# black (see dead_lock_shows): keys are withheld from the first moment.
case_kill9() {
    start_window
    start_kestavo
    lock secret
    # Waited for at once, which keeps bash from reporting the job as killed.
    kill -9 "$kestavo_pid"
    wait "$kestavo_pid" 2>/dev/null || true
    if ! has_session_lock; then
        window_gets_input "after kill -9"
        shortcut
        eventually shortcut_ran || fail "the compositor's shortcut stayed withheld after kill -9"
        return
    fi
    local before
    before=$(window_lines)
    click 20 20
    type_text "x"
    shortcut
    eventually dead_lock_shows || fail "a lock left by a dead client shows $(pixel 10 10), not $dead_colour"
    if [[ $compositor == labwc* ]]; then
        ! window_keys_since "$before" || fail "the window got keys after kill -9"
        before=$(window_lines)
        click 20 20
    fi
    # Everything above has reached the compositor.
    pointer move 0 0
    ! grim_has "#$window_colour" || fail "the desktop shows after kill -9"
    ! window_input_since "$before" || fail "the window got input after kill -9: $(tail -n +$((before + 1)) "$work/window" | head -3)"
    not shortcut_ran || fail "the compositor's shortcut ran after kill -9"
    # The way back: a binding that works while locked, which starts a locker.
    wtype -M ctrl -M alt -k l -m alt -m ctrl
    eventually test -e "$marks/locked_binding" || fail "a binding for the locked session did not run after kill -9"
}

case_close_unlocked() {
    start_kestavo
    kill -TERM "$kestavo_pid"
    eventually ended || fail "SIGTERM did not close the unlocked panel"
    [[ $(exit_status) == 0 ]] || fail "SIGTERM ended with a non-zero status"
}

# The box lies above the locked panel, has the keyboard, and goes with
# Enter; the panel has the keyboard again after it.
case_about_box() {
    start_kestavo
    # Unlocked, with the pointer moving onto the box and over it.
    key F1
    eventually box_shows || fail "F1 showed no box"
    pointer abs $((screen_w / 2)) $((screen_h / 2 - 40))
    pointer move 3 3
    key Return
    eventually not box_shows || fail "Enter left the box up"
    lock secret
    key F1
    eventually box_shows || fail "F1 showed no box"
    key Return
    eventually not box_shows || fail "Enter left the box up"
    covered || fail "the box changed the lock"
    unlock secret
    key Escape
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
    key Return
    blink_seen || fail "no red message after a wrong password"
    key F1
    eventually box_shows || fail "F1 showed no box"
    key Return
    eventually not box_shows || fail "Enter left the box up"
    local found
    found=$(text_stack_libraries "$kestavo_pid")
    [[ -z $found ]] || fail "the panel maps the text stack: $(echo $found)"
    local i
    for ((i = 0; i < 5; i++)); do key BackSpace; done
    unlock secret
}

# A close asked for while the about box is up waits for the box.
case_close_during_box() {
    start_kestavo
    key F1
    eventually box_shows || fail "F1 showed no box"
    kill -TERM "$kestavo_pid"
    alive || fail "SIGTERM ended the program under the box"
    key Return
    eventually ended || fail "the close did not follow the box"
    [[ $(exit_status) == 0 ]] || fail "the close ended with a non-zero status"
}

case_lost_compositor() {
    start_kestavo
    lock secret
    kill -9 "$compositor_pid"
    wait "$compositor_pid" 2>/dev/null || true
    compositor_pid=""
    eventually ended || fail "losing the compositor did not end the program"
    [[ $(exit_status) != 0 ]] || fail "losing the compositor ended with status 0"
    grep -q "lost the connection to the Wayland compositor" "$work/kestavo.err" || fail "no message on stderr"
}

# kestavo runs kestavo-wayland in its place; without it, the panel itself.
case_backend_program() { check_backend_program kestavo-wayland Wayland x11_libraries X11; }
case_backend_in_kestavo() { check_backend_in_kestavo x11_libraries X11; }

declare -F "case_$case_name" >/dev/null || { echo "unknown case $case_name" >&2; exit 2; }
start_compositor
"case_$case_name"
echo "ok [$case_name]"
