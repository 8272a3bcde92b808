#include <cstdio>

// Until the X11 backend lands the panel can only be rendered to a file.
int runPanelOnDisplay() {
    std::fputs("kestavo: no display backend in this build; try --screenshot FILE.png\n", stderr);
    return 1;
}
