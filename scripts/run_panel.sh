#!/usr/bin/env bash
# Runs the panel binary given as the first argument. Under a Wayland
# compositor or on $DISPLAY when there is one: the panel chooses Wayland
# itself where the compositor offers layer shell. Without any display it
# starts a private Xvfb, shows the panel there,
# locks and unlocks it once through real input (xdotool), saves a
# screenshot of each state, prints their paths and cleans up after itself.
set -euo pipefail

kestavo=${1:?usage: run_panel.sh KESTAVO [OPTION]...}
shift

# With a display, or with options (--help, --screenshot), it is just the program.
if [[ -n ${WAYLAND_DISPLAY:-} || -n ${DISPLAY:-} || $# -gt 0 ]]; then
    exec "$kestavo" "$@"
fi

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "run_panel: $tool is missing; run scripts/setup.sh run" >&2; exit 1; }
done

shots=$(mktemp -d /tmp/kestavo-shots.XXXXXX)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -f "$shots/display"
}
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$shots/display" 2>"$shots/xvfb.log" &
pids+=($!)
for ((i = 0; i < 500; i++)); do
    [[ -s $shots/display ]] && break
    sleep 0.01
done
[[ -s $shots/display ]] || { echo "run_panel: Xvfb did not start (see $shots/xvfb.log)" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$shots/display")"
echo "No display: running the panel on a private Xvfb at $DISPLAY"

"$kestavo" &
kestavo_pid=$!
pids+=("$kestavo_pid")

window() { xdotool search --classname '^kestavo$' 2>/dev/null | head -n1; }
width() { xdotool getwindowgeometry "$(window)" | awk '/Geometry/ {split($2, s, "x"); print s[1]}'; }
wait_for() {
    local i
    for ((i = 0; i < 500; i++)); do
        "$@" && return 0
        sleep 0.01
    done
    echo "run_panel: the panel did not get there: $*" >&2
    exit 1
}
shown() { [[ -n $(window) ]]; }
width_is() { [[ $(width) == "$1" ]]; }

wait_for shown
sleep 0.2
import -window root "$shots/unlocked.png"

password=kestavo
xdotool type --delay 20 "$password"
xdotool key Return
wait_for width_is 1024
sleep 0.2
import -window root "$shots/locked.png"

xdotool type --delay 20 "$password"
xdotool key Return
wait_for width_is 285
xdotool key Escape
status=0
wait "$kestavo_pid" || status=$?
echo "Locked and unlocked once with the password '$password'; the panel ended with status $status."
echo "Screenshots:"
echo "  $shots/unlocked.png"
echo "  $shots/locked.png"
