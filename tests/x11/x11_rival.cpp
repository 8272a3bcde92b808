// A hostile X client for the end-to-end tests: it does to the panel's
// windows what any other program on the display may do, to see the lock
// hold. Each command acts once and exits, unless it says it stays.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

int usage() {
    std::fputs(
        "usage: x11_rival COMMAND\n"
        "  unmap WIN | map WIN | unmap-map WIN | lower WIN\n"
        "  move WIN X Y | resize WIN W H\n"
        "  reparent WIN             into a window of ours; stays until killed\n"
        "  confine unmap|destroy|move|lower\n"
        "                           the panel's confining window\n"
        "  cover unmap|destroy|move|lower\n"
        "                           the lock's cover of the other monitors\n"
        "  unmap-grab WIN           unmap WIN and grab keyboard and pointer in one\n"
        "                           flush; print both results, then every key and\n"
        "                           button that reaches it; stays until killed\n"
        "  fake-wm WIN              a window manager that clears WIN's override-\n"
        "                           redirect, unmaps it and swallows every map\n"
        "                           request; stays until killed\n"
        "  border WIN N             set WIN's border width\n"
        "  shape WIN bounding|input empty the shape of WIN\n"
        "  confine-shape bounding|input\n"
        "                           empty the shape of the confining window\n"
        "  grab-pointer             a pointer grab with no confine window\n"
        "  grab-keyboard            a keyboard grab\n"
        "  forge WIN motion X Y STATE | key KEYSYM | button N X Y | destroy | unmap\n"
        "                           events sent with XSendEvent (a key or a\n"
        "                           button is pressed and released)\n",
        stderr);
    return 2;
}

Window parseWindow(const char* text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

Window findNamed(Display* display, const char* name) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return None;
    for (unsigned i = 0; i < count && found == None; ++i) {
        char* text = nullptr;
        if (XFetchName(display, children[i], &text) && text != nullptr) {
            if (std::strcmp(text, name) == 0) found = children[i];
            XFree(text);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

const char* grabName(int status) {
    switch (status) {
    case GrabSuccess: return "GrabSuccess";
    case AlreadyGrabbed: return "AlreadyGrabbed";
    case GrabNotViewable: return "GrabNotViewable";
    case GrabFrozen: return "GrabFrozen";
    default: return "GrabInvalidTime";
    }
}

int reparent(Display* display, Window target) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    Window holder = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, holder);
    XReparentWindow(display, target, holder, 0, 0);
    XSync(display, False);
    std::puts("reparented");
    std::fflush(stdout);
    for (;;) pause();
}

// The lock's other windows, found by their names.
int attackNamed(Display* display, const char* name, const std::string& how) {
    Window window = findNamed(display, name);
    if (window == None) {
        std::fprintf(stderr, "x11_rival: no window named '%s'\n", name);
        return 1;
    }
    if (how == "unmap") {
        XUnmapWindow(display, window);
    } else if (how == "destroy") {
        XDestroyWindow(display, window);
    } else if (how == "move") {
        XMoveResizeWindow(display, window, 100, 100, 4000, 4000);
    } else if (how == "lower") {
        XLowerWindow(display, window);
    } else {
        return usage();
    }
    XSync(display, False);
    return 0;
}

// What a key logger would do: take the input the moment the lock's window
// is gone, then read whatever the user types.
int unmapGrab(Display* display, Window target) {
    Window root = DefaultRootWindow(display);
    XUnmapWindow(display, target);
    int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                               CurrentTime);
    std::printf("keyboard %s pointer %s\n", grabName(keyboard), grabName(pointer));
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) std::printf("key %u\n", event.xkey.keycode);
        if (event.type == ButtonPress) std::printf("button %u\n", event.xbutton.button);
        std::fflush(stdout);
    }
}

bool redirectFailed = false;

int noteRedirectFailure(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) redirectFailed = true;
    return 0;
}

// Where another window manager runs, the redirect fails: the rest of the
// attack is the same.
int fakeWindowManager(Display* display, Window target) {
    Window root = DefaultRootWindow(display);
    XSetErrorHandler(noteRedirectFailure);
    XSelectInput(display, root, SubstructureRedirectMask);
    XSync(display, False);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = False;
    XChangeWindowAttributes(display, target, CWOverrideRedirect, &attributes);
    XUnmapWindow(display, target);
    XSync(display, False);
    std::puts(redirectFailed ? "another window manager runs" : "redirecting");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) std::printf("swallowed a map of 0x%lx\n", event.xmaprequest.window);
        std::fflush(stdout);
    }
}

int shape(Display* display, Window target, const std::string& kind) {
    if (kind != "bounding" && kind != "input") return usage();
    XShapeCombineRectangles(display, target, kind == "bounding" ? ShapeBounding : ShapeInput, 0, 0, nullptr, 0,
                            ShapeSet, Unsorted);
    XSync(display, False);
    return 0;
}

