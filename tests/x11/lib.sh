# Shared by the end-to-end scripts: a private Xvfb (and openbox with
# "wm"), the real kestavo on it, and checks made from outside. The script
# that sources it sets kestavo_bin, probe, case_name and with_wm first
# (with_wm: "wm", "no-composite" or empty).
# Every process started here is ended on exit, whatever happens.

rival=$(dirname "$probe")/x11_rival
work=$(mktemp -d /tmp/kestavo-e2e.XXXXXX)
pids=()
xvfb_pid=""
kestavo_pid=""
# ImageMagick's OpenMP threads can spin forever when many of its programs
# run at once, as they do under ctest -j: one thread each.
export MAGICK_THREAD_LIMIT=1

# Every program started here that runs on in the background ends with the
# script, however it ends: cleanup ends them on exit, a failure, SIGINT,
# SIGTERM and SIGHUP, and the kernel kills each one (its parent-death
# signal) when the script itself is killed.
tied=(setpriv --pdeathsig KILL)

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
    if [[ -n ${win:-} ]] && alive; then echo "the panel's state: $(lock_state)" >&2; fi
    if [[ -n ${DISPLAY:-} ]]; then import -window root "$work/failure.png" 2>/dev/null && echo "screen: $work/failure.png" >&2; fi
    [[ -f $work/kestavo.err ]] && sed 's/^/kestavo stderr: /' "$work/kestavo.err" >&2
    KEEP_E2E=1
    exit 1
}

# A missing tool skips the test: CTest counts status 77 as skipped.
need() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null && continue
        echo "SKIP [$case_name${with_wm:+ with $with_wm}]: missing $tool" >&2
        exit 77
    done
}
need Xvfb xdotool import convert xprop xwininfo
if [[ $with_wm == wm ]]; then need openbox; fi

openbox_ready() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'window id'; }

# With "no-composite" the server has no Composite extension, so what the
# lock's own windows show is seen without the shield over them.
start_display() {
    local extra=()
    [[ $with_wm == no-composite ]] && extra=(-extension Composite)
    "${tied[@]}" Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset "${extra[@]}" 5>"$work/display" 2>"$work/xvfb.err" &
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
        "${tied[@]}" openbox --sm-disable >"$work/openbox.log" 2>&1 &
        pids+=($!)
        # The client list comes once openbox manages windows.
        eventually openbox_ready || fail "openbox did not start"
    fi
}

# Started as from a terminal, with every signal at its default action (a
# background job of a script starts with SIGINT and SIGQUIT ignored). Keys
# are typed only once the panel holds the focus.
# Another program's ordinary window, with the focus. A window manager may
# hand the focus to a window it starts to manage: once it manages this one,
# the focus is given to it, so that the panel started next takes it over.
start_normal_window() { # start_normal_window X Y W H
    "${tied[@]}" "$probe" window "$@" >"$work/normal" &
    pids+=($!)
    eventually test -s "$work/normal" || fail "no normal window"
    if [[ $with_wm == wm ]]; then
        eventually normal_window_managed || fail "the window manager did not manage the normal window"
        xdotool windowfocus "$(head -n1 "$work/normal")"
        eventually normal_window_focused || fail "the normal window took no focus"
    fi
}
# openbox, just started, may drop a map request: then the window asks again.
normal_window_managed() {
    local id
    id=$(head -n1 "$work/normal")
    xprop -root _NET_CLIENT_LIST | grep -q "$id" && return 0
    xdotool windowmap "$id"
    return 1
}
normal_window_focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$(($(head -n1 "$work/normal")))" ]]; }

# The about box is a second window titled like the panel (in the shield
# while that covers the screen).
about_box_shown() { (($("$probe" named Kestavo) >= 2)); }
about_box_gone() { (($("$probe" named Kestavo) == 1)); }

