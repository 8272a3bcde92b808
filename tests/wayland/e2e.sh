#!/usr/bin/env bash
# End-to-end checks of the real kestavo binary under a private headless
# compositor, driven only by real input (wtype's virtual keyboard, a
# virtual pointer of ours) and checked from outside (grim, a plain window
# of ours that reports the input it gets, the compositor's own shortcuts).
# Usage: e2e.sh KESTAVO PROBE COMPOSITOR CASE, where COMPOSITOR is sway17
# (the host's sway 1.7), sway110 or labwc08 (sway 1.10 and labwc 0.8 from
# the Debian 13 root that scripts/debian13_root.sh makes). A test whose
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

work=$(mktemp -d /tmp/kestavo-wl-e2e.XXXXXX)
chmod 755 "$work"
pids=()
compositor_pid=""
kestavo_pid=""
ptr_in=""

cleanup() {
    local pid
    if [[ -n $ptr_in ]]; then exec {ptr_in}>&-; fi
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [[ -n $compositor_pid ]]; then
        kill -TERM "$compositor_pid" 2>/dev/null || true
        wait "$compositor_pid" 2>/dev/null || true
    fi
    if [[ -z ${KEEP_E2E:-} ]]; then rm -rf "$work"; else echo "kept $work" >&2; fi
}
trap cleanup EXIT

fail() {
    echo "FAIL [$compositor.$case_name]: $*" >&2
    if [[ -n ${WAYLAND_DISPLAY:-} ]]; then grim "$work/failure.png" 2>/dev/null && echo "screen: $work/failure.png" >&2; fi
    # Without the protocol's log, where a case asks for one.
    if [[ -f $work/kestavo.err ]]; then grep -v '^\[ *[0-9]' "$work/kestavo.err" | sed 's/^/kestavo stderr: /' >&2 || true; fi
    KEEP_E2E=1
    exit 1
}

# CTest counts status 77 as a skipped test.
skip() {
    echo "SKIP [$compositor.$case_name]: $*" >&2
    exit 77
}
need() {
    local tool
    for tool; do command -v "$tool" >/dev/null || skip "missing $tool"; done
}

not() { ! "$@"; }

# Waits up to 20 s for a command to succeed: long enough for a machine
# that is very busy, and only a failing check waits that long.
eventually() {
    local deadline=$((${EPOCHREALTIME/./} + 20000000))
    while ((${EPOCHREALTIME/./} < deadline)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.01
    done
    return 1
}

# sway will not run as root. As root, the compositor runs as a uid that no
# account has, from the range Debian keeps out of every allocation: sway
# and labwc look up no user, so none is added to the system. It owns the
# runtime folder; root's clients connect to its socket all the same.
compositor_uid=65500
as_compositor=()
if [[ $(id -u) -eq 0 ]]; then
    need setpriv
    ! getent passwd "$compositor_uid" >/dev/null || fail "uid $compositor_uid belongs to an account"
    as_compositor=(setpriv --reuid="$compositor_uid" --regid="$compositor_uid" --clear-groups)
fi

# What each compositor needs, and what starts it: a command from the
# Debian 13 root runs under bubblewrap, the root read-only, with fresh
# /dev, /proc and /tmp, and this test's folder at its own path, so that
# the runtime folder and the shortcut's marks are the same inside.
# --unshare-pid and --die-with-parent end everything in it with bwrap; its
# own network keeps labwc's X11 sockets, which are abstract, apart from
# every other display's.
from_root=()
case $compositor in
    sway17)
        need sway swaymsg
        ;;
    sway110 | labwc08)
        need bwrap
        debian13_root=$(bash "$here/../../scripts/debian13_root.sh" --find 2>&1) || skip "$debian13_root"
        from_root=(bwrap --die-with-parent --unshare-pid --unshare-net --ro-bind "$debian13_root" / --dev /dev --proc /proc
            --perms 1777 --tmpfs /dev/shm --perms 1777 --tmpfs /tmp --bind "$work" "$work")
        # The host's swaymsg speaks to sway 1.10 as well.
        if [[ $compositor == sway110 ]]; then need swaymsg; fi
        ;;
    *)
        echo "unknown compositor $compositor" >&2
        exit 2
        ;;
esac
need wtype grim convert compare identify
if [[ $compositor == labwc* ]]; then
    # labwc's headless output has a fixed size.
    screen_w=1280
    screen_h=720
else
    screen_w=1280
    screen_h=1024
fi
# Where a thing of SIZE pixels lies centred on EXTENT: halves to even.
centred() {
    local twice=$(($2 - $1))
    echo $((twice / 2 + (twice % 2 != 0 && (twice / 2) % 2 != 0)))
}
# The panel, 285 x 153, centred on the output.
px=$(centred 285 "$screen_w")
py=$(centred 153 "$screen_h")

