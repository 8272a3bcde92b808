# The Wayland end-to-end cases of outputs and of the session lock: more
# outputs, outputs that change, scales, the locked picture, and what a
# second locker or a second kestavo meets. Sourced by e2e.sh.

# Every output is covered while locked, and free again after the unlock.
outputs_covered() { # outputs_covered COUNT
    local count=$1 n
    start_kestavo
    for ((n = 2; n <= count; n++)); do add_output "HEADLESS-$n"; done
    lock secret
    for ((n = 2; n <= count; n++)); do
        eventually output_all_grey "HEADLESS-$n" || fail "HEADLESS-$n of $count outputs is not covered"
    done
    unlock secret
    for ((n = 2; n <= count; n++)); do
        eventually output_free "HEADLESS-$n" || fail "HEADLESS-$n of $count outputs stayed covered after the unlock"
    done
}
case_two_outputs() { outputs_covered 2; }
case_three_outputs() { outputs_covered 3; }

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
    # libwayland 1.21 writes ext_session_lock_v1@N.finished, 1.23 #N.
    eventually grep -q 'ext_session_lock_v1[@#][0-9]*\.finished' "$work/kestavo.err" ||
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

# A change of the output, while locked or before the lock: the panel stays
# wholly on it, moved by the least amount that brings it inside (no
# compositor keeps a layer surface on its output as a window manager keeps a
# window), the pointer is held inside the panel, and the password unlocks.
# The pictures are at the output's new integer scale.
output_change() { # output_change locked|unlocked SCALE WIDTH HEIGHT OUTPUT_SETTING...
    local when=$1 scale=$2 new_w=$3 new_h=$4
    shift 4
    start_kestavo
    "$kestavo_bin" --screenshot "$work/expected.png" --locked --scale "$scale" --screen "${screen_w}x${screen_h}"
    convert "$work/expected.png" -crop "$((285 * scale))x$((153 * scale))+$((px * scale))+$((py * scale))" +repage \
        "$work/expected-locked.png"
    "$kestavo_bin" --screenshot "$work/expected-unlocked.png" --scale "$scale"
    if [[ $when == locked ]]; then lock secret; fi
    output_set "$@"
    screen_w=$new_w
    screen_h=$new_h
    if ((px > screen_w - 285)); then px=$((screen_w - 285)); fi
    if ((py > screen_h - 153)); then py=$((screen_h - 153)); fi
    # All but the bottom right corner, where the held pointer's cursor
    # covers a few pixels of the picture.
    local masks
    masks=$(rects_at "$scale" 280 148 284 152)
    panel_in_place() { # panel_in_place EXPECTED
        grim -g "$px,$py 285x153" "$work/panel.png"
        [[ $(differing "$1" "$work/panel.png" "$masks") == 0 ]]
    }
    if [[ $when == unlocked ]]; then
        eventually panel_in_place "$work/expected-unlocked.png" ||
            fail "the panel is not wholly at $px,$py on the ${screen_w}x${screen_h} output"
        lock secret
    fi
    eventually covered || fail "the lock does not cover the changed output"
    # The pointer in the panel's bottom right corner.
    pointer move 3000 3000
    eventually panel_in_place "$work/expected-locked.png" ||
        fail "the locked panel is not wholly at $px,$py on the ${screen_w}x${screen_h} output"
    # Pushed to the panel's top right corner, the pointer is on the close button.
    pointer move 3000 -3000
    pointer move -15 19
    eventually hover_face || fail "the pointer is not held inside the moved panel"
    unlock secret
}
case_output_640x480() { output_change locked 1 640 480 resolution 640x480; }
case_output_transform90() { output_change locked 1 "$screen_h" "$screen_w" transform 90; }
case_scale2_while_unlocked() { output_change unlocked 2 $((screen_w / 2)) $((screen_h / 2)) scale 2; }

# The panel started on a scaled output: drawn at the output's scale, equal
# to --screenshot --scale, texts and all, and centred.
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
        diff=$(differing "$work/expected.png" "$work/panel.png")
        echo "$diff" >"$work/diff"
        [[ $diff == 0 ]]
        return
    fi
    size=$(identify -format %wx%h "$work/expected.png")
    for at in +0+0 +1+0 +0+1 +1+1; do
        convert "$work/panel.png" -crop "$size$at" +repage "$work/at.png"
        diff=$(FUZZ="-fuzz 30%" differing "$work/expected.png" "$work/at.png")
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
    # Of the expected size, and centred to within a pixel and a half of the
    # output's middle.
    local slack=0 dx=$((2 * x + w - out_w)) dy=$((2 * y + h - out_h))
    # A fractional scale puts the panel's edges between device pixels,
    # which the compositor's filter spreads a row or column further.
    if [[ $scale == *.* ]]; then slack=1; fi
    ((w - ew <= slack && ew - w <= slack && h - eh <= slack && eh - h <= slack)) &&
        ((dx <= 3 && dx >= -3 && dy <= 3 && dy >= -3))
}
case_scale2() { scaled_output 2; }
case_scale1_5() { scaled_output 1.5; }

