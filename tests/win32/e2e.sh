# The end-to-end checks of kestavo.exe under Wine, sourced by
# scripts/test_windows.sh once the display, openbox and the prefix are up;
# it counts with that script's check, pass and fail.
#
# Real input comes from xdotool. kestavo_probe reports what Windows says
# and waits for a state; kestavo_intruder is another program that tries to
# get past the lock. Nothing here waits for a length of time.


# Presses the task-switching chords, then F9 as a marker, and prints how
# many presses of Tab, Esc and the Windows keys reached the key watch.
task_switch_presses() {
  local mark
  mark=$(wc -l <"$keylog")
  xdotool key super alt+Tab alt+shift+Tab ctrl+Escape alt+Escape ctrl+shift+Escape F9
  if ! poll bash -c "tail -n +$((mark + 1)) '$keylog' | grep -q '^key=78 up'"; then
    echo "no marker"
    return
  fi
  tail -n +$((mark + 1)) "$keylog" | grep -cE '^key=(09|1b|5b|5c) down' || true
}
# Keys go to the window that X focuses: the key watch's, with no panel.
focus_key_watch() { xdotool windowactivate --sync "$watch_xid" >/dev/null 2>&1 || true; }

echo "-- lock, enforcement and the close guard"
start_panel
s=$(state)
check "the window is the panel, 285 x 153" "$((wr - wl))x$((wb - wt))" 285x153
check "centred on the screen" "$wl,$wt" "$(expected_clip | cut -d, -f1,2)"
check "topmost from the start" "$(field topmost "$s")" 1
# Wine hands the window's icon to the window manager as _NET_WM_ICON.
icon=
for xid in $(xdotool search --name '^Kestavo$'); do
  icon+=$(xprop -id "$xid" _NET_WM_ICON 2>/dev/null | grep -o 'Icon (32 x 32)' | head -n 1)
done
check "the window shows the keys icon" "$icon" "Icon (32 x 32)"
check "so has the program file" "$(probe fileicons "$(winepath -w "$kestavo_exe")")" icons=1
grab "$work/unlocked.png"
shot_left=$wl shot_top=$wt

type_and_enter "Geheim42"
s=$(wait_state saver=1)
panel=$(expected_clip)
check "locked: the clip is the panel's rectangle" "$(field clip "$s")" "$panel"
check "locked: the window covers the screen" "$(field rect "$s")" "$(whole_screen)"
check "locked: WS_EX_TOPMOST" "$(field topmost "$s")" 1
check "locked: the screen saver runs" "$(field saver "$s")" 1
before=$(field cursor "$s")
xdotool mousemove --sync 3 3
IFS=, read -r cx cy <<<"$(field cursor "$(wait_state "cursor!=$before")")"
if ((cx >= wl && cx < wr && cy >= wt && cy < wb)); then
  pass "a move outside leaves the pointer inside the panel ($cx,$cy)"
else
  fail "a move outside let the pointer out to $cx,$cy"
fi
IFS=' ' read -r px py < <(xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | paste -sd' ')
if ((px >= wl && px < wr && py >= wt && py < wb)); then
  pass "X agrees: the pointer is at $px,$py"
else
  fail "X reports the pointer at $px,$py, outside the panel"
fi

# Another X client's window over the panel: the topmost panel stays in front.
xlogo -geometry "150x150+$((wl + 40))+$((wt + 20))" >/dev/null 2>&1 &
other_pid=$!
if poll xdotool search --onlyvisible --class xlogo; then
  grab "$work/other-window.png"
  if (($(count_colour "$work/other-window.png" 76 44 169 25 '#C0FFFF') > 3000)); then
    pass "a window that another program opens stays behind the panel"
  else
    fail "another program's window covers the panel, see $work/other-window.png"
  fi
else
  fail "xlogo showed no window"
fi
kill "$other_pid" 2>/dev/null
wait "$other_pid" 2>/dev/null || true
other_pid=

reply=$(intruder close)
check "WM_CLOSE while locked is refused" "$(field window "$reply")" 1
reply=$(intruder endsession)
check "an end-session query while locked answers FALSE" "$(field answer "$reply")" 0
check "and the panel stays" "$(field window "$reply")" 1
# F1 behind each key: once the about box shows, the key before it was served.
xdotool key Escape F1
reply=$(probe messagebox)
check "Esc while locked changes nothing" "$(field window "$reply"),$(field clip "$(state)")" "1,$panel"
xdotool key alt+F4 F1
reply=$(probe messagebox)
check "Alt+F4 while locked changes nothing" "$(field window "$reply"),$(field saver "$(state)")" 1,1