write_config() {
    case $compositor in
        sway*)
            cat >"$work/sway.config" <<CONFIG
output HEADLESS-1 resolution ${screen_w}x${screen_h} position 0 0
default_border none
focus_follows_mouse no
xwayland disable
# A shortcut of the compositor's own, which a lock withholds too.
bindsym Ctrl+Alt+t exec touch $marks/shortcut
# One that works while locked, as a user's way back to a locker.
bindsym --locked Ctrl+Alt+l exec touch $marks/locked_binding
CONFIG
            compositor_command=(sway -c "$work/sway.config")
            ;;
        labwc*)
            mkdir "$work/labwc"
            # The plain window fills the output with no frame, as under sway.
            # Ctrl+Alt+o adds an output, locked too: labwc has no command for it.
            cat >"$work/labwc/rc.xml" <<CONFIG
<?xml version="1.0"?>
<labwc_config>
  <core><decoration>client</decoration></core>
  <keyboard>
    <keybind key="C-A-t"><action name="Execute" command="touch $marks/shortcut"/></keybind>
    <keybind key="C-A-o" allowWhenLocked="yes"><action name="VirtualOutputAdd" output_name="HEADLESS-2"/></keybind>
    <keybind key="C-A-l" allowWhenLocked="yes"><action name="Execute" command="touch $marks/locked_binding"/></keybind>
  </keyboard>
  <windowRules>
    <windowRule identifier="kestavo-probe"><action name="Maximize"/></windowRule>
  </windowRules>
</labwc_config>
CONFIG
            compositor_command=(labwc -C "$work/labwc")
            ;;
    esac
    chmod -R a+rX "$work"
}

