#!/usr/bin/env bash
# The command line as a user meets it: help, version, errors, screenshots.
# Every run is without a display, as on a server or in CI.
set -u
kestavo=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
    if [[ $2 == "$3" ]]; then echo "ok   $1"; else echo "FAIL $1: got '$2', expected '$3'"; failures=$((failures + 1)); fi
}
# expect STATUS TEXT ARGUMENT...: kestavo ends with STATUS, and what it
# prints (output and errors) holds TEXT.
expect() {
    local status=$1 text=$2 out code=0
    shift 2
    out=$(env -u DISPLAY "$kestavo" "$@" 2>&1) || code=$?
    local run="kestavo ${*:-with no arguments}"
    check "$run exits $status" "$code" "$status"
    if [[ $out != *"$text"* ]]; then
        echo "FAIL $run: the output lacks '$text':"
        sed 's/^/     /' <<<"$out"
        failures=$((failures + 1))
    fi
}

#      status  what it says                                             arguments
expect 0 "Usage: kestavo [OPTION]..."                                  --help
expect 0 "Usage: kestavo [OPTION]..."                                  -h
expect 0 "kestavo $version"                                            --version
expect 0 "kestavo $version"                                            -V
expect 2 "kestavo: unrecognized option '--bogus'"                      --bogus
# Every argument is checked before any is acted on, --help and --version too.
expect 2 "kestavo: unrecognized option '--bogus'"                      --version --bogus
expect 2 "kestavo: unrecognized option '--bogus'"                      --help --bogus
expect 2 "kestavo: unexpected argument 'panel.png'"                    -V panel.png
expect 2 "option '--screenshot' requires an argument"                  -h --screenshot
expect 2 "invalid scale '9'"                                           --version --scale 9
expect 0 "kestavo $version"                                            --version --help
expect 0 "Usage: kestavo [OPTION]..."                                  --help --version
expect 2 "kestavo: unrecognized option '-x'"                           -x
expect 2 "kestavo: unexpected argument 'panel.png'"                    panel.png
expect 2 "Try 'kestavo --help'"                                        panel.png
expect 2 "option '--screenshot' requires an argument"                  --screenshot
expect 2 "option '--screenshot' needs a file name"                     --screenshot=
expect 2 "option '--locked' doesn't allow an argument"                 --locked=yes --screenshot "$work/a.png"
expect 2 "invalid screen size '800x600junk'"                           --screenshot "$work/a.png" --screen 800x600junk
expect 2 "invalid screen size '800x'"                                  --screenshot "$work/a.png" --screen 800x
expect 2 "invalid screen size '+800x600'"                              --screenshot "$work/a.png" --screen +800x600
expect 2 "from 285x153 to 8192x8192"                                   --screenshot "$work/a.png" --screen 10x10
# Refused before a byte of the 16384 x 16384 image is taken.
expect 2 "invalid screen size '16384x16384'"                           --screenshot="$work/a.png" --screen=16384x16384
expect 2 "option '--screen' goes with --screenshot"                    --screen 800x600
# Without --screenshot, --locked is a session locker's lock; its options
# go with it alone.
expect 1 "no display to show the panel on"                             --locked
expect 2 "option '--fork' goes with --locked"                          --fork
expect 2 "option '--fork' goes with --locked"                          -f
expect 2 "option '--exit-chord' goes with --locked"                    --exit-chord
expect 2 "option '--fork' goes with --locked, not with --screenshot"   --locked -f --screenshot "$work/a.png"
expect 2 "option '--fork' doesn't allow an argument"                   --locked --fork=yes
expect 2 "option '--hover' goes with --screenshot"                     --hover
expect 2 "option '--scale' goes with --screenshot"                     --scale 2
expect 2 "invalid scale '5': give a number from 1 to 4, such as 2 or 1.5" --screenshot "$work/a.png" --scale 5
expect 2 "invalid scale '0.5'"                                         --screenshot "$work/a.png" --scale 0.5
expect 2 "invalid scale '1.5x'"                                        --screenshot "$work/a.png" --scale=1.5x
expect 1 "cannot write '/nonexistent/dir/x.png': No such file or directory" --screenshot /nonexistent/dir/x.png
mkdir "$work/folder.png"
expect 1 "cannot write '$work/folder.png': Is a directory"             --screenshot "$work/folder.png"
expect 2 "kestavo: unexpected argument '--help'"                       -- --help
expect 2 "kestavo: unexpected argument 'panel.png'"                    --screenshot "$work/a.png" -- panel.png
expect 2 "the screenshot 'shot.jpg' would not be a PNG file: give a name ending in .png" --screenshot shot.jpg
expect 2 "the screenshot 'png' would not be a PNG file"                --screenshot=png
expect 2 "option '--screen' goes with --locked or --wrong"             --screenshot "$work/a.png" --screen 800x600
expect 2 "option '--screen' goes with --locked or --wrong"             --screenshot "$work/a.png" --hover --screen 800x600
expect 1 "DISPLAY is not set"
expect 1 "kestavo: run it inside a desktop session"
expect 0 ""                                                            --screenshot "$work/panel.png"
expect 0 ""                                                            --screenshot="$work/locked.png" --locked --screen=800x600
expect 0 ""                                                            --screenshot "$work/wrong.PNG" --wrong --screen 700x500 --