# The locked picture is --screenshot --locked's, texts and all, with the
# pointer anywhere: no stray column, and the panel's cursor the only one.
# At 1.5 on a 1920x1080 output too, to the pixel: sway 1.7 tells a
# fractional scale as the next integer, and a picture drawn at 2 and shrunk
# onto the output loses strokes of the locked title.
locked_picture() { # locked_picture SCALE
    local scale=$1
    if [[ $scale != 1 ]]; then
        output_set resolution 1920x1080
        output_set scale "$scale"
        screen_w=$(awk -v s="$scale" 'BEGIN { print int(1920 / s) }')
        screen_h=$(awk -v s="$scale" 'BEGIN { print int(1080 / s) }')
        px=$(centred 285 "$screen_w")
        py=$(centred 153 "$screen_h")
    fi
    # The pointer elsewhere as the lock begins.
    pointer abs 20 20
    start_kestavo
    "$kestavo_bin" --screenshot "$work/expected.png" --locked --scale "$scale" --screen "${screen_w}x${screen_h}"
    lock secret
    # Before any motion: nothing but grey outside the panel and a cursor's
    # size to its right and below, but for the compositor's own cursor where
    # the pointer is: a client can hide it only once the compositor tells it
    # of the pointer, which no compositor here does before it moves.
    # The panel's cursor may show at once, held at the panel's corner, its
    # arrow's tip a few pixels in from its image's.
    local panel diff
    panel=$(rects_at "$scale" $((px - 8)) $((py - 8)) $((px + 285 + 32)) $((py + 153 + 32)) 0 0 52 52)
    grey_outside() {
        grim -c "$work/shown.png"
        diff=$(differing "$work/expected.png" "$work/shown.png" "$panel")
        [[ $diff == 0 ]]
    }
    eventually grey_outside || fail "outside the panel, the locked picture differs in $diff pixels before any motion"
    # The pointer in the panel's bottom right corner: the whole picture
    # equals the expected one but for the cursor there.
    pointer move 3000 3000
    local masks
    masks=$(rects_at "$scale" $((px + 280)) $((py + 148)) $((px + 285 + 32)) $((py + 153 + 32)))
    same_picture() {
        grim -c "$work/shown.png"
        diff=$(differing "$work/expected.png" "$work/shown.png" "$masks")
        [[ $diff == 0 ]]
    }
    eventually same_picture || fail "at scale $scale the locked picture differs from --screenshot --locked in $diff pixels"
    unlock secret
}
case_locked_picture() { locked_picture 1; }
case_locked_picture1_5() { locked_picture 1.5; }
# ImageMagick rectangles, given in the layout's pixels from corner to
# corner, over the device pixels they cover at SCALE.
rects_at() { # rects_at SCALE X0 Y0 X1 Y1 ...
    awk -v s="$1" 'BEGIN {
        for (i = 2; i + 3 < ARGC; i += 4)
            printf "rectangle %d,%d %d,%d ", int(ARGV[i] * s), int(ARGV[i + 1] * s),
                int((ARGV[i + 2] + 1) * s + 0.999) - 1, int((ARGV[i + 3] + 1) * s + 0.999) - 1
    }' "$@"
}

# sway 1.7: an overlay of another client's, mapped before the panel, stays
# above the lock and may hold the keyboard; the panel cannot prevent it but
# says so. Under a session lock the overlay is hidden and gets no key.
case_older_overlay() {
    start_window
    "${tied[@]}" "$probe" overlay >"$work/overlay" &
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

# A second Kestavo's box stands high on the output, above where the panel
# is centred.
high_box_shows() { (($(count_colour $((screen_w / 2 - 150)) $((screen_h / 8)) 300 20 '#000080') > 200)); }

# A second Kestavo on the same display says so, on stderr and in a box of
# its own, and ends with status 1 once the box goes; the first goes on.
case_second_instance() {
    start_kestavo
    local first=$kestavo_pid
    "${tied[@]}" "$kestavo_bin" >"$work/second.out" 2>"$work/second.err" &
    local second=$!
    pids+=("$second")
    eventually grep -q "Kestavo is already running" "$work/second.err" || fail "the second one did not say so"
    eventually high_box_shows || fail "the second one showed no message box"
    # A click on its title strip gives it the keyboard.
    click $((screen_w / 2)) $((screen_h / 8 + 8))
    key Return
    eventually gone "$second" || fail "Enter on its box did not end the second one"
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

# It holds no lock: a close signal ends it while its box shows.
case_second_instance_signal() {
    start_kestavo
    local first=$kestavo_pid signal
    for signal in TERM INT; do
        launch_kestavo
        eventually grep -q "Kestavo is already running" "$work/kestavo.err" || fail "the second one did not say so"
        eventually high_box_shows || fail "the second one showed no message box"
        kill -"$signal" "$kestavo_pid"
        eventually ended || fail "SIG$signal did not end the second one's box"
        local status
        status=$(exit_status)
        [[ $status == 1 ]] || fail "the second one ended with status $status on SIG$signal"
        eventually not high_box_shows || fail "the second one's box stayed after SIG$signal"
    done
    kestavo_pid=$first
    alive || fail "a signal to the second one ended the first"
}

# Started while the first is locked, whose lock would cover a box and keep
# the keyboard from it: it says so on one line and ends with 1 at once.
case_second_instance_locked() {
    start_kestavo
    local first=$kestavo_pid
    lock secret
    launch_kestavo
    eventually ended || fail "the second one did not end beside a lock"
    local status
    status=$(exit_status)
    [[ $status == 1 ]] || fail "the second one ended with status $status beside a lock"
    grep -q "Kestavo is already running on this display. It is locked" "$work/kestavo.err" ||
        fail "the second one did not say why"
    (($(wc -l <"$work/kestavo.err") == 1)) || fail "the second one said more: $(cat "$work/kestavo.err")"
    kestavo_pid=$first
    covered || fail "the lock did not hold while a second one started"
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
    eventually dead_lock_shows || fail "a lock left by a dead client shows $(pixel 10 10), not $dead_colour"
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