start_compositor() {
    runtime=$work/runtime
    mkdir -m 0700 "$runtime"
    # Where the compositor's shortcut leaves its mark.
    marks=$work/marks
    mkdir "$marks"
    if ((${#as_compositor[@]})); then chown "$compositor_uid:$compositor_uid" "$runtime" "$marks"; fi
    write_config
    "${from_root[@]}" "${as_compositor[@]}" env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${compositor_command[@]}" \
        >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    eventually compgen -G "$runtime/wayland-*.lock" || fail "the compositor did not start"
    local socket
    socket=$(compgen -G "$runtime/wayland-*.lock" | head -n1)
    export XDG_RUNTIME_DIR=$runtime
    export WAYLAND_DISPLAY=$(basename "${socket%.lock}")
    eventually test -S "$runtime/$WAYLAND_DISPLAY" || fail "no Wayland socket"
    if [[ $compositor == sway* ]]; then
        export SWAYSOCK
        eventually compgen -G "$runtime/sway-ipc.*.sock" || fail "no sway IPC socket"
        SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock" | head -n1)
    fi
    eventually output_shows || fail "no output"
    # A keyboard that stays plugged in: each wtype run adds one of its own,
    # and a seat whose only keyboard comes and goes loses its first keys.
    wtype -s 3600000 &
    pids+=($!)
    eventually seat_has 2 || fail "no keyboard on the seat"
    # The pointer, driven line by line: each command answers "ok".
    coproc POINTER { exec "$probe" pointer; }
    pids+=("$POINTER_PID")
    exec {ptr_in}>&"${POINTER[1]}"
    local reply
    read -r -t 20 reply <&"${POINTER[0]}" && [[ $reply == ready ]] || fail "no virtual pointer"
    eventually seat_has 1 || fail "no pointer on the seat"
}

output_shows() { grim -g "0,0 1x1" -t ppm - >/dev/null; }
# The seat's capabilities: 1 pointer, 2 keyboard.
seat_has() { (($("$probe" seat) & $1)); }

pointer() {
    local reply
    echo "$*" >&"$ptr_in"
    read -r -t 20 reply <&"${POINTER[0]}" && [[ $reply == ok ]] || fail "the virtual pointer did not take '$*'"
}

# The plain window, shown where the cases click it.
start_window() {
    "$probe" window >"$work/window" &
    pids+=($!)
    eventually grep -q mapped "$work/window" || fail "no plain window"
    eventually window_shows || fail "the plain window does not fill the output"
}
window_colour=2050A0
window_shows() { [[ $(pixel 20 20) == "$window_colour" && $(pixel 10 $((screen_h - 10))) == "$window_colour" ]]; }

# The panel, with the variables of kestavo_env, if any; start_kestavo
# waits until it shows.
kestavo_env=()
launch_kestavo() {
    env "${kestavo_env[@]}" "$kestavo_bin" "$@" >"$work/kestavo.out" 2>"$work/kestavo.err" &
    kestavo_pid=$!
    pids+=("$kestavo_pid")
}
start_kestavo() {
    launch_kestavo "$@"
    eventually title_shows || fail "the panel did not show"
    # sway 1.10 gives a new layer surface that takes the keyboard on demand
    # the keyboard and takes it back at once when a window had it: there
    # the user clicks the panel (its bare body, which does nothing else).
    if [[ $compositor == sway110 && -s $work/window ]]; then
        click $((px + 30)) $((py + 100))
        # Off the panel again, and away from the corners and places that the
        # cases look at, so that the compositor's cursor is in no picture.
        pointer abs $((screen_w - 40)) 40
    fi
}

alive() { kill -0 "$kestavo_pid" 2>/dev/null && [[ $(ps -o stat= -p "$kestavo_pid") != Z* ]]; }
ended() { ! alive; }
exit_status() {
    local status=0
    wait "$kestavo_pid" || status=$?
    echo "$status"
}

# Pixels of a colour in a rectangle of the output.
count_colour() {
    grim -g "$1,$2 ${3}x$4" -t ppm - | convert ppm:- txt:- | grep -ci "$5" || true
}
pixel() { grim -g "$1,$2 1x1" -t ppm - | convert ppm:- -format '%[hex:p{0,0}]' info:-; }
pixel_is() { [[ $(pixel "$1" "$2") == "$3" ]]; }
# Whether any pixel of grim's picture has the colour: grim_has COLOUR GRIM_ARGUMENTS...
grim_has() {
    local colour=$1
    shift
    [[ $(grim "$@" -t ppm - | convert ppm:- -fill black +opaque "$colour" -fill white -opaque "$colour" \
        -format '%[fx:maxima.r]' info:-) != 0 ]]
}

grey="#7C7D7E"
# Label2's box on the title strip: from 1165 twips to the close knob.
status_count() { count_colour $((px + 77)) $((py + 5)) 170 16 "$1"; }
title_shows() { (($(status_count '#FFFF00') > 20)); }
red_message() { (($(status_count '#FF0000') > 20)); }
blink_over() { (($(status_count '#FF0000') == 0 && $(status_count '#FFFF00') > 20)); }
# The lock covers the output: its corners show the form's grey.
covered() {
    local corner
    for corner in "0 0" "$((screen_w - 1)) 0" "0 $((screen_h - 1))" "$((screen_w - 1)) $((screen_h - 1))"; do
        [[ $(pixel $corner) == "${grey#\#}" ]] || return 1
    done
}
uncovered() { [[ $(pixel 0 $((screen_h - 1))) != "${grey#\#}" ]]; }
# The close button's hover face: its x turns yellow.
hover_face() { (($(count_colour $((px + 266)) $((py + 3)) 16 20 '#FFFF00') > 3)); }

type_text() { wtype -d 20 "$1"; }
key() { wtype -k "$1"; }
click() {
    pointer abs "$1" "$2"
    pointer down left
    pointer up left
}
# The compositor's own shortcut, Ctrl+Alt+t, which leaves a mark once it ran.
shortcut() { wtype -M ctrl -M alt -k t -m alt -m ctrl; }
shortcut_ran() { test -e "$marks/shortcut"; }
# A star in the password box: the panel has the keyboard. The caret alone
# has 20 blue pixels, a star 15 more.
star_shows() { (($(count_colour $((px + 76)) $((py + 44)) 40 25 '#0000FF') > 25)); }

# Today's compositors offer a session lock (ext-session-lock-v1), which
# they enforce themselves; sway 1.7 has none.
has_session_lock() { [[ $compositor != sway17 ]]; }

# The output's mode, transform or scale, changed as its user would: sway by
# its own command, labwc through wlr-randr from the root.
output_set() { # output_set resolution WxH | transform DEGREES | scale FACTOR
    case $compositor in
        sway*) swaymsg -q output HEADLESS-1 "$@" ;;
        labwc*)
            local option=--$1
            if [[ $1 == resolution ]]; then option=--custom-mode; fi
            "${from_root[@]}" env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
                wlr-randr --output HEADLESS-1 "$option" "$2"
            ;;
    esac || fail "the output did not take '$*'"
}
# A second output, HEADLESS-2, beside the first: sway makes one on command,
# labwc by a shortcut of its own that works while locked too.
add_output() {
    case $compositor in
        sway*) swaymsg -q create_output ;;
        labwc*) wtype -M ctrl -M alt -k o -m alt -m ctrl ;;
    esac
    eventually grim -o HEADLESS-2 -t ppm - || fail "no second output"
}
# An output turned off, as its user would.
output_off() { # output_off NAME
    case $compositor in
        sway*) swaymsg -q output "$1" disable ;;
        labwc*)
            "${from_root[@]}" env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
                wlr-randr --output "$1" --off
            ;;
    esac || fail "$1 did not turn off"
}
# Every pixel of an output shows the lock's grey, or none does.
output_all_grey() { [[ $(grim -o "$1" -t ppm - | convert ppm:- -format '%k %[hex:p{0,0}]' info:-) == "1 ${grey#\#}" ]]; }
output_free() { ! grim_has "$grey" -o "$1"; }