# A nested Xephyr on the Xvfb, whose screen RandR can resize (Xvfb's
# cannot); DISPLAY names it from then on.
start_resizable_display() {
    need Xephyr xrandr
    "${tied[@]}" Xephyr -displayfd 5 -screen "${screen_w}x${screen_h}" -resizeable -nolisten tcp -noreset \
        5>"$work/nested" 2>"$work/xephyr.err" &
    pids+=($!)
    eventually test -s "$work/nested" || fail "Xephyr did not start"
    export DISPLAY=":$(head -n1 "$work/nested")"
}

# A prefix that starts the panel as another user, if any.
kestavo_as=()
start_kestavo() {
    # The change of user comes first: it would clear the parent-death signal.
    "${kestavo_as[@]}" "${tied[@]}" env --default-signal=INT,QUIT "$kestavo_bin" >"$work/kestavo.out" \
        2>"$work/kestavo.err" &
    kestavo_pid=$!
    pids+=("$kestavo_pid")
    win=$("$probe" find 5000) || fail "no kestavo window"
    read -r px py pw ph _ < <("$probe" geometry "$win")
    eventually focused || fail "the panel never took the focus"
}

# The program has read every signal sent to it.
signals_read() { [[ $(awk '/^ShdPnd:/ {print $2}' "/proc/$kestavo_pid/status") =~ ^0+$ ]]; }

focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$((win))" ]]; }
# A click on the password box gives the panel the focus, as a user would
# take it back; a window manager that moves the focus late meets the next.
click_for_focus() {
    xdotool mousemove $((px + 150)) $((py + 55)) click 1
    focused
}
geometry() { "$probe" geometry "$win" | cut -d' ' -f1-4; }
alive() { kill -0 "$kestavo_pid" 2>/dev/null && [[ $(ps -o stat= -p "$kestavo_pid") != Z* ]]; }

