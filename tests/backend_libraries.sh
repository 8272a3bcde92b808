# The libraries of each backend that a process maps, one a line: X11's
# client libraries (and what only they bring), and Wayland's. kestavo runs
# the program of the backend it chose, kestavo-wayland or kestavo-x11, in
# its place, and each links its own backend's alone. Sourced by the
# end-to-end scripts.
x11_libraries() { # x11_libraries PID
    grep -oE '/[^ ]*/lib(X11|X11-xcb|xcb|Xau|Xdmcp|Xext|Xi|Xrandr|Xrender|Xcomposite|bsd|md)[-.][^/ ]*' \
        "/proc/$1/maps" | sort -u || true
}
wayland_libraries() { # wayland_libraries PID
    grep -oE '/[^ ]*/lib(wayland-client|wayland-cursor|ffi)[-.][^/ ]*' "/proc/$1/maps" | sort -u || true
}

# kestavo copied alone into a folder of the case's: without the backends'
# programs beside it, it runs the backend itself.
kestavo_alone() { # kestavo_alone KESTAVO WORK_FOLDER
    mkdir -p "$2/alone"
    cp "$1" "$2/alone/kestavo"
    echo "$2/alone/kestavo"
}
