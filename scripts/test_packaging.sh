#!/usr/bin/env bash
# Checks what a user installs: `cmake --install` of the release build into a
# temporary prefix (the program, desktop entry, icon, man page, docs), the
# Debian package made from it, and the Windows zip.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What the tools write for themselves goes there too: lintian would leave
# an mldbm-elf-* file behind in the system's temporary folder on each run.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"

passes=0
failures=0
pass() { echo "  ok   $*"; passes=$((passes + 1)); }
fail() { echo "  FAIL $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION ACTUAL EXPECTED
  if [[ $2 == "$3" ]]; then pass "$1"; else fail "$1: got '$2', expected '$3'"; fi
}
# step DESCRIPTION COMMAND...: runs a command, showing its log only if it fails.
step() {
  local description=$1 log
  shift
  log=$work/step-$((passes + failures)).log
  if "$@" >"$log" 2>&1; then pass "$description"; else fail "$description"; tail -n 30 "$log"; fi
}
# The sorted list of files under a folder, relative to it.
files_under() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort); }
finish() {
  echo "packaging: $passes passed, $failures failed"
  exit $((failures > 0))
}

# The workflow presets' build steps run on every core too.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-${KESTAVO_JOBS:-$(nproc)}}
release=$root/build/release
step "the release build" bash -c 'cmake --preset release && cmake --build --preset release -j"${KESTAVO_JOBS:-$(nproc)}"'
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release/CMakeCache.txt")
[[ -n $version ]] || { fail "no project version in $release/CMakeCache.txt"; finish; }
# The about box's web address is the package's home page.
homepage=$(sed -n 's/.*website = "\(.*\)";.*/\1/p' panel/panel_settings.h)

echo "-- cmake --install"
prefix=$work/prefix
step "installs into a temporary prefix" cmake --install "$release" --prefix "$prefix"
icon_sides=(16 24 32 48 64 128 256)
icon_files() { # icon_files SUFFIX: every icon's path, each followed by SUFFIX
  local side
  for side in $(printf '%s\n' "${icon_sides[@]}" | LC_ALL=C sort); do
    printf 'share/icons/hicolor/%sx%s/apps/kestavo.png%s' "$side" "$side" "$1"
  done
}
check "installs the program, its PAM service, desktop entry, icons, man page and docs, and nothing else" \
  "$(files_under "$prefix" | tr '\n' ' ')" \
  "bin/kestavo etc/pam.d/kestavo libexec/kestavo/kestavo-pam-check libexec/kestavo/kestavo-wayland libexec/kestavo/kestavo-x11 share/applications/kestavo.desktop share/doc/kestavo/LICENSE share/doc/kestavo/README $(icon_files ' ')share/man/man1/kestavo.1 "
check "the installed program's --version" "$(env -u DISPLAY "$prefix/bin/kestavo" --version 2>&1)" "kestavo $version"
# The shared libraries a program links, sorted, each followed by a space.
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' '; }
check "its PAM child's program links PAM and the C library alone" \
  "$(needed "$prefix/libexec/kestavo/kestavo-pam-check")" "libc.so.6 libpam.so.0 "
# kestavo runs the program of the backend it chose in its place, so that
# the panel maps none of the other backend's libraries.
check "the Wayland panel's program links no library of X11's" \
  "$(needed "$prefix/libexec/kestavo/kestavo-wayland" | grep -oE 'lib(X|xcb)[^ ]*' | tr '\n' ' ')" ""
check "the X11 panel's program links no library of Wayland's" \
  "$(needed "$prefix/libexec/kestavo/kestavo-x11" | grep -oE 'libwayland[^ ]*' | tr '\n' ' ')" ""
check "the installed backend programs' --version" \
  "$(env -u DISPLAY "$prefix/libexec/kestavo/kestavo-wayland" --version; env -u DISPLAY "$prefix/libexec/kestavo/kestavo-x11" --version)" \
  "kestavo $version"$'\n'"kestavo $version"
check "the PAM service of --locked checks as a login does" "$(grep -v '^#' "$prefix/etc/pam.d/kestavo")" "@include common-auth"
step "the installed program's --screenshot, without a display" \
  env -u DISPLAY "$prefix/bin/kestavo" --screenshot "$work/panel.png"
check "and the screenshot is the panel" "$(identify -format '%wx%h' "$work/panel.png" 2>&1)" 285x153

readme=$prefix/share/doc/kestavo/README
check "the README is the user's, not the developers'" "$(head -n 1 "$readme")" "Kestavo, a desktop lock panel"
for topic in "Emergency exit" "stays in the box" "journalctl -t kestavo" "man kestavo"; do
  check "the README tells of '$topic'" "$(grep -c -- "$topic" "$readme")" 1
done
check "and names no build folder or picture" "$(grep -cE 'build/|\.png' "$readme")" 0

