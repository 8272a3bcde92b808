#!/usr/bin/env bash
# The command line as a user meets it: help, version, errors, screenshots.
set -u
kestavo=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
    if [[ $2 == "$3" ]]; then echo "ok   $1"; else echo "FAIL $1: got '$2', expected '$3'"; failures=$((failures + 1)); fi
}

env -u DISPLAY "$kestavo" --help >"$work/out" 2>&1
check "--help exits 0" $? 0
check "--help shows the usage" "$(head -c 22 "$work/out")" "Usage: kestavo [OPTION"

check "--version" "$(env -u DISPLAY "$kestavo" --version)" "kestavo $version"

env -u DISPLAY "$kestavo" --bogus >"$work/out" 2>"$work/err"
check "an unknown option exits 2" $? 2
check "and says which" "$(head -n1 "$work/err")" "kestavo: unrecognized option '--bogus'"

env -u DISPLAY "$kestavo" --backend wayland2 >/dev/null 2>"$work/err"
check "an unknown backend exits 2" $? 2
check "and says which" "$(head -n1 "$work/err")" "kestavo: invalid backend 'wayland2'"

check "--help names the backends" "$(env -u DISPLAY "$kestavo" --help | grep -c -- '--backend NAME')" 1
check "--help says what Xwayland holds" "$(env -u DISPLAY "$kestavo" --help | grep -c 'against X programs only')" 1

env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work" "$kestavo" --backend wayland >/dev/null 2>"$work/err"
check "no compositor exits 1" $? 1
check "and says so" "$(head -c 49 "$work/err")" "kestavo: cannot connect to the Wayland compositor"

env -u DISPLAY WAYLAND_DISPLAY=nowhere XDG_RUNTIME_DIR="$work" "$kestavo" >/dev/null 2>"$work/err"
check "without a compositor it falls back to X11" $? 1
check "and warns what X11 holds" "$(grep -c 'holds against X programs only' "$work/err")" 1

env -u DISPLAY "$kestavo" --screenshot >/dev/null 2>"$work/err"
check "a missing argument exits 2" $? 2

env -u DISPLAY "$kestavo" --screen 10x10 --screenshot "$work/x.png" >/dev/null 2>&1
check "a screen smaller than the panel exits 2" $? 2

env -u DISPLAY "$kestavo" --screenshot "$work/panel.png"
check "a screenshot needs no display" $? 0
check "and is the panel's size" "$(identify -format '%wx%h' "$work/panel.png")" "285x153"

env -u DISPLAY "$kestavo" --screenshot "$work/locked.png" --locked --screen 800x600
check "the locked view covers the screen" "$(identify -format '%wx%h' "$work/locked.png")" "800x600"

env -u DISPLAY "$kestavo" --screenshot /nonexistent/dir/x.png 2>"$work/err"
check "an unwritable file exits 1" $? 1

((failures == 0))