# ImageMagick rectangles over the panel's texts (the status line, the
# password's label and box, the button's caption), for a panel at X,Y drawn
# at SCALE: outside them, a picture must equal --screenshot's exactly.
text_boxes() { # text_boxes X Y SCALE
    awk -v x="$1" -v y="$2" -v s="$3" 'BEGIN {
        n = split("76 3 172 20  22 44 54 26  76 44 169 25  80 85 123 31", b, " ")
        for (i = 1; i <= n; i += 4)
            printf "rectangle %d,%d %d,%d ", x + int(b[i] * s), y + int(b[i + 1] * s),
                x + int((b[i] + b[i + 2]) * s + 0.999), y + int((b[i + 1] + b[i + 3]) * s + 0.999)
    }'
}
# How many pixels two pictures differ in, each with the given rectangles
# black, or why they cannot be compared.
differing() { # differing A B DRAW
    convert "$1" -fill black -draw "$3" "$work/a.png"
    convert "$2" -fill black -draw "$3" "$work/b.png"
    if [[ $(identify -format %wx%h "$work/a.png") != $(identify -format %wx%h "$work/b.png") ]]; then
        echo "a picture of another size"
        return
    fi
    # shellcheck disable=SC2086 # FUZZ holds compare's options, if any
    compare -metric AE ${FUZZ:-} "$work/a.png" "$work/b.png" null: 2>&1 || true
}

# "Kestavo - 加锁状态" has three times the yellow of "Kestavo".
locked_text() { (($(status_count '#FFFF00') > 160)); }

# Covered, with the panel where it stood, showing the locked-state text.
lock() {
    type_text "$1"
    key Return
    eventually covered || fail "Enter did not lock"
    eventually locked_text || fail "the locked panel is not where it stood"
}

unlock() {
    type_text "$1"
    key Return
    eventually uncovered || fail "the right password did not unlock"
}

# The window reports input once it has some; lines so far, to compare.
window_lines() { wc -l <"$work/window"; }
window_input_since() { tail -n +$(($1 + 1)) "$work/window" | grep -Eq '^(key [0-9]|pointer (motion|button|enter))'; }

# A click gives the window the keyboard; it reports both.
window_gets_input() {
    local before
    before=$(window_lines)
    pointer abs 20 20
    pointer down left
    pointer up left
    eventually window_input_since "$before" || fail "the window got no pointer input $1"
    before=$(window_lines)
    type_text "x"
    eventually window_input_since "$before" || fail "the window got no keys $1"
}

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
    type_text wrong
    key Return
    eventually red_message || fail "no red message after a wrong password"
    eventually blink_over || fail "the blink did not end in the yellow locked-state text"
    covered || fail "a wrong password unlocked"
    local i
    for ((i = 0; i < 5; i++)); do key BackSpace; done
    unlock secret
}

case_drag_and_escape() {
    start_kestavo
    grim -g "$px,$py 285x153" "$work/before.png"
    pointer abs $((px + 40)) $((py + 10))
    pointer down left
    # The panel follows the pointer only while it is over the 25 pixel high
    # strip: pressed 10 pixels down, the whole drag goes 12 down, so that it
    # stays on the strip however many steps the panel has yet to follow.
    local step
    for step in 1 2 3 4 5 6; do pointer move 10 2; done
    pointer up left
    px=$((px + 60))
    py=$((py + 12))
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
# the window nor the compositor's shortcut gets a key.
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
    # Everything above has reached the compositor.
    pointer move 0 0
    ! grim_has "#$window_colour" || fail "the desktop shows after kill -9"
    ! window_input_since "$before" || fail "the window got input after kill -9: $(tail -n +$((before + 1)) "$work/window" | head -3)"
    not shortcut_ran || fail "the compositor's shortcut ran after kill -9"
    # What the outputs show for a lock whose client died: sway red, labwc black.
    local dead=000000
    if [[ $compositor == sway* ]]; then dead=FF0000; fi
    pixel_is 10 10 "$dead" || fail "a lock left by a dead client shows $(pixel 10 10), not $dead"
    # The way back: a binding that works while locked, which starts a locker.
    wtype -M ctrl -M alt -k l -m alt -m ctrl
    eventually test -e "$marks/locked_binding" || fail "a binding for the locked session did not run after kill -9"
}

