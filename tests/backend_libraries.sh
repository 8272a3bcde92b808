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

# The cases both end-to-end scripts run, each with its own start_kestavo,
# lock and unlock. kestavo runs the panel's program of its backend in its
# own process, which keeps kestavo's name: locked, it maps no library of
# the other backend's.
check_backend_program() { # check_backend_program PROGRAM OWN OTHER_LIBRARIES OTHER
    start_kestavo
    lock secret
    local exe name found
    exe=$(readlink "/proc/$kestavo_pid/exe")
    [[ $exe == */$1 ]] || fail "the panel runs as $exe, not $1"
    name=$(cat "/proc/$kestavo_pid/comm")
    [[ $name == kestavo ]] || fail "the panel's process is called $name"
    found=$("$3" "$kestavo_pid")
    [[ -z $found ]] || fail "the $2 panel maps $4's libraries: $(echo $found)"
    unlock secret
}
# Without its backends' programs beside it, kestavo runs the panel itself,
# which locks and unlocks as ever, with both backends' libraries mapped
# and none of the text stack's.
check_backend_in_kestavo() { # check_backend_in_kestavo OTHER_LIBRARIES OTHER
    local found
    kestavo_bin=$(kestavo_alone "$kestavo_bin" "$work")
    start_kestavo
    lock secret
    [[ $(readlink "/proc/$kestavo_pid/exe") == "$kestavo_bin" ]] || fail "the panel does not run in kestavo itself"
    [[ -n $("$1" "$kestavo_pid") ]] || fail "kestavo maps no library of $2's: the check sees nothing"
    found=$(text_stack_libraries "$kestavo_pid")
    [[ -z $found ]] || fail "kestavo maps the text stack: $(echo $found)"
    unlock secret
    ! grep -qE 'kestavo-(wayland|x11)|cannot run' "$work/kestavo.err" || fail "it said: $(cat "$work/kestavo.err")"
}