desktop=$prefix/share/applications/kestavo.desktop
# One main category, so the menu shows it once; Security wants System or
# Settings beside it.
check "desktop-file-validate finds nothing, not even a hint" \
  "$(desktop-file-validate "$desktop" 2>&1 | sed "s|^$desktop: ||"; echo "status $?")" "status 0"
for entry in Exec=kestavo Icon=kestavo Categories=System\;Security\;; do
  check "the desktop entry has $entry" "$(grep -Fx "$entry" "$desktop")" "$entry"
done
check "the desktop entry has a Chinese name" "$(grep -c '^Name\[zh_CN\]=.' "$desktop")" 1

for side in "${icon_sides[@]}"; do
  icon=$prefix/share/icons/hicolor/${side}x${side}/apps/kestavo.png
  check "the ${side}x${side} icon is a PNG of that size" "$(identify -format '%m %wx%h' "$icon" 2>&1)" "PNG ${side}x${side}"
done
icons=$prefix/share/icons/hicolor
check "the 32x32 icon has the very pixels of the skin's keys.ico" \
  "$(compare -metric AE "$icons/32x32/apps/kestavo.png" panel/skin/keys.ico null: 2>&1)" 0
# Every other size is the same pair of keys drawn for that size: smooth
# edges (a blown-up pixel picture has none), and shrunk to 32 pixels, the
# outline of keys.ico but for a few pixels at its rims.
convert panel/skin/keys.ico -alpha extract -threshold 50% "$work/keys-outline.png"
for side in 16 24 48 64 128 256; do
  icon=$icons/${side}x${side}/apps/kestavo.png
  smooth=$(convert "$icon" -alpha extract -fill black -opaque white -fill white +opaque black \
    -format '%[fx:int(mean*w*h+0.5)]' info:)
  check "the ${side}x${side} icon is drawn for its size: $smooth pixels of smooth edge, at least $side" \
    "$((smooth >= side))" 1
  convert "$icon" -resize 32x32 -alpha extract -threshold 50% "$work/outline-$side.png"
  outside=$(compare -metric AE "$work/outline-$side.png" "$work/keys-outline.png" null: 2>&1)
  check "and it shows the keys of keys.ico: shrunk to 32, its outline differs in $outside of 1024 pixels, at most 240" \
    "$((outside <= 240))" 1
done
cp -r "$icons" "$work/hicolor"
check "gtk-update-icon-cache takes the icons" \
  "$(gtk-update-icon-cache --force --ignore-theme-index "$work/hicolor" 2>&1; echo "status $?")" \
  "gtk-update-icon-cache: Cache file created successfully.
status 0"

page=$prefix/share/man/man1/kestavo.1
for locale in C C.UTF-8; do
  check "man --warnings finds nothing in the $locale locale" \
    "$(LC_ALL=$locale man --warnings -l "$page" 2>&1 >/dev/null)" ""
done
check "the man page names the version" "$(grep -c "^\.TH KESTAVO 1 .*\"kestavo $version\"" "$page")" 1
LC_ALL=C MANWIDTH=1000 man -l "$page" >"$work/page.txt" 2>/dev/null
missing=
for option in $(env -u DISPLAY "$prefix/bin/kestavo" --help | grep -oE -- '(^| )--?[a-zA-Z][a-z-]*' | sort -u) -h -V; do
  grep -qE -- "(^|[^-[:alnum:]])$option([^-[:alnum:]]|$)" "$work/page.txt" || missing+=" $option"
done
check "the man page documents every option of --help, and -h and -V" "${missing:-none missing}" "none missing"
for section in "EXIT STATUS" ENVIRONMENT FILES SECURITY EXAMPLES BUGS "SEE ALSO"; do
  check "the man page has $section" "$(grep -cE "^\.SH \"?$section\"?\$" "$page")" 1
done
for topic in XDG_RUNTIME_DIR WAYLAND_DISPLAY "stays in the password box" "journalctl -t kestavo" \
  "xset(1)" "xss-lock(1)" "i3lock(1)" "swaylock(1)" "screen saver is running"; do
  check "the man page tells of $topic" "$(grep -cF -- "$topic" "$work/page.txt" | sed 's/^[1-9][0-9]*$/yes/')" yes
done

echo "-- the Debian package"
deb=$release/kestavo_${version}_amd64.deb
rm -f "$deb"
step "cmake --workflow --preset deb" cmake --workflow --preset deb
check "is named kestavo_${version}_amd64.deb" "$([[ -f $deb ]] && echo yes)" yes
dpkg-deb -I "$deb" >"$work/info" 2>&1
field() { dpkg-deb -f "$deb" "$1" 2>&1; }
check "its version" "$(field Version)" "$version"
check "its section, where Debian keeps its screen lockers" "$(field Section)" x11
check "its home page is the about box's" "$(field Homepage)" "$homepage"
check "it has a maintainer" "$(field Maintainer | grep -c '^.* <[^@ ]*@[^@ ]*>$')" 1
check "a one-line and a long description" "$(field Description | awk 'NR == 1 { s = length($0) > 0 } NR > 1 { l++ } END { print s, (l > 0) }')" "1 1"
depends=$(field Depends)
for package in fonts-arphic-gbsn00lp fonts-arphic-gkai00mp libc6 libx11-6 libfreetype6 libpixman-1-0 libsodium23; do
  check "it depends on $package" "$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -cx "$package")" 1
