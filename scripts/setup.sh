#!/usr/bin/env bash
# Installs what building, running and testing Kestavo needs on Debian 12.
# Quick when everything is there already: it only asks apt for what is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config git
  libgtest-dev libgmock-dev googletest
  libx11-dev libxrandr-dev libxfixes-dev libxtst-dev libcairo2-dev libpango1.0-dev libfontconfig-dev libsodium-dev
  fonts-arphic-gbsn00lp fonts-arphic-gkai00mp
  xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils xserver-xephyr openbox imagemagick i3lock
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev sway wtype grim
  g++-mingw-w64-x86-64 mingw-w64-tools wine wine64
  dpkg-dev lintian desktop-file-utils man-db unzip
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
