# Every monitor covered while locked, under Wine with several monitors:
# sourced by scripts/test_windows.sh after lib.sh and hostile.sh, in a
# session whose screen is divided into monitors side by side, the first
# the primary (scripts/wine_session.sh).
#
#   covered_monitors "LEFT,TOP,RIGHT,BOTTOM/..."
#
# takes the other monitors' rectangles, as Windows places them.

# The form's back colour, &H007E7D7C&, as a screen pixel.
grey=7C7D7E

# The rectangle around the primary monitor and RECTS.
whole_desktop() { # whole_desktop RECTS
  tr '/' '\n' <<<"$1" | awk -F, -v sw="$sw" -v sh="$sh" 'BEGIN { l = 0; t = 0; r = sw; b = sh }
    { if ($1 < l) l = $1; if ($2 < t) t = $2; if ($3 > r) r = $3; if ($4 > b) b = $4 }
    END { printf "%d,%d,%d,%d\n", l, t, r, b }'
}

covered_monitors() { # covered_monitors RECTS
  local rects=$1 count r desktop s
  count=$(tr '/' '\n' <<<"$rects" | wc -l)
  start_panel
  desktop=$(whole_desktop "$rects")
  check "unlocked: no monitor is covered" "$(field covers "$(state)")" 0
  lock_with "x"
  expect_state "locked: every other monitor is covered ($rects)" covers="$count" coverrects="$rects" \
    $(kept_locked)
  for r in ${rects//\// }; do
    IFS=, read -r left top right bottom <<<"$r"
    grey_pixels=$(field count "$(probe colour $((left + 8)) $((top + 8)) 200 200 "$grey" ge 40000)")
    check "and shows the grey field over $r" "$grey_pixels" 40000
  done
  expect_panel_shown "and the panel shows on the primary monitor"

  # The first cover, pushed at as the panel's window is.
  for attack in hide minimize move resize notopmost region layered child-style enable send-destroy \
    parent-and-leave parent-and-wait owner-and-leave window-over display-change; do
    reply=$(intruder --cover "$attack")
    [[ $attack == window-over ]] && check "a window shown over a cover goes below it" "$(field covered "$reply")" 1
    expect_state "a cover under $attack comes back" covers="$count" coverrects="$rects" $(kept_locked)
  done

  # The release widens the confinement to every monitor, not the primary alone.
  type_and_enter "x"
  expect_state "unlocked: the covers go, and the pointer may go anywhere ($desktop)" covers=0 saver=0 \
    clip="$desktop"
  lock_with "x"
  expect_state "locked again: covered again" covers="$count" coverrects="$rects"
  exit_chord
  check "the exit chord ends the program" "$panel_status" 0
  s=$(settled_state)
  check "and takes the covers with it" "$(field covers "$s")" 0
  check "and leaves the pointer free on every monitor" "$(field clip "$s")" "$desktop"
}