int forge(Display* display, Window target, int argc, char** argv) {
    std::string what = argv[0];
    XEvent event{};
    long mask = NoEventMask;
    Window root = DefaultRootWindow(display);
    if (what == "motion" && argc == 4) {
        XMotionEvent& m = event.xmotion;
        m.type = MotionNotify;
        m.window = target;
        m.root = root;
        m.x = m.x_root = std::atoi(argv[1]);
        m.y = m.y_root = std::atoi(argv[2]);
        m.state = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 0));
        m.same_screen = True;
        mask = PointerMotionMask;
    } else if (what == "key" && argc == 2) {
        KeySym keysym = XStringToKeysym(argv[1]);
        XKeyEvent& k = event.xkey;
        k.type = KeyPress;
        k.window = target;
        k.root = root;
        k.keycode = XKeysymToKeycode(display, keysym);
        k.same_screen = True;
        mask = KeyPressMask;
    } else if (what == "button" && argc == 4) {
        XButtonEvent& b = event.xbutton;
        b.type = ButtonPress;
        b.window = target;
        b.root = root;
        b.button = static_cast<unsigned>(std::atoi(argv[1]));
        b.x = b.x_root = std::atoi(argv[2]);
        b.y = b.y_root = std::atoi(argv[3]);
        b.same_screen = True;
        mask = ButtonPressMask;
    } else if (what == "destroy" && argc == 1) {
        event.xdestroywindow.type = DestroyNotify;
        event.xdestroywindow.event = target;
        event.xdestroywindow.window = target;
        mask = StructureNotifyMask;
    } else if (what == "unmap" && argc == 1) {
        event.xunmap.type = UnmapNotify;
        event.xunmap.event = target;
        event.xunmap.window = target;
        mask = StructureNotifyMask;
    } else {
        return usage();
    }
    XSendEvent(display, target, True, mask, &event);
    if (what == "key") {
        event.xkey.type = KeyRelease;
        XSendEvent(display, target, True, KeyReleaseMask, &event);
    } else if (what == "button") {
        event.xbutton.type = ButtonRelease;
        XSendEvent(display, target, True, ButtonReleaseMask, &event);
    }
    XSync(display, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("x11_rival: cannot open display\n", stderr);
        return 2;
    }
    std::string command = argv[1];
    Window root = DefaultRootWindow(display);
    int status = 0;
    if (command == "unmap" && argc == 3) {
        XUnmapWindow(display, parseWindow(argv[2]));
    } else if (command == "map" && argc == 3) {
        XMapWindow(display, parseWindow(argv[2]));
    } else if (command == "unmap-map" && argc == 3) {
        XUnmapWindow(display, parseWindow(argv[2]));
        XMapWindow(display, parseWindow(argv[2]));
    } else if (command == "lower" && argc == 3) {
        XLowerWindow(display, parseWindow(argv[2]));
    } else if (command == "move" && argc == 5) {
        XMoveWindow(display, parseWindow(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    } else if (command == "resize" && argc == 5) {
        XResizeWindow(display, parseWindow(argv[2]), static_cast<unsigned>(std::atoi(argv[3])),
                      static_cast<unsigned>(std::atoi(argv[4])));
    } else if (command == "unmap-grab" && argc == 3) {
        status = unmapGrab(display, parseWindow(argv[2]));
    } else if (command == "fake-wm" && argc == 3) {
        status = fakeWindowManager(display, parseWindow(argv[2]));
    } else if (command == "border" && argc == 4) {
        XSetWindowBorderWidth(display, parseWindow(argv[2]), static_cast<unsigned>(std::atoi(argv[3])));
    } else if (command == "shape" && argc == 4) {
        status = shape(display, parseWindow(argv[2]), argv[3]);
    } else if (command == "confine-shape" && argc == 3) {
        Window window = findNamed(display, "kestavo pointer confinement");
        status = window == None ? 1 : shape(display, window, argv[2]);
    } else if (command == "reparent" && argc == 3) {
        status = reparent(display, parseWindow(argv[2]));
    } else if (command == "confine" && argc == 3) {
        status = attackNamed(display, "kestavo pointer confinement", argv[2]);
    } else if (command == "cover" && argc == 3) {
        status = attackNamed(display, "kestavo screen cover", argv[2]);
    } else if (command == "grab-pointer" && argc == 2) {
        int result = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                  CurrentTime);
        if (result == GrabSuccess) XUngrabPointer(display, CurrentTime);
        std::puts(grabName(result));
    } else if (command == "grab-keyboard" && argc == 2) {
        int result = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (result == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
        std::puts(grabName(result));
    } else if (command == "forge" && argc >= 4) {
        status = forge(display, parseWindow(argv[2]), argc - 3, argv + 3);
    } else {
        status = usage();
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
