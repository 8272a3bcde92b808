# The Linux parts of the user's README (README.in): what a lock covers,
# how to start the program, and where the record of attempts goes.
set(KESTAVO_README_COVERS "the primary monitor (on Wayland the first output)")
set(KESTAVO_README_START [=[
Starting it
-----------
Start Kestavo from your desktop's menu, or type `kestavo` in a terminal of
your desktop session. It runs natively on Wayland compositors that offer
the layer shell (sway, river, Hyprland, labwc, wayfire) and on X11; under
a Wayland compositor without the layer shell it runs on Xwayland and
holds only against X programs, and says so.
]=])
set(KESTAVO_README_RECORD [=[
The record of attempts
----------------------
Every lock, every failed unlock attempt, every unlock and the emergency
exit is written to the system log, with the time and nothing of the
password, not even its length. To see who tried while you were away:

    journalctl -t kestavo

or, where a syslog daemon keeps files, /var/log/auth.log (the authpriv
facility).

What a lock holds and what it does not, on each desktop, is in the manual:
`man kestavo`.
]=])
set(KESTAVO_README_LICENCE "LICENSE (copyright in the Debian package) beside this file")
