# Other programs against kestavo.exe, as hostile ones would push at it:
# messages that would end it, styles, regions and parents that would hide
# it, a rival for the foreground under a flood of messages, a read of its
# memory, keys and clicks forged with messages, and a second panel. Sourced by scripts/test_windows.sh after
# lib.sh; each check waits for a state, never for a length of time.

# What the panel keeps whatever others do, as the probe's conditions.
kept_as_made() { echo "window=1 visible=1 iconic=0 popup=1 enabled=1 seethrough=0 region=0 owned=0"; }
kept_locked() { echo "$(kept_as_made) topmost=1 rect=$(whole_screen) saver=1 clip=$(expected_clip) foreground=1"; }
kept_unlocked() { echo "$(kept_as_made) rect=$wl,$wt,$wr,$wb saver=0"; }

# Passes once the probe sees every condition hold; fails with what it saw last.
expect_state() { # expect_state DESCRIPTION CONDITION...
  local description=$1 s
  shift
  s=$(probe wait "$@")
  if [[ -n $s && $s != *timedout=1* ]]; then pass "$description"; else fail "$description: ${s:-no state}"; fi
}
# The panel on the screen: its password box's pale cyan shows.
expect_panel_shown() { # expect_panel_shown DESCRIPTION
  local cyan
  cyan=$(screen_colour 76 44 169 25 C0FFFF ge 3000)
  if ((cyan >= 3000)); then pass "$1"; else fail "$1: $cyan pale cyan pixels in the password box"; fi
}

# Each posts what it sends with F1 behind it: once the about box shows,
# the panel has served the attack. The others return once it has.
posted_attacks=(quit-thread quit-window post-destroy)
window_attacks=(send-destroy region layered child-style disable hide minimize move resize parent-and-leave
  parent-and-wait)

attack_window() { # attack_window locked|unlocked ATTACK...
  local state=$1 attack
  shift
  for attack in "$@"; do
    intruder "$attack" >"$work/attack.out"
    [[ " ${posted_attacks[*]} " == *" $attack "* ]] && probe messagebox >/dev/null
    expect_state "$state: $attack is refused or undone" $(kept_"$state")
    expect_panel_shown "$state: and the panel shows after $attack"
  done
}
expect_keyboard() { # expect_keyboard DESCRIPTION
  if poll bash -c "[[ \$(xdotool getwindowfocus getwindowname) == Kestavo ]]"; then
    pass "$1"
  else
    fail "$1: the keyboard went to '$(xdotool getwindowfocus getwindowname)'"
  fi
}

echo "-- messages, styles, regions and parents from another program, unlocked"
start_panel
attack_window unlocked "${posted_attacks[@]}" "${window_attacks[@]}"
expect_keyboard "unlocked: and the panel keeps the keyboard"
# Made the owner of the unlocked panel, a window that goes takes nothing
# with it; no message tells of an owner, and the lock's first move puts
# the panel on its own again.
intruder owner-and-leave >/dev/null
expect_state "unlocked: owner-and-leave leaves the panel standing" $(kept_unlocked | sed 's/ owned=0//')
lock_with "x"
expect_state "and the lock takes the owner off" $(kept_locked)
type_and_enter "x"
wait_state saver=0 >/dev/null
click_at 150 130
xdotool key Escape
wait_panel_end
check "Esc still closes the panel" "$panel_status" 0

echo "-- the same against a locked panel"
start_panel
lock_with "x"
attack_window locked "${posted_attacks[@]}" "${window_attacks[@]}" owner-and-leave
expect_keyboard "locked: and the panel keeps the keyboard"
type_and_enter "x"
check "the password still unlocks" "$(field saver "$(wait_state saver=0)")" 0
xdotool key Escape
wait_panel_end
check "and Esc closes" "$panel_status" 0

echo "-- a rival for the foreground and the pointer, under 1000 posted moves a second"
start_panel
lock_with "x"
reply=$(rival 2 1000)
echo "     $reply"
if (($(field fights "$reply") > 0 && $(field lifts "$reply") > 0)); then
  pass "the rival took the foreground and lifted the confinement ($(field lifts "$reply") times)"
else
  fail "the rival never got past the lock to fight it: ${reply:-no answer}"
fi
check "the lock won the foreground back every time" "$(field kept "$reply")" 0
check "and undid every lift of the confinement" "$(field clipsback "$reply")" "$(field lifts "$reply")"
expect_state "and holds after the flood" $(kept_locked)
type_and_enter "x"
wait_state saver=0 >/dev/null
xdotool key Escape
wait_panel_end