# A flood of motion from another virtual pointer while locked: the panel
# reads it as fast as it comes, stays locked, and the password unlocks. A
# compositor drops a client that falls behind.
case_pointer_flood() {
    start_window
    start_kestavo
    lock secret
    local i
    for ((i = 0; i < 10000; i++)); do
        echo "move 1 1"
        echo "move -1 -1"
    done | "$probe" pointer >/dev/null
    # Typed after the whole flood reached the compositor.
    type_text x
    eventually star_shows || fail "the locked panel took no key after the flood"
    alive || fail "the flood ended the panel"
    covered || fail "the flood changed the lock"
    key BackSpace
    unlock secret
}

case_close_unlocked() {
    start_kestavo
    kill -TERM "$kestavo_pid"
    eventually ended || fail "SIGTERM did not close the unlocked panel"
    [[ $(exit_status) == 0 ]] || fail "SIGTERM ended with a non-zero status"
}

# The about box's navy title strip, around the output's centre.
box_shows() { (($(count_colour $((screen_w / 2 - 150)) $((screen_h / 2 - 90)) 300 180 '#000080') > 200)); }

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

# Every output is covered while locked, and free again after the unlock.
case_two_outputs() {
    start_kestavo
    add_output
    lock secret
    eventually output_all_grey HEADLESS-2 || fail "the second output is not covered"
    unlock secret
    eventually output_free HEADLESS-2 || fail "the second output stayed covered after the unlock"
}

case_output_added() {
    start_kestavo
    lock secret
    add_output
    eventually output_all_grey HEADLESS-2 || fail "an output added while locked is not covered"
    covered || fail "the first output is no longer covered"
    unlock secret
    eventually output_free HEADLESS-2 || fail "the added output stayed covered after the unlock"
}

# The first output turned off while locked, with the held pointer on the
# panel: the panel goes on the output left, still locked, and the password
# unlocks.
case_first_output_off() {
    has_session_lock || skip "does not apply: sway 1.7 cannot turn a headless output off"
    start_kestavo
    add_output
    lock secret
    eventually output_all_grey HEADLESS-2 || fail "the second output is not covered"
    pointer move 3 3
    output_off HEADLESS-1
    # The locked-state text in yellow.
    eventually grim_has "#FFFF00" -o HEADLESS-2 || fail "the locked panel did not come to the output left"
    alive || fail "the panel ended when the first output went"
    type_text secret
    key Return
    # The unlocked panel stays there, in its grey; the corner shows the desktop.
    corner_free() { [[ $(grim -o HEADLESS-2 -t ppm - | convert ppm:- -format '%[hex:p{0,0}]' info:-) != "${grey#\#}" ]]; }
    eventually corner_free || fail "the right password did not unlock on the output left"
    alive || fail "the panel ended"
}

# Another locker holds the session first: the compositor refuses the
# panel's lock, and the panel must not look locked. It stays unlocked with
# an empty password box and says why in a message box; then it locks.
case_refused() {
    has_session_lock || skip "does not apply: sway 1.7 has no session lock that another locker could hold"
    # The protocol's log shows when the refusal has reached the panel.
    kestavo_env=(WAYLAND_DEBUG=client)
    start_kestavo
    type_text secret
    # Enter waits in the stopped panel's socket while swaylock locks: the
    # panel's request comes second, however busy the machine is.
    kill -STOP "$kestavo_pid"
    eventually stopped || fail "the panel did not stop"
    key Return
    "${from_root[@]}" --info-fd 3 env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime" \
        WAYLAND_DISPLAY="$WAYLAND_DISPLAY" swaylock -c ff8000 3>"$work/swaylock.info" >"$work/swaylock.log" 2>&1 &
    pids+=($!)
    eventually pixel_is 0 0 FF8000 || fail "swaylock did not lock"
    kill -CONT "$kestavo_pid"
    eventually grep -q 'ext_session_lock_v1@[0-9]*\.finished' "$work/kestavo.err" ||
        fail "the compositor refused no session lock of the panel's"
    # swaylock unlocks on SIGUSR1. bwrap's first child is the sandbox's
    # init; swaylock is its child.
    local init swaylock_pid
    init=$(sed -n 's/.*"child-pid": *\([0-9]*\).*/\1/p' "$work/swaylock.info")
    read -r swaylock_pid < <(ps -o pid= --ppid "$init")
    kill -USR1 "$swaylock_pid"
    eventually not pixel_is 0 0 FF8000 || fail "swaylock did not unlock"
    eventually box_shows || fail "no message box says why the panel cannot lock"
    not covered || fail "the panel looks locked"
    not locked_text || fail "the panel shows the locked state"
    not star_shows || fail "the password box is not empty"
    # The panel showed anew under swaylock's lock, where no surface but the
    # lock's gets the keyboard: a click on the box gives it.
    click $((screen_w / 2)) $((screen_h / 2))
    key Return
    eventually not box_shows || fail "Enter left the box up"
    lock secret
    unlock secret
}
stopped() { [[ $(ps -o stat= -p "$kestavo_pid") == T* ]]; }

