# Wayland end-to-end cases of the input: every seat, input methods,
# keymaps, and a socket that never answers. Sourced by e2e.sh.

# sway's seats by name, one a line.
sway_seats() { swaymsg -t get_seats -r | grep -o '"name": *"[^"]*"' | sed 's/.*"\([^"]*\)"$/\1/'; }

# A keyboard and a pointer on another seat, seat1, made while locked: its
# keys type the password and its buttons reach the chord. Under sway 1.7's
# input inhibitor, which does not cover a later seat, the panel says so.
case_second_seat() {
    [[ $compositor == sway* ]] || skip "does not apply: labwc has one seat, and nothing outside it can add another"
    start_kestavo
    lock secret
    # Every virtual keyboard (wtype's) goes to seat1.
    swaymsg -q seat seat1 attach 0:0:wlr_virtual_keyboard_v1 || fail "sway made no seat1"
    eventually test "$(sway_seats | grep -c '^seat1$')" = 1 || fail "no seat1"
    if ! has_session_lock; then
        seat_warned() { grep -q "a seat was added while the panel is locked" "$work/kestavo.err"; }
        eventually seat_warned || fail "no warning of the seat added while locked"
        # Once per lock, however many seats come.
        swaymsg -q seat seat2 attach 0:0:wlr_virtual_keyboard_v1
        eventually test "$(sway_seats | grep -c '^seat2$')" = 1 || fail "no seat2"
        # sway 1.7 takes the pointer off seat0 too: the lock stays until the
        # test ends it.
        type_text x
        eventually test "$(sway_seats | wc -l)" = 3 || fail "sway lost a seat"
        (($(grep -c "a seat was added" "$work/kestavo.err") == 1)) || fail "the seat's warning came more than once"
        alive || fail "the panel ended"
        return
    fi
    # And our virtual pointer too.
    swaymsg -q seat seat1 attach 0:0:wlr_virtual_pointer_v1 || fail "seat1 took no pointer"
    eventually not seat_has 1 || fail "seat0 still has a pointer"
    # The keyboard that types now is seat1's alone.
    seat_has 2 && fail "seat0 still has a keyboard"
    type_text x
    eventually star_shows || fail "the locked panel took no key from seat1"
    key BackSpace
    unlock secret
    lock again
    chord_over_icon
}

# A keymap that does not compile, from a proxy between the panel and the
# compositor: the panel says so, on stderr and on screen, and stays
# locked; the keymap after it types again.
case_broken_keymap() {
    local proxy
    start_proxy
    start_kestavo
    lock secret
    # Each wtype run has a keymap of its own, which the compositor sends.
    touch "$work/break"
    type_text x
    eventually grep -q "sent a broken keymap" "$work/proxy.err" || fail "the proxy sent no broken keymap"
    keymap_said() { grep -q "keymap that cannot be used\|keymap from the compositor is unusable" "$work/kestavo.err"; }
    eventually keymap_said || fail "the panel did not say that the keymap is unusable"
    eventually box_shows || fail "the panel shows nothing of the unusable keymap"
    alive || fail "the unusable keymap ended the panel"
    covered || fail "the unusable keymap changed the lock"
    star_shows && fail "a key typed through an unusable keymap"
    rm "$work/break"
    key Return
    eventually not box_shows || fail "a working keymap's Enter left the box up"
    unlock secret
}
