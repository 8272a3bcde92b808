# The Wayland end-to-end cases of the close button's tip, a surface of its
# own beside the pointer. Sourced by e2e.sh.

# The tip as grim shows it, in the output's device pixels, frame
# included: "X Y W H" of the box around its pale yellow, grown by the
# frame, a pixel of the panel's (tip_scale below); nothing when no tip
# shows.
tip_scale=1
tip_rect() {
    grim "$work/tip-screen.png"
    local box w h x y
    box=$(convert "$work/tip-screen.png" -fill black +opaque '#FFFFE1' -fill white -opaque '#FFFFE1' \
        -format '%@' info: 2>/dev/null) || return 1
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    ((w > 0 && h > 0)) || return 1
    echo "$((x - tip_scale)) $((y - tip_scale)) $((w + 2 * tip_scale)) $((h + 2 * tip_scale))"
}
tip_up() { tip_rect >/dev/null; }
tip_gone() { ! tip_up; }
# tip_shows X Y: the tip stands at X, Y (the panel's pixels), whole, every
# pixel as --screenshot --hover shows it, but for the arrow of the pointer
# 20 pixels above, which the compositor may draw over the tip's top left
# corner.
tip_shows() {
    local at s=$tip_scale
    read -r -a at < <(tip_rect) || return 1
    ((at[0] == $1 * s && at[1] == $2 * s)) || return 1
    ((at[2] == tip_w && at[3] == tip_h)) || return 1
    local from=$((hover_x * s - at[0] > 0 ? hover_x * s - at[0] : 0))
    local arrow="rectangle $from,0 $((from + 16 * s)),$((5 * s))"
    convert "$work/tip-screen.png" -crop "${at[2]}x${at[3]}+${at[0]}+${at[1]}" +repage -alpha off \
        -fill black -draw "$arrow" "$work/tip-shown.png"
    convert "$work/hover.png" -crop "${at[2]}x${at[3]}+$((273 * s))+$((32 * s))" +repage -alpha off \
        -fill black -draw "$arrow" "$work/tip-expected.png"
    [[ $(compare -metric AE "$work/tip-shown.png" "$work/tip-expected.png" null: 2>&1) == 0 ]]
}

# The tip's pixels, frame and text, as --screenshot --hover shows them at
# the output's scale, and its size there in tip_w and tip_h.
expected_tip() {
    "$kestavo_bin" --screenshot "$work/hover.png" --hover --scale "$tip_scale"
    local box
    box=$(convert "$work/hover.png" -alpha off -fill black +opaque '#FFFFE1' -fill white -opaque '#FFFFE1' -format '%@' info:)
    [[ $box =~ ^([0-9]+)x([0-9]+) ]] || fail "no tip in --screenshot --hover"
    tip_w=$((BASH_REMATCH[1] + 2 * tip_scale)) tip_h=$((BASH_REMATCH[2] + 2 * tip_scale))
}

# The pointer comes to rest on the close knob; its tip shows 20 pixels
# below it, from the hover delay on for 5 s. While locked the pointer is
# held, and moves by relative motion alone (held=yes): pushed into the
# panel's top-left corner, then onto the knob.
held=
hover_close_button() {
    if [[ -n $held ]]; then
        pointer move -3000 -3000
        pointer move 268 19
        hover_x=$((px + 268)) hover_y=$((py + 19))
    else
        pointer abs $((px + 150)) $((py + 130))
        hover_x=$((px + 273)) hover_y=$((py + 12))
        pointer abs "$hover_x" "$hover_y"
    fi
    hovered_at=${EPOCHREALTIME/./}
}
# with_tip CHECK...: CHECK while the tip is up. A tip that timed out before
# a busy machine came to look is called up again, once it should have
# gone by itself: only a tip that is up is checked.
with_tip() {
    if tip_gone; then
        if ((${EPOCHREALTIME/./} - hovered_at > 6000000)); then hover_close_button; fi
        return 1
    fi
    "$@"
}

# The tip reaches beyond the panel's surface where the output has room,
# and moves left only as far as the output's edge needs, whole, where the
# panel stands at that edge; the keyboard stays with the panel.
case_tooltip_whole() {
    start_kestavo
    expected_tip
    hover_close_button
    eventually with_tip tip_shows $((px + 273)) $((py + 32)) ||
        fail "the tip is not whole beside the pointer (at $(tip_rect), pointer at $((px + 273)),$((py + 12)))"
    ((273 + tip_w > 285)) || fail "the tip stays inside the panel"
    # Dragged to the output's right edge by the title strip.
    pointer abs $((px + 40)) $((py + 10))
    pointer down left
    pointer move $((screen_w - 285 - px)) 0
    pointer up left
    px=$((screen_w - 285))
    eventually title_shows || fail "the drag did not bring the panel to the output's right edge"
    hover_close_button
    eventually with_tip tip_shows $((screen_w - tip_w)) $((py + 32)) ||
        fail "the tip at the output's edge is not whole (at $(tip_rect), pointer at $((px + 273)),$((py + 12)))"
    # Keys still reach the password box.
    type_text x
    eventually star_shows || fail "the tip took the keyboard"
}

# Above the locked panel, on the lock surface where the compositor has a
# session lock; the lock holds with it, and it goes once the pointer
# leaves the close button.
case_tooltip_locked() {
    start_kestavo
    expected_tip
    pointer abs $((px + 140)) $((py + 60))
    lock secret
    held=yes
    hover_close_button
    eventually with_tip tip_shows "$hover_x" $((hover_y + 20)) ||
        fail "no whole tip above the locked panel (at $(tip_rect), pointer at $hover_x,$hover_y)"
    covered || fail "the tip uncovered the output"
    pointer move -100 100
    eventually tip_gone || fail "the tip stayed after the pointer left the close button"
    unlock secret
}

# Straight off the panel's surface from the close button, with no motion
# over the panel on the way: the tip goes, and comes again when the
# pointer comes back, as it would not had it only timed out.
case_tooltip_leaves() {
    start_window
    start_kestavo
    hover_close_button
    eventually with_tip true || fail "no tip over the close button"
    pointer abs $((px + 285 + 20)) $((py + 12))
    eventually tip_gone || fail "the tip stayed after the pointer left the panel"
    pointer abs $((px + 273)) $((py + 12))
    eventually tip_up || fail "no tip when the pointer came back"
}

# On an output of scale 2 the tip's buffer holds the output's device
# pixels, as the panel's does: every one as --screenshot --scale 2 draws it.
case_tooltip_scale2() {
    output_set resolution 1920x1080
    output_set scale 2
    screen_w=960 screen_h=540 tip_scale=2
    px=$(centred 285 "$screen_w")
    py=$(centred 153 "$screen_h")
    start_kestavo
    expected_tip
    hover_close_button
    eventually with_tip tip_shows $((px + 273)) $((py + 32)) ||
        fail "the tip at scale 2 is not whole beside the pointer (at $(tip_rect), ${tip_w}x$tip_h expected)"
}