# Unlocked, the panel takes the keyboard as a window does: at its start and
# when clicked, never because the pointer passes over it; a click on the
# other window takes it back.
case_keyboard_by_click() {
    start_window
    start_kestavo
    # On sway 1.10 start_kestavo gave it the keyboard by a click.
    type_text "x"
    eventually star_shows || fail "the panel did not have the keyboard at its start"
    key BackSpace
    eventually not star_shows || fail "BackSpace left the star"
    click 20 20
    window_takes_keys "after a click on it"
    # Over the panel, the pointer takes nothing.
    pointer abs $((px + 140)) $((py + 60))
    pointer move 3 3
    window_takes_keys "with the pointer over the panel"
    not star_shows || fail "the panel took keys it was not given"
    click $((px + 140)) $((py + 60))
    local before
    before=$(window_lines)
    type_text "x"
    eventually star_shows || fail "a click on the panel did not give it the keyboard"
    ! window_keys_since "$before" || fail "the window still got keys after a click on the panel"
    key BackSpace
    click 20 20
    window_takes_keys "after a click on it again"
}
window_keys_since() { tail -n +$(($1 + 1)) "$work/window" | grep -q '^key [0-9]* pressed'; }
# The window holds the keyboard: the last focus it heard of came to it.
window_has_keyboard() { grep -E '^keyboard (enter|leave)' "$work/window" | tail -n1 | grep -q enter; }
window_takes_keys() {
    local before
    # sway 1.7 hands the panel the keyboard back after a click on the
    # window, which the panel then lets go: the keys wait for the last word.
    eventually window_has_keyboard || fail "the window did not get the keyboard $1"
    before=$(window_lines)
    type_text "y"
    eventually window_keys_since "$before" || fail "the window got no keys $1"
}

# A change of the output while locked: the panel stays wholly on it, moved
# by the least amount that brings it inside, the pointer is held inside the
# panel, and the password unlocks.
locked_output_change() { # locked_output_change WIDTH HEIGHT OUTPUT_SETTING...
    local new_w=$1 new_h=$2
    shift 2
    start_kestavo
    "$kestavo_bin" --screenshot "$work/expected.png" --locked --screen "${screen_w}x${screen_h}"
    convert "$work/expected.png" -crop "285x153+$px+$py" +repage "$work/expected-panel.png"
    lock secret
    output_set "$@"
    screen_w=$new_w
    screen_h=$new_h
    if ((px > screen_w - 285)); then px=$((screen_w - 285)); fi
    if ((py > screen_h - 153)); then py=$((screen_h - 153)); fi
    eventually covered || fail "the lock does not cover the changed output"
    # The pointer in the panel's bottom right corner, where its cursor
    # covers a few pixels of the picture.
    pointer move 3000 3000
    local masks
    masks="$(text_boxes 0 0 1) rectangle 280,148 284,152"
    panel_in_place() {
        grim -g "$px,$py 285x153" "$work/panel.png"
        [[ $(differing "$work/expected-panel.png" "$work/panel.png" "$masks") == 0 ]]
    }
    eventually panel_in_place || fail "the locked panel is not wholly at $px,$py on the ${screen_w}x${screen_h} output"
    # Pushed to the panel's top right corner, the pointer is on the close button.
    pointer move 3000 -3000
    pointer move -15 19
    eventually hover_face || fail "the pointer is not held inside the moved panel"
    unlock secret
}
case_output_640x480() { locked_output_change 640 480 resolution 640x480; }
case_output_transform90() { locked_output_change "$screen_h" "$screen_w" transform 90; }

