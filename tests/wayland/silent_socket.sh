#!/usr/bin/env bash
# A Wayland socket that accepts and never answers, as a hung compositor
# would: kestavo waits about 2 s for its first answer, says so naming the
# socket, and falls back to X11 or ends with 1; a close signal that comes
# while it waits ends it. Runs without a display.
# Usage: silent_socket.sh KESTAVO PROBE
set -u
kestavo=$1
probe=$2
work=$(mktemp -d /tmp/kestavo-silent.XXXXXX)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# Two silent sockets: one that only listens, one that also sends its
# client SIGTERM the moment it comes.
"$probe" silent "$work/silent" >"$work/silent.log" &
pids+=($!)
"$probe" silent "$work/term" term >"$work/term.log" &
pids+=($!)
for ((i = 0; i < 2000; i++)); do
    [[ -S $work/silent && -S $work/term ]] && break
    sleep 0.01
done
[[ -S $work/silent && -S $work/term ]] || { echo "FAIL the silent sockets did not start"; exit 1; }

# run NAME SOCKET ARGUMENT...: kestavo's status and what it said. The
# timeout only keeps a hang from holding the suite.
run() {
    local name=$1 socket=$2
    shift 2
    status=0
    env -u DISPLAY WAYLAND_DISPLAY="$socket" timeout -s KILL 60 "$kestavo" "$@" >"$work/$name.out" 2>&1 || status=$?
    said=$(cat "$work/$name.out")
}

# status  how it ends and what it says                       socket          arguments
run forced "$work/silent" --backend=wayland
[[ $status == 1 ]] || fail "--backend=wayland on a silent socket ended with $status, not 1"
[[ $said == *"the Wayland compositor at $work/silent did not answer within 2 s"* ]] ||
    fail "--backend=wayland on a silent socket said: $said"

run chosen "$work/silent"
[[ $status == 1 ]] || fail "a silent socket with no X display ended with $status, not 1"
[[ $said == *"did not answer within 2 s: trying X11"* && $said == *"DISPLAY is not set"* ]] ||
    fail "a silent socket did not fall back to X11: $said"

# SIGTERM ends it by the signal, as it would any program.
run signalled "$work/term" --backend=wayland
[[ $status == 143 ]] || fail "SIGTERM while waiting for the compositor ended it with $status, not by the signal (143)"
[[ $said != *"did not answer"* ]] || fail "SIGTERM was not honoured at once: $said"

if ((failures == 0)); then echo "ok: a silent socket"; else exit 1; fi
