#!/usr/bin/env bash
# The panel as a user sees it, in every state: `kestavo --screenshot` of
# each row below must equal its committed reference picture in every
# pixel, but for a few edge pixels of a glyph one pixel off (at most one
# in 4,000), which FreeType's releases set differently (panel_parity says
# which). A change of look updates the pictures on purpose, in the same
# commit, with --update (scripts/make_screenshots.sh runs it too).
#
#   reference_pictures.sh KESTAVO PANEL_PARITY
#   reference_pictures.sh --update KESTAVO
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
update=
if [[ ${1:-} == --update ]]; then
    update=yes
    shift
fi
kestavo=${1:?usage: reference_pictures.sh [--update] KESTAVO [PANEL_PARITY]}
parity=${2:-}
[[ -n $update || -n $parity ]] || { echo "usage: reference_pictures.sh KESTAVO PANEL_PARITY" >&2; exit 2; }

# The four views the README shows, and the panel at a display's scale.
#         reference picture                         arguments after --screenshot FILE
pictures=("docs/panel-unlocked.png                   "
    "docs/panel-hover.png                            --hover"
    "docs/panel-locked.png                           --locked"
    "docs/panel-wrong-password.png                   --wrong"
    "tests/reference/panel-scale2.png                --scale 2"
    "tests/reference/panel-scale1.5-locked.png       --scale 1.5 --locked --screen 320x180")

work=$(mktemp -d -t kestavo-reference.XXXXXX)
keep=
trap '[[ -n $keep ]] || rm -rf "$work"' EXIT
failures=0
for row in "${pictures[@]}"; do
    read -r reference args <<<"$row"
    read -r -a args <<<"$args"
    if [[ -n $update ]]; then
        env -u DISPLAY -u WAYLAND_DISPLAY "$kestavo" --screenshot "$root/$reference" "${args[@]}"
        echo "made $reference"
        continue
    fi
    shot=$work/$(basename "$reference")
    what="--screenshot ${args[*]}"
    if ! env -u DISPLAY -u WAYLAND_DISPLAY "$kestavo" --screenshot "$shot" "${args[@]}"; then
        echo "FAIL $what: no picture"
        failures=$((failures + 1))
        continue
    fi
    # Every pixel, text too; the comparison says where they differ.
    if result=$("$parity" --whole "$root/$reference" "$shot" "$shot.diff.png" 2>&1); then
        echo "ok   $what is $reference"
        grep "forgiven" <<<"$result" | sed 's/^/     /' || true
    else
        echo "FAIL $what differs from $reference:"
        sed 's/^/     /' <<<"$result"
        echo "     see $shot (differences in red: $shot.diff.png)"
        failures=$((failures + 1))
        keep=yes
    fi
done
if ((failures > 0)); then
    echo "A change of look updates the pictures on purpose: bash tests/reference_pictures.sh --update KESTAVO"
fi
((failures == 0))
