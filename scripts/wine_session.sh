# A private desktop for Windows programs under Wine, sourced by
# scripts/test_windows.sh and bench/win32_bench.sh: Xvfb on a free display,
# openbox, and a Wine prefix of its own, made fresh and initialised before
# anything runs in it, with the panel's Chinese face names mapped to the
# installed GB2312 fonts.
#
#   wine_session_start WORK WIDTHxHEIGHT [MONITOR_WIDTH...]
#   wine_session_stop
#
# With monitor widths, the screen is divided into RandR monitors side by
# side, the first the primary (tests/win32/hold_monitors.py), and Wine reads
# them through Xinerama: its RandR driver sees Xvfb's one output only.
# Wine reads the monitors when its session starts, so a session is stopped
# and started again to change them. The prefix stays for the next session.

session_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
session_xvfb= session_openbox= session_monitors=
# What runs in the background dies with the script that started it, even
# when that is killed outright (the parent-death signal); Wine's programs
# go with the X server.
session_tied=(setpriv --pdeathsig KILL)

# Polls COMMAND... until it succeeds, for at most a minute; fails otherwise.
poll() {
  local deadline=$((SECONDS + 60))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

session_fonts_reg() {
  printf '\xff\xfe'
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"宋体"="AR PL SungtiL GB"' '"SimSun"="AR PL SungtiL GB"' \
    '"楷体_GB2312"="AR PL KaitiM GB"' '"KaiTi_GB2312"="AR PL KaitiM GB"' \
    '"仿宋_GB2312"="AR PL SungtiL GB"' '"FangSong_GB2312"="AR PL SungtiL GB"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' '"ShowCrashDialog"=dword:00000000' '' |
    iconv -f UTF-8 -t UTF-16LE
}

# The X11 driver's RandR use on or off; a .reg file, since `wine reg`
# cannot delete a value that is not there without failing.
session_xrandr_reg() { # session_xrandr_reg Y|N
  printf '\xff\xfe'
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' \
    "\"UseXRandR\"=\"$1\"" '' | iconv -f UTF-8 -t UTF-16LE
}

session_import() { # session_import FILE
  wine regedit /S "$(winepath -w "$1")" >/dev/null 2>&1
  wineserver -w
}

wine_session_start() { # wine_session_start WORK WIDTHxHEIGHT [MONITOR_WIDTH...]
  local work=$1 screen=$2
  shift 2
  export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Debian 13's Wine 10 aborts (free(): invalid pointer) whenever TMPDIR is
  # set, so the wineserver makes its folder in /tmp, on every release, and
  # wine_session_stop removes it.
  unset TMPDIR
  # Xvfb picks a free display number and writes it to fd 3.
  : >"$work/display"
  "${session_tied[@]}" Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  session_xvfb=$!
  poll test -s "$work/display" || { echo "wine_session: Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$(cat "$work/display")
  if (($#)); then
    "${session_tied[@]}" "$session_root/tests/win32/hold_monitors.py" "$@" >"$work/monitors.log" 2>&1 &
    session_monitors=$!
    poll grep -q '^ready' "$work/monitors.log" || { echo "wine_session: no monitors" >&2; return 1; }
  fi
  # openbox with no key bindings: its own take Alt+Tab before Wine sees it.
  sed '/<keyboard>/,/<\/keyboard>/{/<keyboard>/!{/<\/keyboard>/!d}}' /etc/xdg/openbox/rc.xml >"$work/openbox-rc.xml"
  "${session_tied[@]}" openbox --config-file "$work/openbox-rc.xml" >"$work/openbox.log" 2>&1 &
  session_openbox=$!
  if ! poll bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"; then
    echo "wine_session: openbox did not start:" >&2
    cat "$work/openbox.log" >&2
    return 1
  fi
  if [[ ! -d $WINEPREFIX ]]; then
    wineboot -i >"$work/wineboot.log" 2>&1
    wineserver -w
    session_fonts_reg >"$work/fonts.reg"
    session_import "$work/fonts.reg"
  fi
  session_xrandr_reg "$( (($#)) && echo N || echo Y)" >"$work/xrandr.reg"
  session_import "$work/xrandr.reg"
}

wine_session_stop() {
  if [[ -n ${WINEPREFIX:-} && -d $WINEPREFIX ]]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    # The wineserver's folder in /tmp, whose name (wine-XXXXXX) it keeps
    # in the prefix; the next wineserver makes a new one.
    local server_dir
    server_dir=$(cat "$WINEPREFIX/wineserver" 2>/dev/null || true)
    if [[ $server_dir == wine-?????? ]]; then rm -rf --one-file-system "/tmp/$server_dir"; fi
    rm -f "$WINEPREFIX/wineserver"
  fi
  local pid
  for pid in $session_monitors $session_openbox $session_xvfb; do kill "$pid" 2>/dev/null || true; done
  for pid in $session_monitors $session_openbox $session_xvfb; do wait "$pid" 2>/dev/null || true; done
  session_xvfb= session_openbox= session_monitors=
  return 0
}