type_and_enter "geheim42"
red=$(screen_colour 100 4 80 18 FF0000 ge 21)
if ((red > 20)); then
  pass "a wrong password shows the red message ($red red pixels)"
else
  fail "no red message after a wrong password"
fi
check "still locked after a wrong password" "$(field saver "$(state)")" 1
# The label is yellow again only once the blink is over.
yellow=$(screen_colour 60 4 160 18 FFFF00 ge 21)
if ((yellow > 20)); then
  pass "the yellow locked-state text comes back"
else
  fail "no yellow locked-state text after the blink"
fi
grab "$work/after-blink.png"
check "and the blink ends without red" "$(count_colour "$work/after-blink.png" 60 4 160 18 '#FF0000')" 0

xdotool key --repeat 8 --delay 20 BackSpace
type_and_enter "Geheim42"
s=$(wait_state saver=0)
check "unlocked: the window is the panel again" "$(field rect "$s")" "$wl,$wt,$wr,$wb"
check "unlocked: the clip is the whole screen" "$(field clip "$s")" "$(whole_screen)"
check "unlocked: the screen saver flag is clear" "$(field saver "$s")" 0
check "unlocked: still topmost" "$(field topmost "$s")" 1

xdotool mousemove $(at 150 120)
xdotool key F1
reply=$(probe messagebox)
check "F1 shows the about box with the program's title" "$(field box "$reply"),$(field title "$reply")" 1,Kestavo
prompt=$(field prompt "$reply")
if [[ $prompt =~ ^[^|~]+\|我的QQ:[0-9]+\|网站[^|~]+$ ]]; then
  pass "its prompt is remark, QQ and website, split by carriage returns alone"
else
  fail "about box prompt: '$prompt'"
fi

xdotool key Escape
wait_panel_end
check "Esc while unlocked ends the program" "$panel_status" 0
check "nothing left behind" "$(field window "$(state)")" 0

echo "-- the title strip and the close button"
start_panel
# The drag follows the pointer only while it is over the strip: each step
# waits for the window to follow before the next, or the moves would pile
# up into one jump off the strip.
# (A 5-pixel step is 75 twips, which the window's pixels round either way.)
xdotool mousemove $(at 40 10) mousedown 1
s=$(state)
for _ in 1 2 3 4; do
  xdotool mousemove_relative 10 5
  s=$(wait_state "rect!=$(field rect "$s")")
done
xdotool mouseup 1
moved="$((wl + 40)),$((wt + 20)),$((wr + 40)),$((wb + 20))"
check "a left drag on the title strip moves the window" "$(field rect "$s")" "$moved"
wl=$((wl + 40)) wt=$((wt + 20)) wr=$((wr + 40)) wb=$((wb + 20))
click_at 273 13
wait_panel_end
check "a click on the close button ends the program" "$panel_status" 0

echo "-- close requests while unlocked"
start_panel
check "WM_CLOSE while unlocked closes the window" "$(field window "$(intruder close)")" 0
wait_panel_end
check "and ends the program" "$panel_status" 0
start_panel
reply=$(intruder endsession)
check "an end-session query while unlocked answers TRUE" "$(field answer "$reply")" 1
wait_panel_end
check "and ends the program" "$panel_status" 0

echo "-- a chord that no mouse pressed"
# Both buttons in a posted move's flags alone; then also in the panel's key
# state, written through AttachThreadInput and SetKeyboardState; then in
# keyboard input named VK_LBUTTON and VK_RBUTTON.
chords=(post-chord keystate-chord keyboard-chord)
start_panel
for chord in "${chords[@]}"; do
  intruder "$chord" 229 100 >/dev/null  # the window is the panel: client positions
  check "unlocked: $chord over the icon ends nothing" "$(field window "$(probe messagebox)")" 1
done
[[ $(field window "$(state)") == 1 ]] || start_panel
lock_with "x"
for chord in "${chords[@]}"; do
  intruder "$chord" "$((wl + 229))" "$((wt + 100))" >/dev/null
  reply=$(probe messagebox)
  check "locked: $chord over the icon ends nothing" "$(field window "$reply"),$(field saver "$(state)")" 1,1
done
type_and_enter "x"
wait_state saver=0 >/dev/null
intruder close >/dev/null
wait_panel_end

echo "-- other programs against a locked panel"
start_panel
lock_with "x"
for request in post-close post-sysclose; do
  intruder "$request" >/dev/null
  reply=$(probe messagebox)
  check "$request is refused" "$(field window "$reply"),$(field saver "$(state)")" 1,1
