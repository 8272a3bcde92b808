#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <bitset>

namespace kestavo::x11 {

// The keymap that held when the lock began, read through by key code.
// Another client may change the server's keymap while the panel is locked
// (a key that typed 'a' types 'b', every key types nothing, no key is a
// modifier any more), and the server then reports the owner's keys by that
// map. While locked they are read here instead: each key by the keymap read
// at the lock's start, with the modifiers that its keys give followed here
// too. Shift, Control, Alt and the third level are held while their keys
// are, Caps Lock and Num Lock toggle, and the group keys move the layout.
// A change of the server's keymap takes effect after the unlock. A key that
// typed nothing at the lock's start (one that a tool binds for a moment to
// type a character the keymap lacks) is looked up as the server reports it.
class LockKeymap {
public:
    explicit LockKeymap(Display* display) : display_(display) {}
    ~LockKeymap() { drop(); }
    LockKeymap(const LockKeymap&) = delete;
    LockKeymap& operator=(const LockKeymap&) = delete;

    // Reads the server's keymap, its locked modifiers and group, and the
    // keys held now: three round trips.
    void take();
    void drop();
    bool taken() const { return keymap_ != nullptr; }

    struct Key {
        KeySym keysym;   // NoSymbol where the key typed nothing
        unsigned state;  // the modifiers and group as for a core key event
    };
    // A key pressed: what it types by the lock's keymap, in the state that
    // the keys held and locked before it give.
    Key press(unsigned keycode);
    void release(unsigned keycode);

private:
    KeySym baseKeysym(unsigned keycode) const;
    unsigned state() const;

    Display* display_;
    XkbDescPtr keymap_ = nullptr;
    std::bitset<256> pressed_;
    // Keys whose modifiers lock rather than hold (Caps Lock, Num Lock).
    std::bitset<256> lockKeys_;
    unsigned locked_ = 0;
    int group_ = 0;
    int groups_ = 1;
};

}  // namespace kestavo::x11
