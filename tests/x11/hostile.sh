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
    # The focus went elsewhere meanwhile.
    eventually click_for_focus || fail "a click on the password box gave the panel no focus"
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
# Another client keeps a grab when the user locks: the lock does not begin,
# nothing looks locked, and the user is told; once the grab is gone the
# password still in the box locks and unlocks.
lock_against_kept_grab() { # keyboard|pointer
    start_kestavo
    type_text "$password"
    "$rival" keep-grab "$1" >"$work/keeper" &
    local keeper=$!
    pids+=("$keeper")
    eventually grep -q "$1 GrabSuccess" "$work/keeper" || fail "the rival did not get the $1"
    # Whichever of the two is free asks for the lock.
    if [[ $1 == keyboard ]]; then
        xdotool mousemove $((px + 140)) $((py + 100)) click 1
    else
        xdotool key Return
    fi
    eventually about_box_shown || fail "no box said why the lock did not begin"
    panel_geometry || fail "the panel spread over the screen without the $1 (window at $(geometry))"
    grep -q "another program holds the $1" "$work/kestavo.err" || fail "stderr did not say why"
    ! grep -q -e "^key " -e "^button " "$work/keeper" || fail "input reached the rival: $(cat "$work/keeper")"
    kill "$keeper"
    wait "$keeper" 2>/dev/null || true
    xdotool key Return
    eventually about_box_gone || fail "Enter left the box up"
    # The click on the button left the focus there; the keys go to the box.
    eventually click_for_focus || fail "a click on the password box gave the panel no focus"
    xdotool key Return
    eventually lock_holds || fail "the kept password did not lock once the $1 was free: $(lock_state)"
    unlock "$password"
}
case_kept_keyboard_grab() { lock_against_kept_grab keyboard; }
case_kept_pointer_grab() { lock_against_kept_grab pointer; }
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
    eventually locked_screen || fail "after '$1' not every monitor shows the grey field and the panel"
}
cover_attack() {
    start_monitors 400
    start_normal_window 10 10 200 150
    locked_rect="400 0 $((screen_w - 400)) $screen_h"
    start_kestavo
    expected_panel $((screen_w - 400)) "$screen_h"
    xdotool mousemove 0 0
    lock "$password"
    eventually locked_screen || fail "not every monitor showed the grey field and the panel before the attack"
    eventually lock_holds || fail "the lock did not hold before the attack"
    on_cover "$1"
    eventually lock_holds || fail "the lock did not hold after the attack on the cover"
    unlock "$password"
}
case_inside_cover() {
    start_monitors 400
    locked_rect="400 0 $((screen_w - 400)) $screen_h"
    start_kestavo
    expected_panel $((screen_w - 400)) "$screen_h"
    xdotool mousemove 0 0
    lock "$password"
    eventually locked_screen || fail "not every monitor showed the grey field and the panel before the attack"
    window_inside cover || fail "no window could be mapped inside the cover"
    eventually locked_screen || fail "a window inside the cover shows"
    eventually lock_holds || fail "the lock did not hold after a window was mapped inside the cover"
    unlock "$password"
}
case_cover_unmap() { cover_attack unmap; }
case_cover_lower() { cover_attack lower; }
case_cover_move() { cover_attack move; }
case_cover_destroy() { cover_attack destroy; }

# A second master pair, a keyboard reattached to it and its focus on a
# desktop window: what is typed through it reaches the panel, not the
# desktop, and the password typed there still opens the lock. (The server
# refuses to move the core XTest keyboard to another master; the second
# pair's own XTest keyboard types as a reattached real one would.)
case_new_master() {
    need xinput
    start_normal_window 10 10 300 200
    start_kestavo
    lock "$password"
    eventually lock_holds || fail "the lock did not hold before the attack"
    xinput create-master second
    xinput reattach "Xvfb keyboard" "second keyboard"
    "$rival" xi-focus "second keyboard" "$(head -n1 "$work/normal")"
    "$rival" xi-type "second pointer" "$password"$'\n' || fail "could not type through the second master"
    eventually panel_geometry || fail "the password typed through the second master did not unlock"
    ! grep -q key "$work/normal" || fail "the desktop window got $(grep -c key "$work/normal") keys"
    # Unlocked, the second master is the desktop's again.
    "$rival" xi-type "second pointer" "x" || fail "could not type through the second master"
    eventually grep -q key "$work/normal" || fail "after the unlock the second master still types nowhere"
}

