# The Windows parts of the user's README (README.in): what a lock covers,
# how to start the program, and where the record of attempts goes.
set(KESTAVO_README_COVERS "the primary monitor")
set(KESTAVO_README_START [=[
Starting it
-----------
Unpack the zip anywhere and run kestavo.exe. It needs nothing but Windows
itself (Vista or later), and it writes no files and no settings.

While locked, the panel also withholds Win, Alt+Tab, Alt+Esc, Ctrl+Esc and
Ctrl+Shift+Esc from every program, and tells Windows that a screen saver
is running. Ctrl+Alt+Del always reaches the system, and from there Task
Manager can end the program.
]=])
set(KESTAVO_README_RECORD [=[
The record of attempts
----------------------
Every lock, every failed unlock attempt, every unlock and the emergency
exit is written to the Windows event log, with the time and nothing of the
password, not even its length: in the Event Viewer, Windows Logs >
Application, source "Kestavo" (event ids 1 locked, 2 wrong password,
3 unlocked, 4 emergency exit from a lock, 5 emergency exit while
unlocked).

Until the source is registered, the Event Viewer begins each event with
"The description for Event ID 2 from source Kestavo cannot be found";
Kestavo's words follow that remark. To register it, run this one command
once, in a Command Prompt opened as administrator, with the full path of
this folder in place of FOLDER:

  reg add HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Kestavo /v EventMessageFile /t REG_EXPAND_SZ /d "FOLDER\kestavo.exe" /f

The Event Viewer then shows Kestavo's words alone, from kestavo.exe itself:
if you move it, run the command again with its new folder. To take the
source away again:

  reg delete HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Kestavo /f
]=])
set(KESTAVO_README_LICENCE "LICENSE.txt")
