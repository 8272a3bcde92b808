// A hostile X client for the end-to-end tests: it does to the panel's
// windows what any other program on the display may do, to see the lock
// hold. Each command acts once and exits, unless it says it stays.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/XTest.h>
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
        "  xi-focus DEVICE WIN      give the focus of the master keyboard DEVICE\n"
        "                           (by name) to WIN\n"
        "  xi-type POINTER TEXT     type TEXT (ASCII, \\n for Return) through the\n"
        "                           XTest keyboard of the master pair of POINTER\n"
        "  xi-grab-slaves           grab every slave keyboard (XInput 2); print the\n"
        "                           results on one line, then every key that reaches\n"
        "                           it; stays until killed\n"
        "  redirect WIN | redirect-children\n"
        "                           redirect WIN, or every child of the root, into\n"
        "                           pictures of our own (Composite, Manual); stays\n"
        "                           until killed\n"
        "  inside form|shield|overlay|cover WIN\n"
        "                           map a red window inside the form's window WIN,\n"
        "                           the shield, the overlay window or the cover;\n"
        "                           stays until killed\n"
        "  overlay draw|unmap|lower|move|shape\n"
        "                           fill the composite overlay window with red, or\n"
        "                           undo it; draw stays until killed\n"
        "  dead-im NAME             claim to be the input method NAME, then never\n"
        "                           answer; stays until killed\n"
        "  grab-pointer             a pointer grab with no confine window\n"
        "  grab-keyboard            a keyboard grab\n"
        "  keep-grab keyboard|pointer\n"
        "                           grab it and keep it; print the result, then\n"
        "                           every key and button; stays until killed\n"
        "  forge WIN motion X Y STATE | key KEYSYM | button N X Y | destroy | unmap\n"
        "                           events sent with XSendEvent (a key or a\n"
        "                           button is pressed and released)\n",
        stderr);
    return 2;
}

// Base 0 takes window ids as tools print them, 0x1a00007 or plain decimal. Text with no number in
// it becomes 0, which is None, and is passed on unchecked.
Window parseWindow(const char* text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

// Looks only at the direct children of the root, so a window that a window manager has put inside
// a frame is not found. The name must match exactly, and the first match, lowest in the stacking
// order, wins. None means no match or a failed query.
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

// Never returns. The holder belongs to this connection, and the server destroys it with everything
// inside it when the connection closes, so the process has to live for as long as the target is to
// stay reparented.
int reparent(Display* display, Window target) {
    XSetWindowAttributes attributes{};
    // Keeps a window manager from intercepting the map and framing or placing the holder itself.
    attributes.override_redirect = True;
    Window holder = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, holder);
    XReparentWindow(display, target, holder, 0, 0);
    // The server must have done the reparenting before the line below is printed, since a test may
    // take that line as its cue. The flush is needed because pause() would leave the text in the
    // buffer of a piped stdout.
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

// A menu or a key logger that keeps the keyboard or the pointer grabbed
// while the user locks: prints the grab's result, then every key and
// button that reaches it.
int keepGrab(Display* display, const std::string& what) {
    Window root = DefaultRootWindow(display);
    int status = what == "keyboard"
                     ? XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime)
                     : XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                    CurrentTime);
    std::printf("%s %s\n", what.c_str(), grabName(status));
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

// The id of the master device called `name`, or -1.
int masterNamed(Display* display, const std::string& name) {
    int count = 0;
    XIDeviceInfo* infos = XIQueryDevice(display, XIAllMasterDevices, &count);
    int id = -1;
    for (int i = 0; i < count; ++i) {
        if (name == infos[i].name) id = infos[i].deviceid;
    }
    XIFreeDeviceInfo(infos);
    return id;
}

int focusDevice(Display* display, const std::string& name, Window target) {
    int id = masterNamed(display, name);
    if (id < 0) {
        std::fprintf(stderr, "x11_rival: no master device '%s'\n", name.c_str());
        return 1;
    }
    XISetFocus(display, id, target, CurrentTime);
    XSync(display, False);
    return 0;
}

