# The close button's tip under Wine, sourced by scripts/test_windows.sh
# after e2e.sh: a small window of its own beside the pointer, whole at the
# screen's edge, above the locked panel, gone when the pointer leaves, and
# never the foreground or the keyboard.

echo "-- the close button's tip"
# The tip's pale yellow as X shows it: LEFT,TOP,RIGHT,BOTTOM of the box
# around it, grown by its 1-pixel frame; "none" when none shows.
tip_on_screen() {
  grab "$work/tip.png"
  local box
  box=$("$magick" "$work/tip.png" -fill black +opaque '#FFFFE1' -fill white -opaque '#FFFFE1' -format '%@' info: \
    2>/dev/null || true)
  if [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && ((BASH_REMATCH[1] > 0)); then
    local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    echo "$((x - 1)),$((y - 1)),$((x + w + 1)),$((y + h + 1))"
  else
    echo none
  fi
}
# tip_whole_at LEFT TOP: the pointer rests on the close knob until its tip
# shows whole with its top-left there: X shows all of its frame where
# Windows has its window. A tip that timed out before a busy machine looked
# is called up again. What was seen last goes to tip_seen.
tip_whole_at() {
  local deadline=$((SECONDS + 60)) hovered=-100 s rect
  tip_seen=none
  while ((SECONDS < deadline)); do
    s=$(state)
    if [[ $(field tip "$s") != 1 ]]; then
      if ((SECONDS - hovered > 7)); then
        xdotool mousemove $(at 150 130) mousemove $(at 273 12)
        hovered=$SECONDS
      fi
      sleep 0.05
      continue
    fi
    rect=$(field tiprect "$s")
    tip_seen="$rect, on the screen $(tip_on_screen)"
    [[ $tip_seen == "$1,$2,"*", on the screen $rect" ]] && return 0
    sleep 0.05
  done
  return 1
}
start_panel
if tip_whole_at $((wl + 273)) $((wt + 32)); then
  pass "the tip shows whole beside the pointer ($tip_seen)"
else
  fail "the tip is not whole beside the pointer: $tip_seen, pointer at $(at 273 12)"
fi
IFS=, read -r tip_left _ tip_right _ <<<"${tip_seen%%, on the screen*}"
if ((tip_right > wr)); then pass "it reaches beyond the panel's edge"; else fail "the tip stays inside the panel: $tip_seen"; fi
s=$(state)
check "a topmost tool window of its own that the panel owns and that takes no activation" \
  "$(field tipowned "$s"),$(field tipinert "$s")" 1,1
check "the panel keeps the foreground" "$(field foreground "$s")" 1
if [[ $(xdotool getwindowfocus getwindowname) == Kestavo ]]; then
  pass "and the keyboard"
else
  fail "the keyboard went to '$(xdotool getwindowfocus getwindowname)'"
fi
# Dragged to the screen's right edge by the title strip, each step once
# the window has followed the last.
xdotool mousemove $(at 40 10) mousedown 1
s=$(state)
for ((left = wl; left < sw - 285; left += step)); do
  step=$((sw - 285 - left < 100 ? sw - 285 - left : 100))
  xdotool mousemove_relative "$step" 0
  s=$(wait_state "rect!=$(field rect "$s")")
done
xdotool mouseup 1
check "dragged to the screen's right edge" "$(field rect "$s")" "$((sw - 285)),$wt,$sw,$wb"
wl=$((sw - 285)) wr=$sw
if tip_whole_at $((sw - (tip_right - tip_left))) $((wt + 32)); then
  pass "there the tip moves left as far as the screen needs, whole ($tip_seen)"
else
  fail "the tip at the screen's edge is not whole: $tip_seen, pointer at $(at 273 12)"
fi
# Straight out of the window from the knob, no move over the panel on the
# way: the tip goes, and comes again on the way back, as a tip that only
# timed out would not.
xdotool mousemove $(at 273 -20)
check "the tip goes when the pointer leaves the window" "$(field tip "$(wait_state tip=0)")" 0
# Back onto the knob, a pixel off: Wine reports no move back to where
# the last one was.
xdotool mousemove $(at 272 12)
check "and comes again when it comes back" "$(field tip "$(wait_state tip=1)")" 1
lock_with "x"
if tip_whole_at $((sw - (tip_right - tip_left))) $((wt + 32)); then
  pass "locked, the tip shows whole above the panel"
else
  fail "locked, the tip is not whole above the panel: $tip_seen"
fi
s=$(state)
check "and the lock holds with it" "$(field saver "$s"),$(field foreground "$s"),$(field clip "$s")" \
  "1,1,$wl,$wt,$wr,$wb"
intruder notopmost >/dev/null
wait_state topmost=1 >/dev/null
if tip_whole_at $((sw - (tip_right - tip_left))) $((wt + 32)); then
  pass "after another program's push the tip still lies above the locked panel"
else
  fail "after another program's push the tip is not whole above the locked panel: $tip_seen"
fi
# Another program's topmost window over the tip: the lock comes back on
# top, and the tip with it. One that timed out meanwhile is called again.
tip_over_intruder() {
  local attempt reply
  for attempt in 1 2 3; do
    tip_whole_at $((sw - (tip_right - tip_left))) $((wt + 32)) || break
    reply=$(intruder --tip window-over)
    [[ $(field top "$reply") == KestavoTip ]] && return 0
    [[ $(field tip "$(state)") == 1 ]] && break
  done
  echo "$reply" >"$work/tip-over.txt"
  return 1
}
if tip_over_intruder; then
  pass "a window that another program shows over the tip goes below it"
else
  fail "a window that another program shows over the tip stays above it: $(cat "$work/tip-over.txt")"
fi
xdotool mousemove $(at 150 130)
check "it goes when the pointer leaves the close button" "$(field tip "$(wait_state tip=0)")" 0
type_and_enter "x"
wait_state saver=0 >/dev/null
intruder close >/dev/null
wait_panel_end
check "and the panel closes" "$panel_status" 0
