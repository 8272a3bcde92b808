#include "platform/x11/lock_keymap.h"

#include <X11/keysym.h>

#include <algorithm>

namespace kestavo::x11 {
namespace {

bool locks(KeySym keysym) {
    return keysym == XK_Caps_Lock || keysym == XK_Shift_Lock || keysym == XK_Num_Lock || keysym == XK_Scroll_Lock;
}

bool shiftsGroup(KeySym keysym) { return keysym == XK_ISO_Group_Shift || keysym == XK_Mode_switch; }

}  // namespace

void LockKeymap::take() {
    drop();
    keymap_ = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd);
    if (keymap_ == nullptr) return;
    groups_ = 1;
    for (int code = keymap_->min_key_code; code <= keymap_->max_key_code; ++code) {
        groups_ = std::max(groups_, static_cast<int>(XkbKeyNumGroups(keymap_, code)));
        lockKeys_[static_cast<std::size_t>(code)] = locks(baseKeysym(static_cast<unsigned>(code)));
    }
    XkbStateRec server{};
    if (XkbGetState(display_, XkbUseCoreKbd, &server) == Success) {
        locked_ = server.locked_mods;
        group_ = server.locked_group % groups_;
    }
    char down[32] = {};
    XQueryKeymap(display_, down);
    for (std::size_t code = 0; code < pressed_.size(); ++code) pressed_[code] = (down[code / 8] >> (code % 8)) & 1;
}

void LockKeymap::drop() {
    if (keymap_ != nullptr) XkbFreeKeyboard(keymap_, XkbAllComponentsMask, True);
    keymap_ = nullptr;
    pressed_.reset();
    lockKeys_.reset();
    locked_ = 0;
    group_ = 0;
    groups_ = 1;
}

KeySym LockKeymap::baseKeysym(unsigned keycode) const {
    if (keycode < keymap_->min_key_code || keycode > keymap_->max_key_code) return NoSymbol;
    if (XkbKeyNumSyms(keymap_, keycode) == 0) return NoSymbol;
    return XkbKeySymEntry(keymap_, keycode, 0, 0);
}

// What the keys held and locked give, as the server would with this keymap.
unsigned LockKeymap::state() const {
    unsigned held = 0;
    int groupShift = 0;
    for (int code = keymap_->min_key_code; code <= keymap_->max_key_code; ++code) {
        auto at = static_cast<std::size_t>(code);
        if (!pressed_[at] || lockKeys_[at]) continue;
        held |= keymap_->map->modmap[code];
        if (shiftsGroup(baseKeysym(static_cast<unsigned>(code)))) groupShift = 1;
    }
    unsigned group = static_cast<unsigned>((group_ + groupShift) % groups_);
    return ((held | locked_) & 0xFF) | (group << 13);
}

LockKeymap::Key LockKeymap::press(unsigned keycode) {
    if (keymap_ == nullptr || keycode >= pressed_.size()) return {NoSymbol, 0};
    unsigned before = state();
    unsigned consumed = 0;
    KeySym keysym = NoSymbol;
    if (!XkbTranslateKeyCode(keymap_, static_cast<KeyCode>(keycode), before, &consumed, &keysym)) keysym = NoSymbol;
    // A key held down repeats; it locks and moves the group once.
    if (!pressed_[keycode]) {
        if (lockKeys_[keycode]) locked_ ^= keymap_->map->modmap[keycode];
        if (keysym == XK_ISO_Next_Group) group_ = (group_ + 1) % groups_;
        if (keysym == XK_ISO_Prev_Group) group_ = (group_ + groups_ - 1) % groups_;
        if (keysym == XK_ISO_First_Group) group_ = 0;
        if (keysym == XK_ISO_Last_Group) group_ = groups_ - 1;
    }
    pressed_[keycode] = true;
    return {keysym, before};
}

void LockKeymap::release(unsigned keycode) {
    if (keycode < pressed_.size()) pressed_[keycode] = false;
}

}  // namespace kestavo::x11