// Keys through the XTest keyboard of another master pair: our client
// pointer becomes that pair's pointer, so XTest types through its keyboard,
// as a real keyboard attached to that master would. Plain ASCII; "\n" is
// Return.
int typeThrough(Display* display, const std::string& pointerName, const std::string& text) {
    int id = masterNamed(display, pointerName);
    if (id < 0 || XISetClientPointer(display, None, id) != Success) {
        std::fprintf(stderr, "x11_rival: no master pointer '%s'\n", pointerName.c_str());
        return 1;
    }
    KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    for (char c : text) {
        KeySym keysym = c == '\n' ? XK_Return : c == ' ' ? XK_space : static_cast<KeySym>(static_cast<unsigned char>(c));
        KeyCode code = XKeysymToKeycode(display, keysym);
        bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
        if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XSync(display, False);
    }
    return 0;
}

// A key logger past the masters' grabs: an XInput 2 grab of a slave
// keyboard floats it, and its keys then go to the grab alone. Every slave
// keyboard, attached or floating, is grabbed; the results are printed on
// one line, then every key that reaches us.
int grabSlaveKeyboards(Display* display) {
    Window root = DefaultRootWindow(display);
    int count = 0;
    XIDeviceInfo* infos = XIQueryDevice(display, XIAllDevices, &count);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    bits[XI_KeyPress >> 3] = static_cast<unsigned char>(1 << (XI_KeyPress & 7));
    XIEventMask mask{XIAllDevices, sizeof bits, bits};
    std::string results;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& info = infos[i];
        bool keys = false;
        for (int c = 0; c < info.num_classes; ++c) keys = keys || info.classes[c]->type == XIKeyClass;
        if (info.use == XIMasterKeyboard || info.use == XIMasterPointer || !keys) continue;
        int result = XIGrabDevice(display, info.deviceid, root, CurrentTime, None, XIGrabModeAsync, XIGrabModeAsync,
                                  False, &mask);
        results += std::string(results.empty() ? "" : " ") + grabName(result);
    }
    XIFreeDeviceInfo(infos);
    std::puts(results.c_str());
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == GenericEvent && XGetEventData(display, &event.xcookie)) {
            if (event.xcookie.evtype == XI_KeyPress) {
                std::printf("key %d\n", static_cast<const XIDeviceEvent*>(event.xcookie.data)->detail);
                std::fflush(stdout);
            }
            XFreeEventData(display, &event.xcookie);
        }
    }
}

[[noreturn]] void stay(const char* what) {
    std::puts(what);
    std::fflush(stdout);
    for (;;) pause();
}

// What a compositor may do with windows: keep their pictures to itself.
int redirect(Display* display, Window target) {
    Window root = DefaultRootWindow(display);
    if (target == None) {
        XCompositeRedirectSubwindows(display, root, CompositeRedirectManual);
    } else {
        XCompositeRedirectWindow(display, target, CompositeRedirectManual);
    }
    XSync(display, False);
    stay("redirected");
}

