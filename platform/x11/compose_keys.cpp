#include "platform/x11/compose_keys.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <clocale>

#include "platform/report/report.h"

namespace kestavo::x11 {

ComposeKeys::ComposeKeys(Display* display) {
    context_ = xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                              XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (context_ == nullptr) report::warning("xkbcommon could not start: dead keys and compose sequences type nothing");
    if (!load()) return;
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perKey = 0;
    KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKey);
    if (keysyms != nullptr) {
        std::vector<KeySym> all(keysyms, keysyms + static_cast<std::size_t>(last - first + 1) * perKey);
        XFree(keysyms);
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        for (KeySym keysym : all) {
            if (keysym != NoSymbol && begins(keysym)) beginners_.push_back(keysym);
        }
        known_ = std::move(all);
    }
    unload();
}

ComposeKeys::~ComposeKeys() {
    unload();
    if (context_ != nullptr) xkb_context_unref(context_);
}

bool ComposeKeys::load() {
    if (table_ != nullptr) return true;
    if (context_ == nullptr || !hasTable_) return false;
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    table_ = xkb_compose_table_new_from_locale(context_, locale != nullptr ? locale : "C",
                                               XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (table_ != nullptr) state_ = xkb_compose_state_new(table_, XKB_COMPOSE_STATE_NO_FLAGS);
    if (state_ == nullptr) {
        unload();
        hasTable_ = false;
        return false;
    }
    return true;
}

void ComposeKeys::unload() {
    if (state_ != nullptr) xkb_compose_state_unref(state_);
    if (table_ != nullptr) xkb_compose_table_unref(table_);
    state_ = nullptr;
    table_ = nullptr;
}

bool ComposeKeys::begins(KeySym keysym) {
    xkb_compose_state_reset(state_);
    bool begins = xkb_compose_state_feed(state_, static_cast<xkb_keysym_t>(keysym)) == XKB_COMPOSE_FEED_ACCEPTED &&
                  xkb_compose_state_get_status(state_) != XKB_COMPOSE_NOTHING;
    xkb_compose_state_reset(state_);
    return begins;
}

bool ComposeKeys::listed(const std::vector<KeySym>& list, KeySym keysym) {
    return std::binary_search(list.begin(), list.end(), keysym);
}

void ComposeKeys::add(std::vector<KeySym>& list, KeySym keysym) {
    list.insert(std::lower_bound(list.begin(), list.end(), keysym), keysym);
}

ComposeKeys::Result ComposeKeys::feed(KeySym keysym) {
    Result result;
    if (keysym == NoSymbol) return result;
    if (state_ == nullptr) {
        // Between sequences only a keysym that begins one needs the table.
        if (listed(known_, keysym) && !listed(beginners_, keysym)) return result;
        if (!load()) return result;
        if (!listed(known_, keysym)) {
            add(known_, keysym);
            if (!begins(keysym)) {
                unload();
                return result;
            }
            add(beginners_, keysym);
        }
    }
    if (xkb_compose_state_feed(state_, static_cast<xkb_keysym_t>(keysym)) == XKB_COMPOSE_FEED_IGNORED) return result;
    switch (xkb_compose_state_get_status(state_)) {
    case XKB_COMPOSE_COMPOSING:
        result.consumed = true;
        return result;
    case XKB_COMPOSE_CANCELLED:
        // As Xlib's: the key that breaks a sequence is dropped with it.
        result.consumed = true;
        break;
    case XKB_COMPOSE_COMPOSED: {
        result.consumed = true;
        result.composed = true;
        char buffer[64] = {};
        int length = xkb_compose_state_get_utf8(state_, buffer, sizeof buffer);
        if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
            result.text.assign(buffer, static_cast<std::size_t>(length));
        }
        result.keysym = xkb_compose_state_get_one_sym(state_);
        break;
    }
    case XKB_COMPOSE_NOTHING:
        break;
    }
    unload();
    return result;
}

std::string keysymUtf8(KeySym keysym) {
    char buffer[8] = {};
    int length = xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), buffer, sizeof buffer);
    // The count includes the terminating zero; 0 for a keysym with no text.
    return length > 1 ? std::string(buffer, static_cast<std::size_t>(length - 1)) : std::string();
}

}  // namespace kestavo::x11
