#include "platform/x11/compose_keys.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>

namespace kestavo::x11 {

ComposeKeys::ComposeKeys() {
    context_ = xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (context_ == nullptr) return;
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    table_ = xkb_compose_table_new_from_locale(context_, locale != nullptr ? locale : "C",
                                               XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (table_ != nullptr) state_ = xkb_compose_state_new(table_, XKB_COMPOSE_STATE_NO_FLAGS);
}

ComposeKeys::~ComposeKeys() {
    if (state_ != nullptr) xkb_compose_state_unref(state_);
    if (table_ != nullptr) xkb_compose_table_unref(table_);
    if (context_ != nullptr) xkb_context_unref(context_);
}

ComposeKeys::Result ComposeKeys::feed(KeySym keysym) {
    Result result;
    if (state_ == nullptr) return result;
    if (xkb_compose_state_feed(state_, static_cast<xkb_keysym_t>(keysym)) == XKB_COMPOSE_FEED_IGNORED) return result;
    switch (xkb_compose_state_get_status(state_)) {
    case XKB_COMPOSE_COMPOSING:
        result.consumed = true;
        break;
    case XKB_COMPOSE_CANCELLED:
        // As Xlib's: the key that breaks a sequence is dropped with it.
        result.consumed = true;
        xkb_compose_state_reset(state_);
        break;
    case XKB_COMPOSE_COMPOSED: {
        result.consumed = true;
        result.composed = true;
        char buffer[64] = {};
        int length = xkb_compose_state_get_utf8(state_, buffer, sizeof buffer);
        if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) result.text.assign(buffer, length);
        result.keysym = xkb_compose_state_get_one_sym(state_);
        xkb_compose_state_reset(state_);
        break;
    }
    case XKB_COMPOSE_NOTHING:
        break;
    }
    return result;
}

std::string keysymUtf8(KeySym keysym) {
    char buffer[8] = {};
    int length = xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), buffer, sizeof buffer);
    // The count includes the terminating zero; 0 for a keysym with no text.
    return length > 1 ? std::string(buffer, static_cast<std::size_t>(length - 1)) : std::string();
}

}  // namespace kestavo::x11