code=0
out=$(DISPLAY=:65000 "$kestavo" 2>&1) || code=$?
check "an unreachable display exits 1" "$code" 1
check "and says which, and what to do instead" "$out" "kestavo: error: cannot open display ':65000'
kestavo: run it inside a desktop session, where WAYLAND_DISPLAY or DISPLAY names the display"
check "a user meets no developer's hint without --help" "$(grep -c -- --screenshot <<<"$out")" 0

help=$("$kestavo" --help)
for topic in "  Enter " "  Esc " "  F1 " "  Tab " "Emergency exit: hold the left and right mouse buttons" \
    "Exit status:" "  0  " "  1  " "  2  " "A wrong password stays in the box" "Shift+Home and then Backspace" \
    "  Home, End, Left, Right  move in the password box" "journalctl -t kestavo" \
    "--screenshot=FILE  render the panel" "  --                 end the options"; do
    check "--help tells of '$topic'" "$(grep -qF -- "$topic" <<<"$help" && echo yes)" yes
done

check "a screenshot is the panel's size" "$(identify -format '%wx%h' "$work/panel.png")" "285x153"

expect 2 "kestavo: invalid backend 'wayland2': give wayland or x11"    --backend wayland2
for topic in "--backend=NAME" "against X programs only"; do
    check "--help tells of '$topic'" "$(grep -qF -- "$topic" <<<"$help" && echo yes)" yes
done

code=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work" "$kestavo" --backend wayland 2>&1) || code=$?
check "no compositor exits 1" "$code" 1
check "and says so" "$(head -c 56 <<<"$out")" "kestavo: error: cannot connect to the Wayland compositor"
check "naming the socket it tried" "$(grep -c "at $work/wayland-0: No such file or directory" <<<"$out")" 1

# libwayland's own complaint about a missing XDG_RUNTIME_DIR comes behind the prefix.
code=0
out=$(env -u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-7 "$kestavo" --backend wayland 2>&1) || code=$?
check "without XDG_RUNTIME_DIR it exits 1" "$code" 1
check "naming what it tried" "$(grep -c 'at $XDG_RUNTIME_DIR/wayland-7 ($XDG_RUNTIME_DIR is not set)' <<<"$out")" 1
check "every line it prints is its own" "$(grep -vc '^kestavo: ' <<<"$out")" 0

code=0
out=$(env -u DISPLAY WAYLAND_DISPLAY=nowhere XDG_RUNTIME_DIR="$work" "$kestavo" 2>&1) || code=$?
check "without a compositor it falls back to X11, which is not there either" "$code" 1
check "and warns what X11 holds" "$(grep -c 'holds against X programs only' <<<"$out")" 1
check "the locked view covers the screen" "$(identify -format '%wx%h' "$work/locked.png")" "800x600"
check "and so does the wrong password's" "$(identify -format '%wx%h' "$work/wrong.PNG")" "700x500"
"$kestavo" --screenshot "$work/double.png" --scale 2
"$kestavo" --screenshot "$work/half.png" --scale 1.5 --locked --screen 853x683
check "at scale 2 the panel has twice the pixels" "$(identify -format '%wx%h' "$work/double.png")" "570x306"
check "at 1.5 the screen's too, rounded" "$(identify -format '%wx%h' "$work/half.png")" "1280x1025"
check "a refused screenshot writes no file" "$(ls "$work" | grep -c '^a\.png$')" 0

((failures == 0))
