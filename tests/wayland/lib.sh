# Shared by the Wayland end-to-end cases: the private compositor, the
# real kestavo under it, real input, and checks made from outside.
# Sourced by e2e.sh, which sets kestavo_bin, probe, compositor, case_name
# and here first.


work=$(mktemp -d /tmp/kestavo-wl-e2e.XXXXXX)
chmod 755 "$work"
source "$(dirname "${BASH_SOURCE[0]}")/../processes.sh"
compositor_pid=""
kestavo_pid=""
ptr_in=""

# Every program started here that runs on in the background ends with the
# script, however it ends: cleanup ends them on exit, a failure, SIGINT,
# SIGTERM and SIGHUP, and the kernel kills each one (its parent-death
# signal) when the script itself is killed. bubblewrap's --die-with-parent
# does the same for what runs in the Debian 13 root.
tied=(setpriv --pdeathsig KILL)

cleanup() {
    trap - ERR
    if [[ -n $ptr_in ]]; then exec {ptr_in}>&-; fi
    end_processes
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
need setpriv
compositor_uid=65500
as_compositor=("${tied[@]}")
if [[ $(id -u) -eq 0 ]]; then
    ! getent passwd "$compositor_uid" >/dev/null || fail "uid $compositor_uid belongs to an account"
    # The change of user would clear the parent-death signal: it is set after.
    as_compositor=(setpriv --reuid="$compositor_uid" --regid="$compositor_uid" --clear-groups --pdeathsig KILL)
fi

# What each compositor needs, and what starts it: a command from a root of
# another Debian release runs under bubblewrap, the root read-only, with
# fresh /dev, /proc and /tmp, and this test's folder at its own path, so
# that the runtime folder and the shortcut's marks are the same inside.
# --unshare-pid and --die-with-parent end everything in it with bwrap; its
# own network keeps labwc's X11 sockets, which are abstract, apart from
# every other display's.
from_root=()
use_root() { # use_root ROOT
    need bwrap
    from_root=(bwrap --die-with-parent --unshare-pid --unshare-net --ro-bind "$1" / --dev /dev --proc /proc
        --perms 1777 --tmpfs /dev/shm --perms 1777 --tmpfs /tmp --bind "$work" "$work")
    # Where / is no mount point (inside some containers and chroots),
    # bwrap cannot make its own: then no compositor of the root can run.
    local why
    why=$("${from_root[@]}" true 2>&1) || skip "bwrap cannot run here: $why"
}
case $compositor in
    sway17)
        # The host's swaymsg speaks to sway 1.7 as well.
        need swaymsg
        root=$(bash "$here/sway17_root.sh" --find 2>&1) || skip "$root"
        if [[ -n $root ]]; then use_root "$root"; fi
        ;;
    sway110 | labwc08)
        root=$(bash "$here/../../scripts/debian_root.sh" 13 --find 2>&1) || skip "$root"
        use_root "$root"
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
            # Ctrl+Alt+o and p add outputs, locked too: labwc has no command for it.
            cat >"$work/labwc/rc.xml" <<CONFIG
<?xml version="1.0"?>
<labwc_config>
  <core><decoration>client</decoration></core>
  <keyboard>
    <keybind key="C-A-t"><action name="Execute" command="touch $marks/shortcut"/></keybind>
    <keybind key="C-A-o" allowWhenLocked="yes"><action name="VirtualOutputAdd" output_name="HEADLESS-2"/></keybind>
    <keybind key="C-A-p" allowWhenLocked="yes"><action name="VirtualOutputAdd" output_name="HEADLESS-3"/></keybind>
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
    eventually started || true
    compgen -G "$runtime/wayland-*.lock" >/dev/null ||
        fail "the compositor did not start; its log ends:"$'\n'"$(tail -n 5 "$work/compositor.log")"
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
    "${tied[@]}" wtype -s 3600000 &
    pids+=($!)
    eventually seat_has 2 || fail "no keyboard on the seat"
    # The pointer, driven line by line: each command answers "ok".
    coproc POINTER { exec "${tied[@]}" "$probe" pointer; }
    pids+=("$POINTER_PID")
    exec {ptr_in}>&"${POINTER[1]}"
    local reply
    read -r -t 20 reply <&"${POINTER[0]}" && [[ $reply == ready ]] || fail "no virtual pointer"
    eventually seat_has 1 || fail "no pointer on the seat"
}

# The compositor's socket is there, or the compositor ended without one.
started() { compgen -G "$runtime/wayland-*.lock" || ! kill -0 "$compositor_pid"; }
output_shows() { grim -g "0,0 1x1" -t ppm - >/dev/null; }
# The seat's capabilities: 1 pointer, 2 keyboard.
seat_has() { (($("$probe" seat) & $1)); }