# Waits up to 20 s for a command to succeed: long enough for a machine
# that is very busy, and only a failing check waits that long.
eventually() {
    local deadline=$((SECONDS + 20))
    while ((SECONDS < deadline)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.01
    done
    "$@" >/dev/null 2>&1
}
geometry_is() { [[ $(geometry) == "$1" ]]; }
# What the lock covers: the primary monitor, here the whole screen.
locked_rect="0 0 1024 768"
locked_geometry() { geometry_is "$locked_rect"; }
panel_geometry() { geometry_is "$px $py $pw $ph"; }
grab_is() { [[ $("$probe" grab "$1") == "$2" ]]; }
ended() { ! alive; }

# The program's exit status, in `status`. Waited for here, not in a
# subshell: only the shell that started the program can be sure to get it.
wait_for_exit() {
    status=0
    wait "$kestavo_pid" || status=$?
}
# ended_with STATUS WHAT: the program ended with that status.
ended_with() {
    wait_for_exit
    [[ $status == "$1" ]] || fail "$2 ended with status $status"
}
ended_with_error() {
    wait_for_exit
    ((status != 0)) || fail "$1 ended with status 0"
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

# The pointer, sent to a corner, stays in the panel.
confined() {
    local at
    read -r -a at < <(pointer_at 0 0)
    ((at[0] >= px && at[0] < px + pw && at[1] >= py && at[1] < py + ph))
}
# The window as the program made it: override-redirect, no shape.
window_kept() {
    [[ $("$probe" geometry "$win" | cut -d' ' -f5) == 1 && $("$probe" shaped "$win") == unshaped ]]
}
# What a failing check saw, effect by effect.
lock_state() {
    echo "window $("$probe" geometry "$win") $("$probe" shaped "$win"), $("$probe" stack "$win")," \
        "keyboard $("$probe" grab keyboard), pointer $("$probe" grab pointer), pointer sent to 0,0 is at" \
        "$(pointer_at 0 0)"
}
# Every effect of the lock in force: the window over the whole screen and on
# top, both grabs held against another client, the pointer in the panel.
lock_holds() {
    alive && locked_geometry && window_kept && [[ $("$probe" stack "$win") == top ]] &&
        grab_is keyboard AlreadyGrabbed && grab_is pointer AlreadyGrabbed && confined
}

# RandR monitors side by side, split at each x given, the rightmost one
# primary, until stop_monitors; primary_x is where the primary begins.
primary_x=0
start_monitors() {
    "${tied[@]}" "$probe" monitors "$@" >"$work/monitors" &
    monitors_pid=$!
    pids+=("$monitors_pid")
    eventually grep -q ready "$work/monitors" || fail "no monitors"
    primary_x=${!#}
}
stop_monitors() {
    kill "$monitors_pid"
    wait "$monitors_pid" || true
    primary_x=0
}

# The locked panel as --screenshot --locked renders it on a screen of W x H,
# the primary monitor's size when the program started, cut out where the
# panel started.
expected_panel() { # W H
    "$kestavo_bin" --screenshot "$work/shot.png" --locked --screen "$1x$2"
    convert "$work/shot.png" -crop "285x153+$((px - primary_x))+$py" +repage "$work/expected-panel.png"
}
# Every monitor shows the grey field, and the panel at px, py shows exactly
# the expected panel.
locked_screen() {
    import -window root "$work/screen.png"
    convert "$work/screen.png" -fill "#7C7D7E" -colorize 100 "$work/grey.png"
    convert "$work/screen.png" -fill "#7C7D7E" -draw "rectangle $px,$py,$((px + 284)),$((py + 152))" "$work/field.png"
    convert "$work/screen.png" -crop "285x153+$px+$py" +repage "$work/panel.png"
    [[ $(compare -metric AE "$work/field.png" "$work/grey.png" null: 2>&1) == 0 &&
        $(compare -metric AE "$work/panel.png" "$work/expected-panel.png" null: 2>&1) == 0 ]]
}
# Locked, monitors come (split at SPLIT, the right one primary) and go: the
# lock follows them, with every monitor grey and the panel where the
# arithmetic PX says while they are there (in the terms of px before), and
# where PX_AFTER says once they are gone; no cover stays.
monitors_come_and_go() { # SPLIT PX PX_AFTER
    start_kestavo
    expected_panel "$screen_w" "$screen_h"
    xdotool mousemove 0 0
    lock "Gegen den Rivalen"
    eventually locked_screen || fail "locked on one monitor, the screen is not grey around the panel"
    start_monitors "$1"
    locked_rect="$1 0 $((screen_w - $1)) $screen_h"
    px=$(($2))
    eventually lock_holds || fail "the lock did not follow the new primary monitor: $(geometry)"
    eventually locked_screen || fail "with two monitors, not every one shows the grey field and the panel"
    stop_monitors
    locked_rect="0 0 $screen_w $screen_h"
    px=$(($3))
    eventually lock_holds || fail "the lock did not follow the monitors' end: $(geometry)"
    eventually locked_screen || fail "back on one monitor, the screen is not grey around the panel"
    ! xwininfo -name "kestavo screen cover" >/dev/null 2>&1 || fail "a cover stayed with one monitor"
    unlock "Gegen den Rivalen"
}

# The other program's window shows; no cover of ours is left.
desktop_shows() {
    local at
    read -r -a at < <("$probe" geometry "$(head -n1 "$work/normal")")
    shows_colour "${at[@]:0:4}" '#3060C0' && ! xwininfo -name "kestavo screen cover" >/dev/null 2>&1
}

# How many pixels of the screen differ from a picture of it.
differing() {
    import -window root "$work/screen.png"
    compare -metric AE "$work/screen.png" "$1" null: 2>&1 || true
}
screen_is() { [[ $(differing "$1") == 0 ]]; }

# Whether a colour shows anywhere in a rectangle of the screen (quick even
# for the whole screen).
shows_colour() { # X Y W H COLOUR
    local shot=$work/shot-$RANDOM.png
    import -window root "$shot"
    # grep reads it all (not -q): a writer cut short would fail the pipe.
    convert "$shot" -crop "$3x$4+$1+$2" +repage -unique-colors txt:- | grep -ci "$5" >/dev/null
}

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
