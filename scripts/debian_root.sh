#!/usr/bin/env bash
# Makes, once, a root of another Debian release and prints its path: the
# Debian 13 root runs today's compositors (sway 1.10, labwc 0.8) and their
# tools under bubblewrap, and builds and tests the project with that
# release's compiler and libraries; the Debian 12 root gives a Debian 13
# host the sway 1.7 of the input-inhibitor tests.
#
# A root lives in the user's cache, outside the checkout, at a path named
# by a short hash of what it is made from, so that every checkout on the
# machine shares it, and a root of another package list (an older or newer
# checkout's) is never replaced or deleted. It is made in a temporary
# folder and renamed into place, under a lock, so that two runs that start
# at once make it once and nobody ever sees a half-made root.
# Usage: debian_root.sh RELEASE          make it if needed, print its path
#        debian_root.sh RELEASE --find   print its path if it is ready, else say why
# RELEASE is 12 or 13.
set -euo pipefail

release=${1:-}
case $release in
13)
    suite=trixie
    packages=(
        sway labwc swaylock grim wtype wlr-randr swayidle libpam-wrapper # the compositors and their tools
        $(bash "$(dirname "$0")/setup.sh" build --list)                   # the build, unit and X11 tests
    )
    ;;
12)
    suite=bookworm
    packages=(sway)
    ;;
*)
    echo "usage: debian_root.sh 12|13 [--find]" >&2
    exit 2
    ;;
esac

# What the root is made from; mmdebstrap takes the mirror of its default.
stamp="mmdebstrap --variant=apt $suite ${packages[*]}"
cache=${XDG_CACHE_HOME:-$HOME/.cache}/kestavo
root=$cache/debian$release-root-$(sha256sum <<<"$stamp" | cut -c1-8)

ready() { [[ -f $root/.kestavo-stamp && $(<"$root/.kestavo-stamp") == "$stamp" ]]; }

if [[ ${2:-} == --find ]]; then
    ready || { echo "no Debian $release root made by: $stamp (bash scripts/debian_root.sh $release makes it)" >&2; exit 1; }
    echo "$root"
    exit 0
fi
if ready; then
    echo "$root"
    exit 0
fi
# 77: CTest counts a missing tool as a skipped test.
command -v mmdebstrap >/dev/null || { echo "missing mmdebstrap: cannot make the Debian $release root" >&2; exit 77; }

mkdir -p "$cache"
exec 9>"$root.lock"
flock 9
# Another run may have made it while this one waited for the lock.
if ! ready; then
    echo "debian_root: making $root (${packages[*]})" >&2
    new=$(mktemp -d "$root.new.XXXXXX")
    # What stands at this path is a root of this same list that was never
    # finished: a root of another list has another path.
    old=$root.old.$$
    trap 'rm -rf --one-file-system "$new" "$old"' EXIT
    mmdebstrap --quiet --variant=apt --include="$(IFS=,; echo "${packages[*]}")" "$suite" "$new" >&2
    # The compositors run as an unprivileged user, who must enter it.
    chmod 755 "$new"
    echo "$stamp" >"$new/.kestavo-stamp"
    if [[ -e $root ]]; then mv "$root" "$old"; fi
    mv "$new" "$root"
fi
echo "$root"