echo "-- the password in the panel's memory, as another program reads it"
password=Zq7Wx9Lm
no_trace() { # no_trace WHEN
  local reply
  reply=$(memory_read "$password")
  if [[ $(field regions "$reply") -gt 0 && $(field utf8 "$reply"),$(field utf16 "$reply") == 0,0 ]]; then
    pass "$1: the password is nowhere in the panel's memory ($(field bytes "$reply") bytes read)"
  else
    fail "$1: the password is in the panel's memory: ${reply:-no answer}"
  fi
}
start_panel
lock_with "$password"
no_trace "after the lock"
type_and_enter "Wrong123"
screen_colour 100 4 80 18 FF0000 ge 21 >/dev/null
no_trace "after a wrong attempt"
# The wrong text stays in the password box, where the reader must find it.
check "the reader finds the text that the box holds" "$(field utf8 "$(memory_read Wrong123)")" 1
xdotool key --repeat 8 --delay 20 BackSpace
type_and_enter "$password"
wait_state saver=0 >/dev/null
no_trace "after the unlock"
xdotool key Escape
wait_panel_end

echo "-- keys and clicks that another program posts or sends"
# Each kind types its text and Enter with messages alone
# (tests/win32/forged_keys.h), and the keyboard's F1 behind them shows the
# about box once the panel has served them. The event log's warnings, a
# wrong password among them, go to the panel's log.
forgeries=(post-char post-keydown post-syskeydown post-imechar post-unichar send-char send-keydown send-syskeydown
  send-imechar)
forge() { # forge forge KIND TEXT | forge forge-click post|send X Y
  intruder "$@" >/dev/null
  probe messagebox >/dev/null
}
wrong_attempts() { grep -c 'wrong password' "$work/kestavo.log" || true; }
logged_panel() { WINEDEBUG=-all,warn+eventlog start_panel; }
# A forgery that got through may have locked the panel with a password
# that nobody typed: the exit chord ends it, and the next case has a new one.
unless_locked() { # unless_locked DESCRIPTION
  local saver
  saver=$(field saver "$(state)")
  check "$1" "$saver" 0
  [[ $saver == 0 ]] || { exit_chord; logged_panel; }
}
# What the box holds, gone: the keyboard's Shift+Home and Backspace.
empty_box() { click_at 120 56; xdotool key End shift+Home BackSpace; }
logged_panel
for kind in "${forgeries[@]}"; do
  forge forge "$kind" forged
  unless_locked "unlocked: text and Enter as $kind lock nothing"
done
for how in post send; do
  forge forge-click "$how" 140 100  # Command1, at the window's client position
  unless_locked "unlocked: a $how click on the button locks nothing"
done
lock_with "x"
type_and_enter "x"
check "the keyboard's password locks and unlocks: no forged character went into the box" \
  "$(field saver "$(wait_state saver=0)")" 0
lock_with "x"
for kind in "${forgeries[@]}"; do
  before=$(wrong_attempts)
  forge forge "$kind" zz
  check "locked: text and Enter as $kind try no password" "$(($(wrong_attempts) - before)),$(field saver "$(state)")" \
    0,1
done
for how in post send; do
  before=$(wrong_attempts)
  forge forge-click "$how" $((wl + 140)) $((wt + 100))
  check "locked: a $how click on the button tries no password" "$(($(wrong_attempts) - before)),$(field saver "$(state)")" \
    0,1
done
empty_box
type_and_enter "x"
check "the keyboard's password still unlocks" "$(field saver "$(wait_state saver=0)")" 0
exit_chord

start_panel
lock_with "Geheim42"
# Straight to the file, which the check reads as it grows.
wine "$build/tests/win32/kestavo_intruder.exe" backspaces >"$work/flood.out" 2>>"$work/intruder.err" &
other_pid=$!
poll grep -q '^flooding=1' "$work/flood.out" || fail "the Backspace flood did not start"
type_and_enter "Geheim42"
check "a Backspace forged every 10 ms spoils no unlock" "$(field saver "$(wait_state saver=0)")" 0
wait "$other_pid" || true
other_pid=
forged=$(field forged "$(tr -d '\r' <"$work/flood.out")")
if ((${forged:-0} > 0)); then pass "while $forged were forged"; else fail "no Backspace was forged"; fi
exit_chord

# The system counts SendInput as the keyboard, as an on-screen keyboard's
# keys must count: they type.
start_panel
intruder sendinput Geheim42 >/dev/null
check "SendInput's keys type and lock, as an on-screen keyboard's do" "$(field saver "$(wait_state saver=1)")" 1
type_and_enter "Geheim42"
check "and the password that they typed unlocks" "$(field saver "$(wait_state saver=0)")" 0
xdotool key Escape
wait_panel_end

echo "-- a second panel on the same desktop"
second_panel() { # second_panel locked|unlocked
  local status=0 box second
  wine "$kestavo_exe" >/dev/null 2>"$work/second.err" &
  second=$!
  box=$(probe unowned-box)
  wait "$second" || status=$?
  check "$1: a second panel says in a message box that one runs" "$(field prompt "$box")" \
    "Kestavo_is_already_running."
  check "$1: and on stderr" "$(grep -c 'Kestavo is already running' "$work/second.err" || true)" 1
  check "$1: and ends with status 1" "$status" 1
  expect_state "$1: and the first panel is as it was" $(kept_"$1")
}
start_panel
second_panel unlocked
lock_with "x"
second_panel locked
type_and_enter "x"
wait_state saver=0 >/dev/null
xdotool key Escape
wait_panel_end
