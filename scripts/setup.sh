#!/usr/bin/env bash
# Installs what Kestavo needs on Debian 12, in two sets:
#
#   setup.sh run    building the panel and running it (scripts/run.sh)
#   setup.sh test   that, and everything the tests use (scripts/test.sh);
#                   also what it does with no argument
#   setup.sh build  what the debug build, its unit tests and the X11 tests
#                   take (the Debian 13 root of scripts/debian_root.sh)
#   setup.sh SET --list   print the set's packages, install nothing
#
# Quick when everything is there already: one dpkg-query, and apt-get only
# for what is missing. A new package goes on the line of what it serves.
set -euo pipefail

set_name=${1:-test}

# Building the panel and running it on the desktop.
run_packages=(
  cmake g++ make pkg-config                                           # the build
  libx11-dev libxcomposite-dev libxext-dev libxi-dev libxrandr-dev    # the X11 backend
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev    # the Wayland backend
  libpixman-1-dev libfreetype-dev libpng-dev libfontconfig-dev       # drawing, text, screenshots, a missing face's search
  libcairo2-dev                                                       # the desktop icons, drawn at build time
  libsodium-dev                                                       # the password's seal
  libpam0g-dev                                                        # --locked: the login password
  fonts-arphic-gbsn00lp fonts-arphic-gkai00mp                         # the panel's Chinese faces
)

# Showing the panel without a display, on a private Xvfb (scripts/run_panel.sh).
private_display_packages=(
  xvfb xdotool imagemagick
)

# The debug build's unit tests and benchmarks, and the X11 tests.
build_test_packages=(
  git libgtest-dev libgmock-dev googletest                            # unit and pixel tests
  libpango1.0-dev                                                     # the texts as pango drew them
  libxtst-dev i3lock                                                  # the benchmarks, the X11 tests' rival; i3lock beside the panel
  xauth xinput x11-utils x11-apps x11-xserver-utils x11-xkb-utils xserver-xephyr openbox  # X11 end to end
)

# Every other test, on top of the sets above.
test_packages=(
  bubblewrap                                                          # the system log, caught from outside
  libpam-wrapper xss-lock swayidle                                    # --locked: PAM without /etc, the idle tools
  sway wtype grim adwaita-icon-theme                                  # Wayland end to end, with a cursor theme
  mmdebstrap                                                          # the Debian 13 root of today's compositors
  g++-mingw-w64-x86-64 mingw-w64-tools wine wine64                    # the Windows build, under Wine
  dpkg-dev lintian desktop-file-utils gtk-update-icon-cache man-db unzip  # the packages
)

case $set_name in
run)
  packages=("${run_packages[@]}")
  # With a desktop to run on, no private display is needed.
  if [[ -z ${WAYLAND_DISPLAY:-} && -z ${DISPLAY:-} ]]; then packages+=("${private_display_packages[@]}"); fi
  ;;
build) packages=("${run_packages[@]}" "${private_display_packages[@]}" "${build_test_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${private_display_packages[@]}" "${build_test_packages[@]}" "${test_packages[@]}") ;;
*)
  echo "usage: setup.sh [run|test|build] [--list]" >&2
  exit 2
  ;;
esac

if [[ ${2:-} == --list ]]; then
  echo "${packages[*]}"
  exit 0
fi

# The installed ones among them, in one query; the rest are missing.
declare -A installed=()
while read -r package status; do
  [[ $status == "install ok installed" ]] && installed[$package]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null)
missing=()
for package in "${packages[@]}"; do
  [[ -n ${installed[$package]:-} ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