# Another client's XInput 2 grab of a slave keyboard floats it and takes its
# keys past every master's grab, and no client can take it back (grabbing
# the slaves first would do, but Xephyr of Debian 12 crashes when one is let
# go after a resize): the panel says so once, at the first key typed, and
# once the attacker lets go the slaves are attached again and the password
# opens the lock.
holds_keyboard="another X client holds a keyboard while the panel is locked"
slaves_attached() { ! xinput list --short | grep -q 'floating slave'; }
case_slave_grab() {
    need xinput
    start_kestavo
    lock "$password"
    eventually lock_holds || fail "the lock did not hold before the attack"
    "$rival" xi-grab-slaves >"$work/slaves" &
    local attacker=$!
    pids+=("$attacker")
    eventually grep -q Grab "$work/slaves" || fail "the attacker grabbed nothing"
    xdotool key x
    eventually grep -q "$holds_keyboard" "$work/kestavo.err" || fail "the panel did not say that a keyboard is held"
    xdotool key y
    eventually grep -q "key.*key" <(tail -n +2 "$work/slaves" | tr '\n' ' ') || fail "the attacker read no keys"
    kill "$attacker"
    wait "$attacker" 2>/dev/null || true
    eventually lock_holds || fail "the lock did not hold after the attack"
    unlock "$password"
    # A slave the attacker let go may still float for a moment, and the lock
    # then holds it too; the unlock gives it back to its master.
    eventually slaves_attached || fail "a slave stayed floating after the unlock"
    [[ $(grep -c "$holds_keyboard" "$work/kestavo.err") == 1 ]] || fail "the panel did not say it once"
}

# Composite: another client keeps the pictures of the lock's window, or of
# every window, to itself, or draws into the overlay window, or undoes it.
# The shield in the overlay window still shows the grey field and the
# panel, which still takes the password.
seen_attack() {
    start_normal_window 10 10 300 200
    start_kestavo
    expected_panel "$screen_w" "$screen_h"
    xdotool mousemove 0 0
    lock "$password"
    eventually locked_screen || fail "the locked screen was not grey around the panel before the attack"
    "$@" || fail "the attack '$*' could not be made"
    eventually lock_holds || fail "the lock did not hold after '$*'"
    eventually locked_screen || fail "after '$*' the screen is not the grey field and the panel"
    unlock "$password"
}
stays() { # LINE COMMAND...: runs the command in the background until it says LINE
    "${@:2}" >"$work/stays" &
    pids+=($!)
    eventually grep -q "$1" "$work/stays"
}
redirect_lock() { stays redirected "$rival" redirect "$win"; }
case_redirect_lock() { seen_attack redirect_lock; }
case_redirect_children() { seen_attack stays redirected "$rival" redirect-children; }
case_overlay_drawn() { seen_attack stays drawn "$rival" overlay draw; }
# A window of another client's own inside one of the lock's, above what it
# shows: it goes, and the lock shows again.
window_inside() { stays inside "$rival" inside "$1" "$win"; }
case_inside_form() { seen_attack window_inside form; }
case_inside_shield() { seen_attack window_inside shield; }
case_inside_overlay() { seen_attack window_inside overlay; }
case_overlay_unmap() { seen_attack "$rival" overlay unmap; }
case_overlay_lower() { seen_attack "$rival" overlay lower; }
case_overlay_move() { seen_attack "$rival" overlay move; }
case_overlay_shape() { seen_attack "$rival" overlay shape; }

