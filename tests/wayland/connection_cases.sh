# Wayland end-to-end cases of the connection to the compositor: one that
# the compositor drops, cut by a proxy between them, and a flood of motion
# that may make it drop one. Sourced by e2e.sh.

# The proxy closes the panel's connection, as a compositor that drops a
# client does.
cut_connection() {
    local before
    before=$(cuts)
    kill -USR1 "$proxy_pid"
    cut_more() { (($(cuts) > before)); }
    eventually cut_more || fail "the proxy cut nothing"
}
cuts() { grep -c "cut" "$work/proxy.err" || true; }

# The compositor drops the locked panel: the panel connects again and
# locks again at once, the about box that was up gone with the old
# connection. The window then gets no key, the compositor's shortcut stays
# withheld, and the password unlocks. Dropped unlocked, the panel comes
# back where it stood, and Esc still ends it.
case_dropped_connection() {
    start_window
    start_proxy
    start_kestavo
    lock secret
    key F1
    eventually box_shows || fail "F1 showed no box"
    cut_connection
    eventually lock_back || fail "the panel did not lock again on a new connection"
    eventually covered || fail "the lock does not cover the output again"
    eventually locked_text || fail "the panel locked again does not show"
    not box_shows || fail "the about box outlived its connection"
    local before
    before=$(window_lines)
    if has_session_lock; then shortcut; fi
    type_text x
    eventually star_shows || fail "the panel locked again took no key"
    # Everything above has reached the compositor.
    pointer move 0 0
    ! window_input_since "$before" || fail "the window got input after the lock came back: $(tail -n +$((before + 1)) "$work/window" | head -3)"
    not shortcut_ran || fail "the compositor's shortcut ran after the lock came back"
    (($(said_times "another client holds the keyboard") == 0)) || fail "the panel locked again says another client has the keyboard"
    alive || fail "the panel ended"
    key BackSpace
    unlock secret
    local shown
    shown=$(said_times "the panel shows again")
    cut_connection
    shown_again() { (($(said_times "the panel shows again") > shown)); }
    eventually shown_again || fail "the unlocked panel did not come back"
    eventually title_shows || fail "the unlocked panel is not where it stood"
    # As at the start, sway 1.10 gives a new surface the keyboard at a click.
    if [[ $compositor == sway110 ]]; then click $((px + 30)) $((py + 100)); fi
    key Escape
    eventually ended || fail "Esc did not end the panel shown again"
    [[ $(exit_status) == 0 ]] || fail "Esc ended with a non-zero status"
}

# The compositor drops the locked panel again and again, each connection
# soon after it was made, as a flood of motion that goes on does on a busy
# machine: the panel locks again every time, never gives up, and the
# password typed after the last drop unlocks.
case_dropped_again_and_again() {
    start_window
    start_proxy
    start_kestavo
    lock secret
    local round
    for round in 1 2 3 4 5 6; do
        cut_connection
        eventually lock_back || fail "the panel did not lock again after drop $round"
        alive || fail "the panel ended at drop $round"
    done
    eventually covered || fail "the lock does not cover the output after the drops"
    eventually locked_text || fail "the panel locked again does not show"
    local before
    before=$(window_lines)
    if has_session_lock; then shortcut; fi
    type_text x
    eventually star_shows || fail "the panel locked again took no key"
    pointer move 0 0
    ! window_input_since "$before" || fail "the window got input after the drops"
    not shortcut_ran || fail "the compositor's shortcut ran after the drops"
    key BackSpace
    unlock secret
    alive || fail "the panel ended at the unlock"
}

# A key typed reaches the locked panel, though the compositor may have
# dropped it meanwhile: once the lock is back after every drop so far, the
# key is typed, and typed again if a drop took it. Sets `typed` to how
# many keys it typed.
type_into_lock() {
    local round before
    for round in 1 2 3; do
        eventually lock_back || fail "the panel did not lock again after the compositor dropped it"
        before=$(drops)
        type_text x
        star_or_drop() { star_shows || (($(drops) > before)); }
        eventually star_or_drop || fail "the locked panel took no key"
        if star_shows; then
            typed=$round
            return
        fi
    done
    fail "the locked panel took no key, dropped again and again"
}

# A flood of motion from another virtual pointer while locked. A busy
# machine may keep the panel from reading it as fast as it comes, and the
# compositor then drops the panel: it locks again at once. Either way the
# panel is locked after the flood, takes keys, and the password unlocks;
# the window under the lock got none of the flood, unless sway 1.7 dropped
# the panel, which leaves the pointer to the window until the lock is back.
# FLOOD_PAIRS sets its size (bench/wayland_flood.sh measures many).
case_pointer_flood() {
    start_window
    start_kestavo
    lock secret
    local i before
    before=$(window_lines)
    for ((i = 0; i < ${FLOOD_PAIRS:-10000}; i++)); do
        echo "move 1 1"
        echo "move -1 -1"
    done | "$probe" pointer >/dev/null
    # Typed after the whole flood reached the compositor.
    local typed=0
    type_into_lock
    alive || fail "the flood ended the panel"
    covered || fail "the flood changed the lock"
    if has_session_lock || (($(drops) == 0)); then
        ! window_input_since "$before" ||
            fail "the window got input during the flood: $(tail -n +$((before + 1)) "$work/window" | head -3)"
    fi
    for ((i = 0; i < typed; i++)); do key BackSpace; done
    eventually not star_shows || fail "BackSpace left a star"
    unlock secret
    if (($(drops) > 0)); then
        echo "the compositor dropped the panel $(drops) times during the flood, and it locked again after the last"
    else
        echo "the compositor kept the panel through the flood"
    fi
}
