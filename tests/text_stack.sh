# The libraries of pango's text stack that a process maps, one a line:
# pango, harfbuzz, fontconfig, glib and gobject, and what only they bring.
# The panel draws its texts with FreeType alone, so it maps none of them.
# Sourced by the end-to-end scripts.
text_stack_libraries() { # text_stack_libraries PID
    grep -oE '/[^ ]*/lib(pango|harfbuzz|fontconfig|expat|glib|gobject|gio|gmodule|fribidi|graphite2|thai|datrie)[-.][^/ ]*' \
        "/proc/$1/maps" | sort -u || true
}