done
# The texts come from FreeType alone: none of pango's stack, nor cairo.
for package in libcairo2 libpango-1.0-0 libpangocairo-1.0-0 libharfbuzz0b libfontconfig1 libglib2.0-0; do
  check "it does not depend on $package" "$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -cx "$package")" 0
done
check "it recommends fontconfig's library, which finds a stand-in for a missing face" "$(field Recommends)" libfontconfig1

step "apt could install it here: its dependencies exist" apt-get install --simulate "$deb"

unpacked=$work/deb
step "dpkg-deb -x unpacks it" dpkg-deb -x "$deb" "$unpacked"
check "it holds the installed files, its README, man page and changelog compressed, the licence as its copyright" \
  "$(files_under "$unpacked" | tr '\n' ' ')" \
  "etc/pam.d/kestavo usr/bin/kestavo usr/libexec/kestavo/kestavo-pam-check usr/libexec/kestavo/kestavo-wayland usr/libexec/kestavo/kestavo-x11 usr/share/applications/kestavo.desktop usr/share/doc/kestavo/README.gz usr/share/doc/kestavo/changelog.gz usr/share/doc/kestavo/copyright $(icon_files ' ' | sed 's|share/|usr/share/|g')usr/share/man/man1/kestavo.1.gz "
check "its PAM service is a conffile" "$(dpkg-deb -f "$deb" >/dev/null; dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" /etc/pam.d/kestavo
check "its README is the user's" "$(zcat "$unpacked/usr/share/doc/kestavo/README.gz" | cmp - "$readme" && echo same)" same
check "the unpacked program's --version" "$(env -u DISPLAY "$unpacked/usr/bin/kestavo" --version 2>&1)" "kestavo $version"
check "the changelog names the version" \
  "$(zcat "$unpacked/usr/share/doc/kestavo/changelog.gz" | head -n 1)" "kestavo ($version) unstable; urgency=medium"
check "the copyright file carries the licence" \
  "$(grep -c '^ Permission is hereby granted' "$unpacked/usr/share/doc/kestavo/copyright")" 1
# lintian warns that it runs as root, which is how CI runs it; the tags go
# to the log either way. Two info tags stay: the compiler's .comment
# section, and words in the binary's string table that are no words.
lintian --pedantic --display-info "$deb" >"$work/lintian" 2>&1
status=$?
grep -E '^[EWIPX]: ' "$work/lintian" | sed 's/^/  lintian: /'
check "lintian --pedantic runs" "$status" 0
check "and has no tag but the .comment section and spelling false positives (no hardening tag)" \
  "$(grep -E '^[EWIPX]: ' "$work/lintian" | grep -vE '^I: kestavo: (binary-has-unneeded-section \.comment|spelling-error-in-binary) ' | sed 's/^/  /')" ""

echo "-- the Windows zip"
zip=$root/build/windows/kestavo-${version}-win64.zip
# One Windows build at a time: scripts/test_windows.sh takes the same lock.
mkdir -p "$root/build"
exec 9>"$root/build/windows.lock"
flock 9
rm -f "$zip"
step "cmake --workflow --preset windows" cmake --workflow --preset windows
flock -u 9
check "is named kestavo-${version}-win64.zip" "$([[ -f $zip ]] && echo yes)" yes
unzip -l "$zip" 2>&1 | sed 's/^/  /'
check "holds kestavo.exe, the README and the licence, and nothing else" \
  "$(unzip -Z1 "$zip" 2>&1 | LC_ALL=C sort | tr '\n' ' ')" \
  "kestavo-$version-win64/LICENSE.txt kestavo-$version-win64/README.txt kestavo-$version-win64/kestavo.exe "
unzip -q "$zip" -d "$work/zip" 2>/dev/null
exe=$work/zip/kestavo-$version-win64/kestavo.exe
readme_txt=$work/zip/kestavo-$version-win64/README.txt
for topic in "Emergency exit" "run kestavo.exe" "Windows event log" "stays in the box"; do
  check "README.txt tells of '$topic'" "$(grep -c -- "$topic" "$readme_txt")" 1
done
for text in README.txt LICENSE.txt; do
  check "$text has Windows line ends" "$(grep -vc $'\r$' "$work/zip/kestavo-$version-win64/$text")" 0
done
check "its kestavo.exe is the one the Windows tests run" \
  "$(cmp "$exe" "$root/build/windows/app/win32/kestavo.exe" 2>&1 && echo same)" same
check "whose version resource gives the version" \
  "$(strings -el "$exe" 2>/dev/null | grep -A1 -x ProductVersion | tail -n 1)" "$version"

finish