# The panel started on a scaled output: drawn at the output's scale, equal
# to --screenshot --scale outside the texts, and centred.
scaled_output() { # scaled_output FACTOR
    local scale=$1
    output_set scale "$scale"
    # The checks that look for the panel and the window see logical pixels.
    screen_w=$(awk -v w="$screen_w" -v s="$scale" 'BEGIN { print int(w / s) }')
    screen_h=$(awk -v h="$screen_h" -v s="$scale" 'BEGIN { print int(h / s) }')
    px=$(centred 285 "$screen_w")
    py=$(centred 153 "$screen_h")
    start_window
    # Its texts' colours are pure only if it is drawn at the output's scale.
    launch_kestavo
    "$kestavo_bin" --screenshot "$work/expected.png" --scale "$scale" || fail "--screenshot --scale $scale failed"
    # The pointer out of the way, in the output's far corner.
    pointer abs $((screen_w - 1)) $((screen_h - 1))
    eventually scaled_panel_centred || fail "the panel is not centred at scale $scale: $(cat "$work/box")"
    # sway 1.7 offers no fractional scale: it scales a picture drawn at 2.
    if [[ $scale == *.* ]] && ! has_session_lock; then return; fi
    # The picture settles: a compositor may tell the panel its scale only
    # after the first frame, which the panel then paints again.
    eventually scaled_panel_matches "$scale" ||
        fail "at scale $scale the panel differs from --screenshot --scale in $(cat "$work/diff") pixels"
}
# At a fractional scale a 285 pixel surface stands between device pixels,
# and the compositor filters the picture onto its place: each pixel is
# within 30 % of --screenshot's (one pixel off, thousands are not), else
# exactly equal. The box found may hold the row or column the filter
# spread: the picture is at one of its corners.
scaled_panel_matches() { # scaled_panel_matches FACTOR
    local scale=$1 diff size at least=""
    scaled_panel_centred || { echo "some" >"$work/diff"; return 1; }
    if [[ $scale != *.* ]]; then
        diff=$(differing "$work/expected.png" "$work/panel.png" "$(text_boxes 0 0 "$scale")")
        echo "$diff" >"$work/diff"
        [[ $diff == 0 ]]
        return
    fi
    size=$(identify -format %wx%h "$work/expected.png")
    for at in +0+0 +1+0 +0+1 +1+1; do
        convert "$work/panel.png" -crop "$size$at" +repage "$work/at.png"
        diff=$(FUZZ="-fuzz 30%" differing "$work/expected.png" "$work/at.png" "$(text_boxes 0 0 "$scale")")
        [[ $diff =~ ^[0-9]+$ ]] || continue
        if [[ -z $least ]] || ((diff < least)); then least=$diff; fi
    done
    echo "${least:-all}" >"$work/diff"
    [[ $least == 0 ]]
}
# The panel's box on the output, in the output's pixels: whatever is not
# the window, a few pixels away from the edges where the pointer is.
scaled_panel_centred() {
    grim -o HEADLESS-1 "$work/scaled.png"
    local out_w out_h w h x y ew eh
    read -r out_w out_h < <(convert "$work/scaled.png" -format '%w %h' info:-)
    convert "$work/scaled.png" -shave 8x8 -fill white +opaque "#$window_colour" -fill black -opaque "#$window_colour" \
        -format '%@' info:- >"$work/box"
    IFS='x+' read -r w h x y <"$work/box"
    x=$((x + 8))
    y=$((y + 8))
    convert "$work/scaled.png" -crop "${w}x$h+$x+$y" +repage "$work/panel.png"
    read -r ew eh < <(convert "$work/expected.png" -format '%w %h' info:-)
    # Of the expected size (to a pixel where sway 1.7 scales a picture drawn
    # at 2), and centred to within a pixel and a half of the output's middle.
    local slack=0 dx=$((2 * x + w - out_w)) dy=$((2 * y + h - out_h))
    # A fractional scale puts the panel's edges between device pixels,
    # which the compositor's filter spreads a row or column further.
    if [[ $scale == *.* ]]; then slack=1; fi
    ((w - ew <= slack && ew - w <= slack && h - eh <= slack && eh - h <= slack)) &&
        ((dx <= 3 && dx >= -3 && dy <= 3 && dy >= -3))
}
case_scale2() { scaled_output 2; }
case_scale1_5() { scaled_output 1.5; }

# The locked picture is --screenshot --locked's outside the texts, with the
# pointer anywhere: no stray column, and the panel's cursor the only one.
case_locked_picture() {
    # The pointer elsewhere as the lock begins.
    pointer abs 20 20
    start_kestavo
    "$kestavo_bin" --screenshot "$work/expected.png" --locked --screen "${screen_w}x${screen_h}"
    lock secret
    # Before any motion: nothing but grey outside the panel and a cursor's
    # size to its right and below, but for the compositor's own cursor where
    # the pointer is: a client can hide it only once the compositor tells it
    # of the pointer, which no compositor here does before it moves.
    # The panel's cursor may show at once, held at the panel's corner, its
    # arrow's tip a few pixels in from its image's.
    local panel="rectangle $((px - 8)),$((py - 8)) $((px + 285 + 32)),$((py + 153 + 32)) rectangle 0,0 52,52" diff
    grey_outside() {
        grim -c "$work/shown.png"
        diff=$(differing "$work/expected.png" "$work/shown.png" "$panel")
        [[ $diff == 0 ]]
    }
    eventually grey_outside || fail "outside the panel, the locked picture differs in $diff pixels before any motion"
    # The pointer in the panel's bottom right corner: the whole picture
    # equals the expected one but for the texts and the cursor there.
    pointer move 3000 3000
    local masks
    masks="$(text_boxes "$px" "$py" 1) rectangle $((px + 280)),$((py + 148)) $((px + 285 + 32)),$((py + 153 + 32))"
    same_picture() {
        grim -c "$work/shown.png"
        diff=$(differing "$work/expected.png" "$work/shown.png" "$masks")
        [[ $diff == 0 ]]
    }
    eventually same_picture || fail "the locked picture differs from --screenshot --locked in $diff pixels"
    unlock secret
}

