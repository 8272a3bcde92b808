#!/usr/bin/env python3
"""Lays RandR monitors side by side on $DISPLAY and holds them until SIGTERM.

    hold_monitors.py WIDTH [WIDTH...]

Each monitor is the screen's full height; the first is the primary and
takes the screen's one output, so that the server lists no monitor of its
own for it. Xvfb answers Xinerama from these monitors, which is where Wine
reads them when told not to use RandR. The server drops a client's
monitors with its connection, silently: on SIGTERM they are deleted first.
Prints "ready" once they are set.
"""
import ctypes
import signal
import sys

x11 = ctypes.CDLL("libX11.so.6")
xrandr = ctypes.CDLL("libXrandr.so.2")


class MonitorInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_ulong), ("primary", ctypes.c_int), ("automatic", ctypes.c_int),
                ("noutput", ctypes.c_int), ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("mwidth", ctypes.c_int), ("mheight", ctypes.c_int),
                ("outputs", ctypes.POINTER(ctypes.c_ulong))]


class ScreenResources(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("configTimestamp", ctypes.c_ulong), ("ncrtc", ctypes.c_int),
                ("crtcs", ctypes.POINTER(ctypes.c_ulong)), ("noutput", ctypes.c_int),
                ("outputs", ctypes.POINTER(ctypes.c_ulong))]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xrandr.XRRGetScreenResources.restype = ctypes.POINTER(ScreenResources)
xrandr.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xrandr.XRRSetMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(MonitorInfo)]
xrandr.XRRDeleteMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]


def main(widths):
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("hold_monitors: cannot open the display")
    root = x11.XDefaultRootWindow(display)
    height = x11.XDisplayHeight(display, 0)
    output = xrandr.XRRGetScreenResources(display, root).contents.outputs[0]
    names = []
    left = 0
    for number, width in enumerate(widths):
        monitor = MonitorInfo(name=x11.XInternAtom(display, b"WINE-TEST-%d" % number, 0), primary=number == 0,
                              x=left, width=width, height=height, mwidth=width // 4, mheight=height // 4)
        if number == 0:
            monitor.noutput = 1
            monitor.outputs = ctypes.pointer(ctypes.c_ulong(output))
        xrandr.XRRSetMonitor(display, root, ctypes.byref(monitor))
        names.append(monitor.name)
        left += width
    x11.XSync(display, 0)
    print("ready", flush=True)
    signal.sigwait({signal.SIGTERM})
    for name in names:
        xrandr.XRRDeleteMonitor(display, root, name)
    x11.XSync(display, 0)


if __name__ == "__main__":
    main([int(width) for width in sys.argv[1:]])
