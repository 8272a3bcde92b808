#!/usr/bin/env bash
# Makes, once, the Debian 13 root from which the Wayland end-to-end tests
# run today's compositors (sway 1.10, labwc 0.8) and their tools under
# bubblewrap, and prints its path. The root lives in the user's cache,
# outside the checkout, and is reused while its package list is unchanged.
# It is made in a temporary folder and renamed into place, under a lock,
# so that two runs that start at once make it once and nobody ever sees a
# half-made root.
# Usage: debian13_root.sh          make it if needed, print its path
#        debian13_root.sh --find   print its path if it is ready, else say why
set -euo pipefail

packages=(sway labwc swaylock grim wtype wlr-randr)
suite=trixie
mirror=http://deb.debian.org/debian
cache=${XDG_CACHE_HOME:-$HOME/.cache}/kestavo
root=$cache/debian13-root
# What the root is made from. A root whose stamp says otherwise is old.
stamp="mmdebstrap --variant=apt $suite ${packages[*]}"

ready() { [[ -f $root/.kestavo-stamp && $(<"$root/.kestavo-stamp") == "$stamp" ]]; }

if [[ ${1:-} == --find ]]; then
    ready || { echo "no Debian 13 root made by: $stamp (bash scripts/debian13_root.sh makes it)" >&2; exit 1; }
    echo "$root"
    exit 0
fi
if ready; then
    echo "$root"
    exit 0
fi
# 77: CTest counts a missing tool as a skipped test.
command -v mmdebstrap >/dev/null || { echo "missing mmdebstrap: cannot make the Debian 13 root" >&2; exit 77; }

mkdir -p "$cache"
exec 9>"$cache/debian13-root.lock"
flock 9
# Another run may have made it while this one waited for the lock.
if ! ready; then
    echo "debian13_root: making $root (${packages[*]})" >&2
    new=$(mktemp -d "$cache/debian13-root.new.XXXXXX")
    old=$cache/debian13-root.old.$$
    trap 'rm -rf --one-file-system "$new" "$old"' EXIT
    # No standard input: mmdebstrap would read mirrors from it.
    mmdebstrap --quiet --variant=apt --include="$(IFS=,; echo "${packages[*]}")" "$suite" "$new" "$mirror" \
        </dev/null >&2
    # The compositors run as an unprivileged user, who must enter it.
    chmod 755 "$new"
    echo "$stamp" >"$new/.kestavo-stamp"
    if [[ -e $root ]]; then mv "$root" "$old"; fi
    mv "$new" "$root"
fi
echo "$root"
