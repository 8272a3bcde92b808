#!/usr/bin/env bash
# kestavo --locked as a session locker under a private headless compositor:
# PAM through libpam_wrapper and pam_matrix (a test password for the current
# user, nothing under /etc touched), --fork checked at the moment it
# returns, and swayidle starting the lock after a second of idle.
# Usage: session_lock.sh KESTAVO PROBE COMPOSITOR CASE, as e2e.sh.
set -euo pipefail
export MAGICK_THREAD_LIMIT=1

kestavo_bin=$1
probe=$2
compositor=$3
case_name=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

wrapper=/usr/lib/x86_64-linux-gnu/libpam_wrapper.so
matrix=/usr/lib/x86_64-linux-gnu/pam_wrapper/pam_matrix.so
[[ -f $wrapper && -f $matrix ]] || skip "missing libpam-wrapper"
password="Schlummer 42"
mkdir "$work/pam"
echo "$(id -un):$password:kestavo" >"$work/pam/passdb"
printf 'auth required %s passdb=%s\naccount required %s passdb=%s\n' \
    "$matrix" "$work/pam/passdb" "$matrix" "$work/pam/passdb" >"$work/pam/kestavo"
pam_env=(LD_PRELOAD="$wrapper" PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR="$work/pam")

# Locked as the session is: covered, and the compositor's own shortcut
# withheld where a session lock withholds it.
session_locked() {
    covered && locked_text || return 1
    if has_session_lock; then
        shortcut
        ! shortcut_ran || fail "the compositor's shortcut ran while locked"
    fi
}

case_start_locked() {
    kestavo_env=("${pam_env[@]}")
    launch_kestavo --locked
    eventually covered || fail "kestavo --locked did not cover the output"
    eventually locked_text || fail "the locked panel does not show"
    session_locked || fail "the session is not locked"
    type_text wrong
    key Return
    eventually red_message || fail "a wrong password did not blink"
    covered || fail "a wrong password uncovered the output"
    eventually blink_over || fail "the blink did not end"
    type_text "$password"
    key Return
    # The box of the failed attempt, then the end with 0.
    eventually uncovered || fail "the right password did not unlock"
    key Return
    eventually ended || fail "the program did not end after the unlock"
    [[ $(exit_status) == 0 ]] || fail "the unlocked session lock did not end with 0"
}

# --fork returns once the lock holds: at that moment the output is covered.
case_fork_returns_locked() {
    local status=0
    env "${pam_env[@]}" "$kestavo_bin" --locked --fork >"$work/fork.out" 2>"$work/kestavo.err" || status=$?
    ((status == 0)) || fail "kestavo --locked --fork ended with $status: $(cat "$work/kestavo.err")"
    covered || fail "--fork returned before the output was covered"
    eventually locked_text || fail "the locked panel does not show"
    session_locked || fail "the session is not locked"
    kestavo_pid=$(pgrep -n -f -- "$kestavo_bin --locked --fork" || true)
    [[ -n $kestavo_pid ]] || fail "no forked lock"
    pids+=("$kestavo_pid")
    local again=0
    env "${pam_env[@]}" "$kestavo_bin" --locked 2>"$work/second.err" || again=$?
    ((again == 0)) || fail "a second --locked ended with $again: $(cat "$work/second.err")"
    (($(wc -l <"$work/second.err") <= 1)) || fail "the second --locked said more: $(cat "$work/second.err")"
    type_text "$password"
    key Return
    eventually uncovered || fail "the right password did not unlock"
}

# The README's idle line, with a second for five minutes.
case_swayidle() {
    [[ $compositor == sway* ]] || skip "does not apply: labwc's idle protocol is not what the host's swayidle 1.8 speaks to"
    need swayidle
    "${tied[@]}" env "${pam_env[@]}" swayidle -w timeout 1 "$kestavo_bin --locked -f" >"$work/swayidle.log" 2>&1 &
    pids+=($!)
    eventually covered || fail "swayidle did not start the lock after a second of idle: $(cat "$work/swayidle.log")"
    eventually locked_text || fail "the locked panel does not show"
    kestavo_pid=$(pgrep -n -f -- "$kestavo_bin --locked -f" || true)
    [[ -n $kestavo_pid ]] || fail "no lock running"
    pids+=("$kestavo_pid")
    type_text "$password"
    key Return
    eventually uncovered || fail "the right password did not unlock"
}

declare -F "case_$case_name" >/dev/null || { echo "unknown case $case_name" >&2; exit 2; }
start_compositor
"case_$case_name"
echo "ok [$case_name]"
