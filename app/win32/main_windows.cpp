#include "app/win32/run_panel.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return kestavo::win32::runPanel(instance); }