# sway 1.7: an overlay of another client's, mapped before the panel, stays
# above the lock and may hold the keyboard; the panel cannot prevent it but
# says so. Under a session lock the overlay is hidden and gets no key.
case_older_overlay() {
    start_window
    "$probe" overlay >"$work/overlay" &
    pids+=($!)
    eventually grep -q 'keyboard enter' "$work/overlay" || fail "the overlay got no keyboard"
    start_kestavo
    # The keyboard may stay with the overlay: the button is clicked.
    click $((px + 141)) $((py + 100))
    eventually covered || fail "a click on 加锁 did not lock"
    if has_session_lock; then
        local before
        before=$(wc -l <"$work/overlay")
        # The click on 加锁 gave the button the focus: the box takes it back.
        click $((px + 100)) $((py + 56))
        type_text "x"
        eventually star_shows || fail "the locked panel got no key"
        ! tail -n +$((before + 1)) "$work/overlay" | grep -q '^key' || fail "the older overlay got keys while locked"
        [[ $(pixel $((screen_w / 2)) 10) == "${grey#\#}" ]] || fail "the older overlay shows above the lock"
        key BackSpace
        eventually not star_shows || fail "BackSpace left the star"
    else
        eventually grep -qi 'another client.*keyboard' "$work/kestavo.err" ||
            fail "the panel did not say that another client holds the keyboard"
    fi
    # The password was empty.
    click $((px + 141)) $((py + 100))
    eventually uncovered || fail "a click on 解锁 did not unlock"
}

# A second Kestavo on the same display says so, on stderr and in a box of
# its own, and ends with status 1 once the box goes; the first goes on.
case_second_instance() {
    start_kestavo
    local first=$kestavo_pid
    "$kestavo_bin" >"$work/second.out" 2>"$work/second.err" &
    local second=$!
    pids+=("$second")
    eventually grep -q "Kestavo is already running" "$work/second.err" || fail "the second one did not say so"
    # The box stands high on the output, above where the panel is centred.
    high_box_shows() { (($(count_colour $((screen_w / 2 - 150)) $((screen_h / 8)) 300 20 '#000080') > 200)); }
    eventually high_box_shows || fail "the second one showed no message box"
    # A click on its title strip gives it the keyboard.
    click $((screen_w / 2)) $((screen_h / 8 + 8))
    key Return
    local status=0
    wait "$second" || status=$?
    [[ $status == 1 ]] || fail "the second one ended with status $status"
    kestavo_pid=$first
    alive || fail "the first one ended"
    title_shows || fail "the first panel changed"
    # The box had the keyboard; a click gives it to the first panel again.
    click $((px + 30)) $((py + 100))
    lock secret
    unlock secret
}

# A Kestavo that dies locked leaves the session locked for nobody; the next
# one takes the lock over, shows its panel unlocked on the lock with a box
# that says why, and a lock and unlock with a password of the user's
# choosing give the desktop back.
case_take_over() {
    has_session_lock || skip "does not apply: sway 1.7 has no session lock that outlives the panel"
    start_window
    start_kestavo
    lock secret
    kill -9 "$kestavo_pid"
    wait "$kestavo_pid" 2>/dev/null || true
    not grim_has "#$window_colour" || fail "the desktop shows after kill -9"
    launch_kestavo
    eventually grep -q "taking the lock over" "$work/kestavo.err" || fail "the new one did not take the lock over"
    eventually box_shows || fail "no message box says why"
    covered || fail "the lock taken over does not cover the output"
    key Return
    eventually not box_shows || fail "Enter left the box up"
    eventually title_shows || fail "the panel is not shown unlocked on the lock"
    lock again
    unlock again
    eventually window_shows || fail "the desktop did not come back"
    # sway 1.10 gives the keyboard back to the window: the panel is clicked.
    click $((px + 30)) $((py + 100))
    key Escape
    eventually ended || fail "Esc did not end the panel once the desktop was back"
}

declare -F "case_$case_name" >/dev/null || { echo "unknown case $case_name" >&2; exit 2; }
start_compositor
"case_$case_name"
echo "ok [$case_name]"