done
held="1,1,0,1,$(whole_screen),1"
for push in hide minimize notopmost move resize; do
  intruder "$push" >/dev/null
  check "$push is refused or undone at once" \
    "$(locked_and_in_place "$(wait_state visible=1 iconic=0 topmost=1 "rect=$(whole_screen)")")" "$held"
done
# What X shows: Wine's window stays mapped and keeps the keyboard.
if poll bash -c "[[ \$(xdotool getwindowfocus getwindowname) == Kestavo ]]"; then
  pass "and the panel keeps the keyboard"
else
  fail "the keyboard went to '$(xdotool getwindowfocus getwindowname)'"
fi
type_and_enter "x"
check "the panel still unlocks with its password" "$(field saver "$(wait_state saver=0)")" 0
intruder close >/dev/null
wait_panel_end
check "and closes" "$panel_status" 0

echo "-- task switching while locked"
# Every key event that reaches the end of the hook chain. Its hook is the
# first, so it runs after the panel's: what the panel withholds never
# arrives here. Its window takes the keys when no panel runs. It runs only
# for these cases: Wine 10 loses Shift for a locked panel while another
# program's low-level keyboard hook runs beside the panel's, so a password
# typed then needs none.
keylog=$work/keys.log
wine "$build/tests/win32/kestavo_probe.exe" keys >>"$keylog" 2>/dev/null &
watch_pid=$!
poll grep -q '^ready' "$keylog" || fail "the key watch did not start"
watch_xid=$(xdotool search --name '^kestavo key watch$' | head -n 1)
start_panel
lock_with "geheim42"
check "locked: Win, Alt+Tab, Alt+Esc, Ctrl+Esc and Ctrl+Shift+Esc reach no other program" \
  "$(task_switch_presses)" 0
check "and leave the panel locked" "$(field saver "$(state)"),$(field rect "$(state)")" "1,$(whole_screen)"
type_and_enter "geheim42"
check "the password typed while locked still unlocks" "$(field saver "$(wait_state saver=0)")" 0
focus_key_watch
check "unlocked: they reach other programs again" "$(task_switch_presses)" 6
intruder close >/dev/null
wait_panel_end
check "and the panel closes" "$panel_status" 0

echo "-- the exit chord"
start_panel
exit_chord
check "unlocked: the chord on the icon ends the program" "$panel_status" 0
s=$(settled_state)
check "the clip is the whole screen" "$(field clip "$s")" "$(whole_screen)"
check "the screen saver flag is clear" "$(field saver "$s")" 0

start_panel
lock_with "x"
check "locked again" "$(field saver "$(state)")" 1
exit_chord
check "locked: the chord on the icon ends the program" "$panel_status" 0
s=$(settled_state)
check "the clip is the whole screen" "$(field clip "$s")" "$(whole_screen)"
check "the screen saver flag is clear" "$(field saver "$s")" 0
focus_key_watch
check "and the task-switching keys reach other programs" "$(task_switch_presses)" 6

echo "-- a crash while locked (the test build, which F12 crashes)"
start_panel "$crashable_exe"
lock_with "x"
s=$(state)
check "locked before the crash" "$(field saver "$s"),$(field clip "$s")" "1,$panel"
xdotool key F12
wait_panel_end
# 84 is the low byte of the test exception's code: the last handler ran.
check "the process died of the unhandled exception" "$panel_status" 84
s=$(settled_state)
check "the crashed lock left the clip whole-screen" "$(field clip "$s")" "$(whole_screen)"
check "and the screen saver flag clear" "$(field saver "$s")" 0
focus_key_watch
check "and the task-switching keys reach other programs" "$(task_switch_presses)" 6
kill "$watch_pid"
wait "$watch_pid" 2>/dev/null || true
watch_pid=

echo "-- pixel parity with the Linux build"
# The unlocked panel as Wine shows it must match `kestavo --screenshot` in
# every pixel outside the text, whose glyphs come from another font engine.
# The Linux programs come from the debug build, made here if need be.
check_pixel_parity() {
  local linux=$root/build/debug result= deadline
  if ! { cmake --preset debug && cmake --build --preset debug --target kestavo panel_parity; } \
    >"$work/parity-build.log" 2>&1; then
    fail "pixel parity: the Linux build failed, see $work/parity-build.log"
    return
  fi
  if ! "$linux/app/kestavo" --screenshot "$work/parity-linux.png" 2>"$work/parity-linux.log"; then
    fail "pixel parity: no Linux screenshot, see $work/parity-linux.log"
    return
  fi
  start_panel
  # Until the window shows its first complete paint, or a generous while.
  deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    grab "$work/parity-screen.png"
    "$magick" "$work/parity-screen.png" -crop "285x153+$wl+$wt" +repage "$work/parity-windows.png"
    if result=$("$linux/tests/panel_parity" "$work/parity-linux.png" "$work/parity-windows.png" \
      "$work/parity-diff.png"); then
      break
    fi
  done
  local verdict
  verdict=$(tail -n 1 <<<"$result")
  if [[ $verdict == "0 of "* ]]; then
    pass "the unlocked panel matches Linux: $verdict"
  else
    fail "the unlocked panel differs from Linux: ${verdict:-no comparison}, see $work/parity-diff.png"
    sed 's/^/       /' <<<"$result"
  fi
  xdotool key Escape
  wait_panel_end
}
check_pixel_parity

