# What the end-to-end checks of kestavo.exe under Wine share: the test
# programs, waiting for states, starting and ending the panel, and where
# its controls stand. Sourced by scripts/test_windows.sh, which provides
# check, pass, fail and poll, $build, $work and the display.

# A tool that cannot run prints nothing, and the check that reads it fails.
tool() { # tool NAME ARGS...
  local name=$1
  shift
  wine "$build/tests/win32/kestavo_$name.exe" "$@" 2>>"$work/$name.err" | tr -d '\r' || true
}
probe() { tool probe "$@"; }
intruder() { tool intruder "$@"; }
rival() { tool rival "$@"; }
memory_read() { tool memory_read "$@"; }
field() { # field NAME STATE-LINE
  local pair
  for pair in $2; do [[ ${pair%%=*} == "$1" ]] && echo "${pair#*=}"; done
  return 0
}
state() { probe state; }
# The state once every condition holds (NAME=VALUE or NAME!=VALUE), or the
# last one seen when that does not come; the end of the run counts those.
waits_in_vain=$work/waits-in-vain
: >"$waits_in_vain"
wait_state() {
  local s
  s=$(probe wait "$@")
  [[ $s == *timedout=1* ]] && echo "$*" >>"$waits_in_vain"
  echo "$s"
}

start_panel() { # start_panel [EXE]
  # Away from the icon: Wine may still think the last chord's buttons are
  # held, as their release came after its window had gone.
  xdotool mousemove 5 5
  wine "${1:-$kestavo_exe}" >"$work/kestavo.log" 2>&1 &
  panel_pid=$!
  local s
  s=$(wait_state window=1 visible=1 foreground=1)
  if [[ $(field foreground "$s") != 1 ]]; then
    fail "kestavo.exe showed no window, see $work/kestavo.log"
    exit 1
  fi
  IFS=, read -r sw sh <<<"$(field screen "$s")"
  # The window manager may place the window elsewhere first; the panel
  # puts itself back at the centre.
  s=$(wait_state "rect=$(centred_window)")
  # Typed keys go where X has the focus, which follows a moment later.
  poll bash -c "[[ \$(xdotool getwindowfocus getwindowname) == Kestavo ]]" || fail "the panel got no keyboard focus"
  IFS=, read -r wl wt wr wb <<<"$(field rect "$s")"
  # A right click on the bare body tells Wine that button is up again.
  xdotool mousemove $(at 150 130) click 3
}
# Waits for the program to end and sets panel_status to its exit status.
# Not in a subshell: only this shell can wait for its own child.
wait_panel_end() {
  panel_status=0
  if ! poll bash -c "! kill -0 $panel_pid"; then
    kill "$panel_pid"
    wait "$panel_pid" 2>/dev/null || true
    panel_status=running
  else
    wait "$panel_pid" || panel_status=$?
  fi
  panel_pid=
}
# Panel-relative pixel positions, on the screen.
at() { echo $((wl + $1)) $((wt + $2)); }
click_at() { xdotool mousemove $(at "$1" "$2") click 1; }
type_and_enter() {
  click_at 120 56  # the password box
  xdotool type --delay 20 "$1"
  xdotool key Return
}
lock_with() { type_and_enter "$1"; wait_state saver=1 >/dev/null; }
grab() { import -window root "$1"; }
# How many pixels of one colour lie in a panel-relative box of a screenshot.
count_colour() { # count_colour FILE X Y W H '#RRGGBB'
  "$magick" "$1" -crop "$4x$5+$((wl + $2))+$((wt + $3))" +repage -fill black +opaque "$6" -fill white -opaque "$6" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
# The same on the screen, once the count is at least (ge) or at most (le) N.
screen_colour() { # screen_colour X Y W H RRGGBB ge|le N
  field count "$(probe colour $(at "$1" "$2") "$3" "$4" "$5" "$6" "$7")"
}
# Both buttons held, then a move over the icon. The move waits until the
# system has both presses: Wine may serve a move sent at once before the
# second press.
exit_chord() {
  xdotool mousemove $(at 229 100) mousedown 1 mousedown 3
  wait_state buttons=3 >/dev/null
  xdotool mousemove_relative 2 2
  wait_panel_end
  xdotool mouseup 3 mouseup 1 2>/dev/null || true
}
whole_screen() { echo "0,0,$sw,$sh"; }
# The panel's rectangle as the lock computes it: centred, the window stands
# on whole pixels (twips / 15, halves to even), and the clip is its rectangle.
expected_clip() {
  awk -v sw="$sw" -v sh="$sh" 'function px(t, f, d) { t /= 15; f = int(t); d = t - f
      if (d > 0.5 || (d == 0.5 && f % 2 == 1)) f++; return f }
    BEGIN { l = px((sw * 15 - 4275) / 2); t = px((sh * 15 - 2295) / 2)
      printf "%d,%d,%d,%d\n", l, t, l + 285, t + 153 }'
}
# The window of a panel that has just started: 285 x 153 at the clip's corner.
centred_window() {
  local left top
  IFS=, read -r left top _ <<<"$(expected_clip)"
  echo "$left,$top,$((left + 285)),$((top + 153))"
}
# Right after a process dies Wine may briefly report an empty clip.
settled_state() { wait_state clip!=0,0,0,0; }
# What a lock has to keep, however other programs push at it.
locked_and_in_place() {
  local s=$1 name values=()
  for name in window visible iconic topmost rect saver; do values+=("$(field "$name" "$s")"); done
  (IFS=,; echo "${values[*]}")
}