# XMODIFIERS names an input method whose server never answers: the panel
# passes it over after a second, says so once, and locks and unlocks with
# the keyboard as without one.
case_dead_input_method() {
    stays claimed "$rival" dead-im silent || fail "no input method server"
    export XMODIFIERS=@im=silent
    start_kestavo
    lock "$password"
    eventually lock_holds || fail "the lock did not hold"
    unlock "$password"
    [[ $(grep -c "input method 'silent' did not answer" "$work/kestavo.err") == 1 ]] ||
        fail "stderr did not say once that the input method did not answer"
}

# Forged input is ignored: the exit chord over the icon, a letter and the
# keys, Enter and a click on the button with the password typed, and a
# forged end of the window. Each is read back on its own: one forged key
# believed may undo another (a forged Esc or Enter takes away the box a
# forged F1 showed). A window that is gone when an event is forged means
# one forged before it ended the program.
forge() {
    "$rival" forge "$win" "$@" 2>"$work/forge.err" && return 0
    if ended; then fail "the events forged before '$*' ended the program"; fi
    fail "x11_rival could not forge '$*': $(cat "$work/forge.err")"
}
# The blue of the stars in the password box, and of its caret.
password_ink() { count_colour $((px + 78)) $((py + 46)) 165 21 '#0000FF'; }
more_ink_than() { (($(password_ink) > $1)); }
ink_is() { (($(password_ink) == $1)); }
shown_or_ended() { ended || about_box_shown || more_ink_than "$1"; }
# read_forged INK WHAT: a real key typed now shows as a star only once the
# panel has read every event forged before it, and BackSpace takes it away
# again, leaving the box with the INK it had before they were forged (a
# forged letter believed would stay); if the program ended instead, WHAT
# is what broke.
read_forged() {
    xdotool key x
    eventually shown_or_ended "$1" || fail "a key typed after the forged events never showed"
    if ended; then fail "$2"; fi
    ! about_box_shown || fail "a forged F1 showed the about box"
    xdotool key BackSpace
    eventually ink_is "$1" || fail "the box holds more than before the forged events"
}
# read_by_box WHAT: the same with the password typed, whose stars may not
# all show yet: the real F1's box shows only once the panel has read every
# event before it, and the real Enter takes it away again.
read_by_box() {
    xdotool key F1
    eventually about_box_shown || { ended && fail "$1"; fail "a real F1 after the forged events showed no box"; }
    xdotool key Return
    eventually about_box_gone || fail "Enter left the box up"
}
# forge_then_read WHAT EVENT...: one event forged and read back.
forge_then_read() {
    local before
    before=$(password_ink)
    forge "${@:2}"
    read_forged "$before" "$1"
}
forge_chord() { forge_then_read "$1" motion $((px + 228)) $((py + 98)) 0x500; }
forge_keys() { # forge_keys WHERE KEYSYM...
    local k
    for k in "${@:2}"; do forge_then_read "a forged $k ended the $1 program" key "$k"; done
}
forged_input() {
    forge_chord "the forged chord ended the lock"
    forge_keys locked a Escape F1 Return
    forge_then_read "a forged destruction of the window ended the lock" destroy
    forge_then_read "a forged unmap of the window ended the lock" unmap
    type_text "$password"
    forge key Return
    read_by_box "a forged Enter ended the lock"
    locked_geometry || fail "a forged Enter with the password typed unlocked the panel"
    forge button 1 $((px + 140)) $((py + 100))
    read_by_box "a forged click on the button ended the lock"
    locked_geometry || fail "a forged click on the button with the password typed unlocked the panel"
    local i
    for ((i = 0; i < ${#password}; i++)); do xdotool key BackSpace; done
}
case_forged_locked() { attack forged_input; }
case_forged_unlocked() {
    start_kestavo
    forge_chord "the forged chord ended the unlocked program"
    forge_keys unlocked a F1 Escape
    xdotool key Escape
    eventually ended || fail "the real Esc did not end the program"
}

# The server's own grab-breaking key (XKB's grab:break_actions) ends every
# grab: the lock takes them again, the pointer's confinement too.
case_grab_break() {
    need setxkbmap
    setxkbmap -option grab:break_actions || fail "setxkbmap could not set grab:break_actions"
    attack xdotool key XF86Ungrab
}

# Key and button maps that another client changes while locked. The keys
# are still read through the keymap that held when the lock began, so the
# owner's own keys type the password; the exit chord reads the mouse's own
# buttons. The owner types on the keys found before the attack.
owner_keys=""
remap_attack() { # XMODMAP_ARGUMENTS...
    need xmodmap
    start_kestavo
    owner_keys=$("$probe" keycodes "$password\n") || fail "no keys type the password"
    lock "$password"
    eventually lock_holds || fail "the lock did not hold before the attack"
    xmodmap "$@" || fail "xmodmap $* failed"
    "$probe" press $owner_keys
    eventually panel_geometry || fail "after 'xmodmap $*' the password typed on the owner's keys did not unlock"
}
# The keys that type 'a' type 'b' instead.
case_keymap_a_to_b() { remap_attack -e "keycode $("$probe" keycodes a) = b B"; }
# Every key types nothing, and no key is a modifier.
case_keymap_cleared() {
    local code
    for ((code = 8; code < 256; code++)); do echo "keycode $code ="; done >"$work/cleared"
    printf 'clear %s\n' shift lock control mod1 mod2 mod3 mod4 mod5 >>"$work/cleared"
    remap_attack "$work/cleared"
}
# Buttons 1 and 3 mapped to nothing: the chord still ends the locked panel.
case_pointer_map() {
    need xmodmap
    start_kestavo
    lock "$password"
    eventually lock_holds || fail "the lock did not hold before the attack"
    xmodmap -e "pointer = 0 2 0 4 5 6 7 8 9 10" || fail "xmodmap could not map the buttons"
    xdotool mousemove $((px + 225)) $((py + 95)) mousedown 1 mousedown 3 mousemove $((px + 228)) $((py + 98))
    eventually ended || fail "with buttons 1 and 3 mapped to nothing the exit chord did not end the locked panel"
    xdotool mouseup 3 mouseup 1
    ended_with 0 "the exit chord"
}

# Another program of the same ordinary user reads the locked panel's
# memory, where the password's keyed hash and its key lie side by side:
# the kernel refuses it. As root, both run as a uid that no account has.
case_memory_private() {
    local as_user=() kestavo_bin=$kestavo_bin reader=$probe
    if [[ $(id -u) -eq 0 ]]; then
        need setpriv
        local uid=65501
        ! getent passwd "$uid" >/dev/null || fail "uid $uid belongs to an account"
        as_user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
        # The build may lie where that uid cannot go (a checkout in root's
        # home, mode 0700): both programs it runs are copied where it can.
        local programs=$work/as_user
        mkdir -m 755 "$programs"
        chmod 711 "$work"
        cp "$kestavo_bin" "$programs/kestavo"
        cp "$probe" "$programs/x11_probe"
        kestavo_bin=$programs/kestavo
        reader=$programs/x11_probe
    fi
    kestavo_as=("${as_user[@]}")
    start_kestavo
    lock "$password"
    eventually lock_holds || fail "the lock did not hold"
    local heap answer
    heap=$(awk '/\[heap\]/ {split($1, r, "-"); print r[1]; exit}' "/proc/$kestavo_pid/maps")
    [[ -n $heap ]] || fail "the panel has no heap"
    answer=$("${as_user[@]}" "$reader" read-memory "$kestavo_pid" "$heap") &&
        fail "another program of the same user read the locked panel's memory"
    [[ $answer == "Permission denied" ]] || fail "reading the panel's memory failed otherwise: $answer"
    unlock "$password"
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

# The primary monitor moves so that the panel would lie outside it: the
# panel moves the least that brings it inside, shows there, and holds the
# pointer there. Once the monitors go it keeps its place on the primary,
# which begins at 0 again.
case_primary_leaves_panel() { monitors_come_and_go 600 "screen_w - 285" "px - 600"; }

# Any client may set a primary monitor of any size. One too small for the
# panel counts as the whole screen: the panel, and the pointer held in it,
# stay wholly on the screen and show, and the desktop stays hidden. A huge
# one counts only as far as the root.
set_monitor() { # W H X Y
    "$probe" monitor "$@" >"$work/monitor" &
    monitors_pid=$!
    pids+=("$monitors_pid")
    eventually grep -q ready "$work/monitor" || fail "no monitor"
}
desktop_hidden() { ! shows_colour 0 0 "$screen_w" "$screen_h" '#3060C0'; }
case_tiny_monitor() {
    start_normal_window 10 10 300 200
    start_kestavo
    expected_panel "$screen_w" "$screen_h"
    xdotool mousemove 0 0
    lock "$password"
    set_monitor 10 10 0 0
    eventually lock_holds || fail "the lock did not hold on a tiny primary monitor: $(geometry)"
    eventually locked_screen || fail "with a tiny primary monitor the panel does not show where it stood"
    eventually desktop_hidden || fail "with a tiny primary monitor the desktop shows"
    unlock "$password"
}
# Set before the panel starts: the panel starts wholly on the screen.
panel_shows() {
    "$kestavo_bin" --screenshot "$work/expected.png"
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "285x153+$px+$py" +repage "$work/shown.png"
    [[ $(compare -metric AE "$work/shown.png" "$work/expected.png" null: 2>&1) == 0 ]]
}
case_tiny_monitor_at_start() {
    set_monitor 10 10 0 0
    start_kestavo
    ((px >= 0 && py >= 0 && px + pw <= screen_w && py + ph <= screen_h)) ||
        fail "with a tiny primary monitor the panel starts at $px,$py"
    eventually panel_shows || fail "with a tiny primary monitor the panel does not show"
    lock "$password"
    eventually lock_holds || fail "the lock did not hold on a tiny primary monitor: $(geometry)"
    unlock "$password"
}
# A primary monitor exactly the panel's size and place: the panel's
# rectangle is then the whole primary screen, and the pointer stays in it.
case_panel_sized_monitor() {
    start_normal_window 10 10 300 200
    start_kestavo
    lock "$password"
    set_monitor 285 153 "$px" "$py"
    locked_rect="$px $py 285 153"
    eventually lock_holds || fail "the lock did not hold on a monitor the panel's size: $(geometry)"
    eventually desktop_hidden || fail "with a monitor the panel's size the desktop shows"
    unlock "$password"
    # Locked again on that monitor, its rectangle is the screen from the start.
    lock "$password"
    eventually lock_holds || fail "a lock made on a monitor the panel's size did not hold: $(geometry)"
    unlock "$password"
    grab_is pointer GrabSuccess || fail "the pointer is still grabbed after the unlock"
}
case_huge_monitor() {
    start_normal_window 10 10 300 200
    start_kestavo
    expected_panel "$screen_w" "$screen_h"
    xdotool mousemove 0 0
    lock "$password"
    set_monitor 65535 65535 0 0
    eventually lock_holds || fail "the lock did not hold on a huge primary monitor: $(geometry)"
    eventually locked_screen || fail "with a huge primary monitor the screen is not the grey field and the panel"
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

# A resize that leaves the panel partly outside the screen: it moves in.
case_randr_size_leaves_panel() {
    start_resizable_display
    start_kestavo
    expected_panel "$screen_w" "$screen_h"
    xdotool mousemove 0 0
    lock "$password"
    xrandr -s 640x480
    locked_rect="0 0 640 480"
    px=$((640 - 285))
    eventually lock_holds || fail "the panel did not come inside the screen of 640x480: $(geometry)"
    eventually locked_screen || fail "the panel does not show inside the screen of 640x480"
    unlock "$password"
}

declare -F "case_$case_name" >/dev/null || { echo "unknown case $case_name" >&2; exit 2; }
start_display
"case_$case_name"
echo "ok [$case_name${with_wm:+ with $with_wm}]"