echo "-- the command line"
# Run from a terminal, the answers go there; a refusal also shows a box.
command_line() { # command_line answer|refusal ARGS...: sets cli_status, cli_out, cli_err, cli_box
  local expect=$1 pid
  shift
  cli_status=0 cli_box=
  wine "$kestavo_exe" "$@" >"$work/cli.out" 2>"$work/cli.err" &
  pid=$!
  [[ $expect == refusal ]] && cli_box=$(probe unowned-box)
  wait "$pid" || cli_status=$?
  cli_out=$(tr -d '\r' <"$work/cli.out")
  cli_err=$(tr -d '\r' <"$work/cli.err")
}
command_line answer --help
check "--help answers on the console and exits 0" "$(grep -c '^Usage: kestavo.exe' <<<"$cli_out" || true),$cli_status" \
  1,0
check "it names both options and the exit chord" \
  "$(grep -cE '^  -h, --help|^  -V, --version|^Emergency exit: hold the left and right' <<<"$cli_out" || true)" 3
version=$(sed -n 's/^project(kestavo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
command_line answer -V
check "-V answers with the version" "$cli_out,$cli_status" "kestavo $version,0"
for wrong in --bogus stray; do
  command_line refusal "$wrong"
  check "'$wrong' is refused in a message box" "$(grep -c -- "$wrong" <<<"$(field prompt "$cli_box")" || true)" 1
  check "and on stderr, with status 2" "$(grep -c -- "$wrong'" <<<"$cli_err" || true),$cli_status" 1,2
done
# The session locker of Linux: Windows' own Win+L locks the session.
command_line refusal --locked
check "--locked is refused, naming Win+L, with status 2" \
  "$(grep -c 'Win+L' <<<"$(field prompt "$cli_box")" || true),$(grep -c 'Win+L' <<<"$cli_err" || true),$cli_status" 1,1,2
# Every argument is checked before any is acted on.
command_line refusal --version --bogus
check "'--version --bogus' is refused, with status 2" "$(grep -c -- "--bogus'" <<<"$cli_err" || true),$cli_status" 1,2
check "and no panel ran meanwhile" "$(field window "$(state)")" 0

echo "-- the event log's messages"
# The message table is a resource of its own type, 11 (RT_MESSAGETABLE).
check "kestavo.exe holds the event log's message table" \
  "$(x86_64-w64-mingw32-objdump -p "$kestavo_exe" | sed -n '/Resource Directory section/,$p' |
    grep -cE '^[0-9a-f]+   Entry: ID: 0x00000b,' || true)" 1
check "which describes each of its five ids with the event's words" \
  "$(probe eventmessages "$(winepath -w "$kestavo_exe")")" "1=WORDS 2=WORDS 3=WORDS 4=WORDS 5=WORDS"
# The zip README's commands, run by a Command Prompt, with this build's folder.
readme_command() { # readme_command add|delete
  local folder
  folder=$(winepath -w "$(dirname "$kestavo_exe")")
  grep -m 1 "^  reg $1 " "$build/packaging/README.txt" | tr -d '\r' | sed "s|FOLDER|${folder//\\/\\\\}|" \
    >"$work/reg-$1.bat"
  wine cmd /c "$(winepath -w "$work/reg-$1.bat")" >/dev/null 2>&1 || true
}
source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Kestavo'
readme_command add
check "the README's command registers kestavo.exe as the source's message file" \
  "$(wine reg query "$source_key" /v EventMessageFile 2>/dev/null | tr -d '\r' |
    awk '/EventMessageFile/ { print $2, $3 }')" "REG_EXPAND_SZ $(winepath -w "$kestavo_exe")"
readme_command delete
check "and its other command takes the source away" \
  "$(if wine reg query "$source_key" >/dev/null 2>&1; then echo there; else echo gone; fi)" gone