// A red window of our own mapped inside one of the lock's, above what it
// shows: the form's window, the shield, or the overlay window beside the
// shield. Stays until killed.
int inside(Display* display, const std::string& where, Window form) {
    Window root = DefaultRootWindow(display);
    Window overlayWindow = XCompositeGetOverlayWindow(display, root);
    Window parent = where == "overlay" ? overlayWindow : form;
    if (where == "cover") parent = findNamed(display, "kestavo screen cover");
    if (where == "shield") {
        Window rootReturn = None;
        Window up = None;
        Window* children = nullptr;
        unsigned count = 0;
        parent = None;
        XQueryTree(display, overlayWindow, &rootReturn, &up, &children, &count);
        for (unsigned i = 0; i < count; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) && name != nullptr) {
                if (std::strcmp(name, "kestavo shield") == 0) parent = children[i];
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
    }
    if (parent == None) return 1;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFF0000;
    Window window = XCreateWindow(display, parent, 0, 0, 4000, 4000, 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    stay("inside");
}

int overlay(Display* display, const std::string& how) {
    Window root = DefaultRootWindow(display);
    Window window = XCompositeGetOverlayWindow(display, root);
    if (how == "draw") {
        GC gc = XCreateGC(display, window, 0, nullptr);
        XSetForeground(display, gc, 0xFF0000);
        XFillRectangle(display, window, gc, 0, 0, 65535, 65535);
        XSync(display, False);
        stay("drawn");
    }
    if (how == "unmap") {
        XUnmapWindow(display, window);
    } else if (how == "lower") {
        XLowerWindow(display, window);
    } else if (how == "move") {
        XMoveResizeWindow(display, window, 200, 200, 10, 10);
    } else if (how == "shape") {
        XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    } else {
        return usage();
    }
    XCompositeReleaseOverlayWindow(display, root);
    XSync(display, False);
    return 0;
}

// An input method server as Xlib finds one: the owner of "@server=NAME",
// listed in the root's XIM_SERVERS. This one reads nothing.
int deadInputMethod(Display* display, const std::string& name) {
    Window root = DefaultRootWindow(display);
    Window window = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    Atom server = XInternAtom(display, ("@server=" + name).c_str(), False);
    // A server names the targets it would answer.
    XInternAtom(display, "LOCALES", False);
    XInternAtom(display, "TRANSPORT", False);
    XSetSelectionOwner(display, server, window, CurrentTime);
    XChangeProperty(display, root, XInternAtom(display, "XIM_SERVERS", False), XA_ATOM, 32, PropModePrepend,
                    reinterpret_cast<unsigned char*>(&server), 1);
    XSync(display, False);
    stay("claimed");
}

int shape(Display* display, Window target, const std::string& kind) {
    if (kind != "bounding" && kind != "input") return usage();
    XShapeCombineRectangles(display, target, kind == "bounding" ? ShapeBounding : ShapeInput, 0, 0, nullptr, 0,
                            ShapeSet, Unsorted);
    XSync(display, False);
    return 0;
}

// The arguments start at the event's kind: "forge WIN motion 10 20 0" arrives here as argc 4 with
// argv[0] "motion". Each kind needs its exact count.
int forge(Display* display, Window target, int argc, char** argv) {
    std::string what = argv[0];
    // Zeroed, so fields not set below stay 0: the time reads as CurrentTime, and a key or button
    // carries no modifiers.
    XEvent event{};
    long mask = NoEventMask;
    Window root = DefaultRootWindow(display);
    if (what == "motion" && argc == 4) {
        XMotionEvent& m = event.xmotion;
        m.type = MotionNotify;
        m.window = target;
        m.root = root;
        // The same numbers serve as window and root coordinates, which agree only for a window at
        // the root's origin.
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
        // An unknown keysym name, or one that is on no key, gives keycode 0, and the event is sent
        // all the same.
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
        // Only the notice is sent; the window itself lives on.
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
    // The mask picks the receivers: clients that selected it on the target or, as propagate is
    // True, on the nearest ancestor where someone did.
    XSendEvent(display, target, True, mask, &event);
    if (what == "key") {
        // The same event goes out again with only its type changed, under the release mask,
        // because clients select presses and releases separately.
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
    } else if (command == "xi-focus" && argc == 4) {
        status = focusDevice(display, argv[2], parseWindow(argv[3]));
    } else if (command == "xi-grab-slaves" && argc == 2) {
        status = grabSlaveKeyboards(display);
    } else if (command == "xi-type" && argc == 4) {
        status = typeThrough(display, argv[2], argv[3]);
    } else if (command == "redirect" && argc == 3) {
        status = redirect(display, parseWindow(argv[2]));
    } else if (command == "redirect-children" && argc == 2) {
        status = redirect(display, None);
    } else if (command == "inside" && argc == 4) {
        status = inside(display, argv[2], parseWindow(argv[3]));
    } else if (command == "overlay" && argc == 3) {
        status = overlay(display, argv[2]);
    } else if (command == "dead-im" && argc == 3) {
        status = deadInputMethod(display, argv[2]);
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
    } else if (command == "keep-grab" && argc == 3) {
        status = keepGrab(display, argv[2]);
    } else if (command == "forge" && argc >= 4) {
        status = forge(display, parseWindow(argv[2]), argc - 3, argv + 3);
    } else {
        status = usage();
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
