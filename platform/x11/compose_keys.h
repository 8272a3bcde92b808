#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

struct xkb_context;
struct xkb_compose_table;
struct xkb_compose_state;

namespace kestavo::x11 {

// Dead keys and Multi_key sequences through the locale's compose table, as
// Xlib's own input method reads them (the same Compose files, XCOMPOSEFILE
// and ~/.XCompose) but through xkbcommon, and only while a sequence is
// typed: the table is read once to learn which of the keyboard's keysyms
// begin a sequence, then again for each sequence, and let go when it ends.
// A keysym the keyboard did not have then is looked up the first time it
// comes. Used when no input method server is named.
class ComposeKeys {
public:
    // What a key press means once the sequence so far has seen it.
    struct Result {
        // The press is part of a sequence (or ends a wrong one): nothing
        // more comes of it.
        bool consumed = false;
        // A finished sequence: its text, and its keysym if it names one.
        bool composed = false;
        std::string text;
        KeySym keysym = NoSymbol;
    };

    // The table of the current LC_CTYPE locale, for the display's keyboard.
    explicit ComposeKeys(Display* display);
    ~ComposeKeys();
    ComposeKeys(const ComposeKeys&) = delete;
    ComposeKeys& operator=(const ComposeKeys&) = delete;

    Result feed(KeySym keysym);

private:
    bool load();
    void unload();
    // Whether the loaded table has a sequence that begins with keysym.
    bool begins(KeySym keysym);
    static bool listed(const std::vector<KeySym>& list, KeySym keysym);
    static void add(std::vector<KeySym>& list, KeySym keysym);

    xkb_context* context_ = nullptr;
    xkb_compose_table* table_ = nullptr;
    xkb_compose_state* state_ = nullptr;
    bool hasTable_ = true;
    // Sorted: the keysyms that begin a sequence, and those looked up.
    std::vector<KeySym> beginners_;
    std::vector<KeySym> known_;
};

// The UTF-8 text a keysym types without composing, as Xutf8LookupString
// gives it (Latin-1, Unicode and the legacy keysyms, the keypad's digits).
std::string keysymUtf8(KeySym keysym);

}  // namespace kestavo::x11
