#!/usr/bin/env bash
# The record of attempts as the system log receives it from the real
# program. kestavo runs on a private Xvfb inside bubblewrap, which gives it
# a /dev/log of its own: the socket of syslog_reader, which writes down
# every message. The machine's own log and /dev are not touched.
#
#   system_log.sh KESTAVO PROBE SYSLOG_READER
set -euo pipefail

real_kestavo=$1
probe=$2
reader=$3
case_name=record
with_wm=
source "$(dirname "${BASH_SOURCE[0]}")/../x11/lib.sh"

password="sesam 1234"
socket=$work/log.socket
"$reader" "$socket" >"$work/syslog" 2>"$work/reader.err" &
pids+=($!)
eventually test -S "$socket" || fail "the log reader did not start: $(cat "$work/reader.err")"

# The program as lib.sh starts it, inside its own /dev with our socket.
kestavo_bin=$work/kestavo-with-private-log
cat >"$kestavo_bin" <<EOF
#!/bin/sh
exec bwrap --bind / / --dev /dev --bind "$socket" /dev/log --die-with-parent -- "$real_kestavo" "\$@"
EOF
chmod +x "$kestavo_bin"

start_display
start_kestavo
lock "$password"
watch_blink
type_text "nope"
xdotool key Return
blinked
# A wrong password stays in the box: erase it first.
xdotool key --repeat 4 BackSpace
unlock "$password"
lock "$password"
xdotool mousemove $((px + 225)) $((py + 95)) mousedown 1 mousedown 3 mousemove $((px + 228)) $((py + 98))
eventually ended || fail "the exit chord did not end the program"
xdotool mouseup 3 mouseup 1
ended_with 0 "the exit chord"

# Each line as syslog(3) sends it: priority (authpriv: 80, plus 6 for
# information or 5 for a notice), the time, the program and its pid, the words.
expected=(
  "<86> locked"
  "<85> unlock refused: wrong password"
  "<86> unlocked with the password"
  "<86> locked"
  "<85> emergency exit: the lock was released without the password"
)
lines() { wc -l <"$work/syslog"; }
eventually test "$(lines)" -ge "${#expected[@]}" || fail "the log got $(lines) lines, not ${#expected[@]}"
stamp='[A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]'
got=$(sed -E "s/^(<[0-9]+>)$stamp kestavo\\[[0-9]+\\]: /\\1 /" "$work/syslog")
[[ $got == "$(printf '%s\n' "${expected[@]}")" ]] ||
  fail "the log holds, with the time and pid taken out:$(printf '\n  %s' "$got") instead of:$(printf '\n  %s' "${expected[@]}")"
echo "the system log got:"
sed 's/^/  /' "$work/syslog"
# Nothing of the password: not the words, not their length.
for secret in sesam 1234 "${#password}"; do
  if grep -F -- "$secret" <(sed -E "s/^<[0-9]+>$stamp kestavo\\[[0-9]+\\]: //" "$work/syslog"); then
    fail "the log holds '$secret'"
  fi
done
echo "ok: every lock, failed attempt, unlock and the emergency exit, with the time, and nothing of the password"