pointer() {
    local reply
    echo "$*" >&"$ptr_in"
    read -r -t 20 reply <&"${POINTER[0]}" && [[ $reply == ok ]] || fail "the virtual pointer did not take '$*'"
}

# A proxy between the panel and the compositor that misbehaves on demand
# (wl_faulty_proxy): the panel started after this connects through it.
proxy_pid=""
start_proxy() {
    "${tied[@]}" "$(dirname "$probe")/wl_faulty_proxy" "$runtime/faulty-proxy" "$work/break" 2>"$work/proxy.err" &
    proxy_pid=$!
    pids+=("$proxy_pid")
    eventually test -S "$runtime/faulty-proxy" || fail "the proxy did not start"
    kestavo_env=(WAYLAND_DISPLAY=faulty-proxy)
}

# How often kestavo's stderr says something so far.
said_times() { grep -c "$1" "$work/kestavo.err" || true; }
# The compositor dropped the panel, and the panel says it lost the connection.
drops() { said_times "lost the connection to the Wayland compositor"; }
# The last drop, if any, was followed by the lock on a new connection. A
# drop while the panel connects again is followed by one lock for both.
lock_back() {
    [[ $(grep -E "lost the connection to the Wayland compositor|the panel is locked again" "$work/kestavo.err" |
        tail -n 1) != *"lost the connection"* ]]
}

# The plain window, shown where the cases click it.
start_window() {
    "${tied[@]}" "$probe" window >"$work/window" &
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
    "${tied[@]}" env "${kestavo_env[@]}" "$kestavo_bin" "$@" >"$work/kestavo.out" 2>"$work/kestavo.err" &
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
# Label2's box on the title strip: from 1165 twips to the close knob, on
# even pixels, which lie on device pixels at scale 1.5 too (grim blends a
# region that does not).
status_count() { count_colour $((px + 76)) $((py + 4)) 172 18 "$1"; }
title_shows() { (($(status_count '#FFFF00') > 20)); }
# A wrong password's red message flashes five times for 100 ms: a poll
# that starts grim for each look, one a second or slower on a busy machine,
# may miss them all. watch_blink starts a watcher of the strip before the
# wrong password goes in, which copies it frame by frame from one process;
# blink_seen waits until it has seen red and then the yellow locked-state
# text.
watch_blink() {
    "$(dirname "$probe")/wl_status" $((px + 76)) $((py + 4)) 172 18 20000 >"$work/looks" &
    blink_watcher=$!
    pids+=("$blink_watcher")
    eventually grep -q watching "$work/looks" || fail "the watcher of the status line did not start"
}
blink_seen() { wait "$blink_watcher"; }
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
# What the outputs show for a lock whose client died: sway red, labwc
# black. labwc 0.8 blanks its outputs only 100 ms after it grants a lock, so
# a client that dies sooner leaves the desktop showing until then, and the
# pointer (never a key) reaching the window under it: the colour is the
# state from which on the dead lock holds.
dead_colour=000000
if [[ $compositor == sway* ]]; then dead_colour=FF0000; fi
dead_lock_shows() { pixel_is 10 10 "$dead_colour"; }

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
# Another output beside the first, HEADLESS-2 and then HEADLESS-3: sway
# makes one on command, labwc by a shortcut of its own for each, which works
# while locked too.
add_output() { # add_output [NAME]
    local name=${1:-HEADLESS-2}
    case $compositor in
        sway*) swaymsg -q create_output ;;
        labwc*)
            local letter=o
            if [[ $name == HEADLESS-3 ]]; then letter=p; fi
            wtype -M ctrl -M alt -k "$letter" -m alt -m ctrl
            ;;
    esac
    eventually grim -o "$name" -t ppm - || fail "no output $name"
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

# How many pixels two pictures differ in, each with the given rectangles
# black (none without DRAW), or why they cannot be compared.
differing() { # differing A B [DRAW]
    convert "$1" -fill black -draw "${3:-point -1,-1}" "$work/a.png"
    convert "$2" -fill black -draw "${3:-point -1,-1}" "$work/b.png"
    if [[ $(identify -format %wx%h "$work/a.png") != $(identify -format %wx%h "$work/b.png") ]]; then
        echo "a picture of another size"
        return
    fi
    # shellcheck disable=SC2086 # FUZZ holds compare's options, if any
    compare -metric AE ${FUZZ:-} "$work/a.png" "$work/b.png" null: 2>&1 || true
}

# "Kestavo - 加锁状态" has three times the yellow of "Kestavo".
locked_text() { (($(status_count '#FFFF00') > 160)); }

# A message box's navy title strip, around the output's centre.
box_shows() { (($(count_colour $((screen_w / 2 - 150)) $((screen_h / 2 - 90)) 300 180 '#000080') > 200)); }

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
