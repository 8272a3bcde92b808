#include "platform/wayland/seat.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "platform/wayland/ignored_event.h"
#include "platform/wayland/input_map.h"
#include "relative-pointer-unstable-v1-client-protocol.h"

namespace kestavo::wayland {
namespace {

Seat& seatOf(void* data) { return *static_cast<Seat*>(data); }

void onCapabilities(void* data, wl_seat*, std::uint32_t caps) { seatOf(data).capabilities(caps); }

const wl_seat_listener kSeatListener = {
    .capabilities = onCapabilities,
    .name = ignored,
};

void onPointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    seatOf(data).pointerEnter(serial, surface, x, y);
}
void onPointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) { seatOf(data).pointerLeave(surface); }
void onPointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    seatOf(data).pointerMotion(x, y);
}
void onPointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
    seatOf(data).pointerButton(button, state);
}

const wl_pointer_listener kPointerListener = {
    .enter = onPointerEnter,
    .leave = onPointerLeave,
    .motion = onPointerMotion,
    .button = onPointerButton,
    .axis = ignored,
    .frame = ignored,
    .axis_source = ignored,
    .axis_stop = ignored,
    .axis_discrete = ignored,
    .axis_value120 = ignored,
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
    .axis_relative_direction = ignored,
#endif
};

void onKeymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    seatOf(data).keymap(format, fd, size);
}
void onKeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
    seatOf(data).keyboardEnter(surface);
}
void onKeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
    seatOf(data).keyboardLeave(surface);
}
void onKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    seatOf(data).key(key, state);
}
void onModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                 std::uint32_t locked, std::uint32_t group) {
    seatOf(data).modifiers(depressed, latched, locked, group);
}
void onRepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
    seatOf(data).repeatInfo(rate, delay);
}

const wl_keyboard_listener kKeyboardListener = {
    .keymap = onKeymap,
    .enter = onKeyboardEnter,
    .leave = onKeyboardLeave,
    .key = onKey,
    .modifiers = onModifiers,
    .repeat_info = onRepeatInfo,
};

void onRelativeMotion(void* data, zwp_relative_pointer_v1*, std::uint32_t, std::uint32_t, wl_fixed_t dx, wl_fixed_t dy,
                      wl_fixed_t, wl_fixed_t) {
    seatOf(data).relativeMotion(dx, dy);
}

const zwp_relative_pointer_v1_listener kRelativeListener = {
    .relative_motion = onRelativeMotion,
};

// evdev key codes are xkb's less 8.
constexpr std::uint32_t kEvdevOffset = 8;

}  // namespace

Seat::Seat(Connection& connection, const forms::Clock& clock)
    : connection_(connection),
      clock_(clock),
      seat_(connection.bindSeat()),
      xkb_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)),
      arrow_(connection) {
    if (seat_ != nullptr) wl_seat_add_listener(seat_, &kSeatListener, this);
}

Seat::~Seat() {
    releasePointer();
    releaseKeyboard();
    if (seat_ != nullptr) {
        if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(seat_);
        } else {
            wl_seat_destroy(seat_);
        }
    }
    if (state_ != nullptr) xkb_state_unref(state_);
    if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
    xkb_context_unref(xkb_);
}

void Seat::capabilities(std::uint32_t caps) {
    wl_seat* seat = seat_;
    bool hasPointer = caps & WL_SEAT_CAPABILITY_POINTER;
    bool hasKeyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    if (hasPointer && pointer_ == nullptr) {
        pointer_ = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
        if (connection_.relativePointers() != nullptr) {
            relative_ = zwp_relative_pointer_manager_v1_get_relative_pointer(connection_.relativePointers(), pointer_);
            zwp_relative_pointer_v1_add_listener(relative_, &kRelativeListener, this);
        }
        if (onPointerChanged) onPointerChanged();
    } else if (!hasPointer && pointer_ != nullptr) {
        releasePointer();
        if (onPointerChanged) onPointerChanged();
    }
    if (hasKeyboard && keyboard_ == nullptr) {
        keyboard_ = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
    } else if (!hasKeyboard && keyboard_ != nullptr) {
        releaseKeyboard();
    }
}

void Seat::releasePointer() {
    if (pointer_ == nullptr) return;
    if (relative_ != nullptr) zwp_relative_pointer_v1_destroy(relative_);
    relative_ = nullptr;
    if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION) {
        wl_pointer_release(pointer_);
    } else {
        wl_pointer_destroy(pointer_);
    }
    pointer_ = nullptr;
    pointerSurface_ = nullptr;
    enterSerial_ = 0;
    buttons_ = 0;
}

void Seat::releaseKeyboard() {
    if (keyboard_ == nullptr) return;
    if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(keyboard_);
    } else {
        wl_keyboard_destroy(keyboard_);
    }
    keyboard_ = nullptr;
    keyboardSurface_ = nullptr;
    repeat_.cancel();
}

void Seat::applyCursor() {
    if (pointer_ == nullptr || enterSerial_ == 0) return;
    if (cursorHidden_) {
        wl_pointer_set_cursor(pointer_, enterSerial_, nullptr, 0, 0);
        return;
    }
    if (!arrow_.ready()) return;
    wl_pointer_set_cursor(pointer_, enterSerial_, arrow_.forPointer(), arrow_.hotspotX(), arrow_.hotspotY());
}

void Seat::hideCursor(bool hidden) {
    if (hidden == cursorHidden_) return;
    cursorHidden_ = hidden;
    applyCursor();
}

void Seat::relativeMotion(wl_fixed_t dx, wl_fixed_t dy) {
    if (sink_ != nullptr) sink_->pointerRelative(wl_fixed_to_double(dx), wl_fixed_to_double(dy), buttons_, shift());
}

void Seat::pointerEnter(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    pointerSurface_ = surface;
    pointerX_ = wl_fixed_to_double(x);
    pointerY_ = wl_fixed_to_double(y);
    enterSerial_ = serial;
    applyCursor();
    if (sink_ != nullptr) sink_->pointerMoved(surface, pointerX_, pointerY_, buttons_, shift());
}

void Seat::pointerLeave(wl_surface* surface) {
    if (surface == pointerSurface_) pointerSurface_ = nullptr;
    if (sink_ != nullptr) sink_->pointerLeft(surface);
}

void Seat::pointerMotion(wl_fixed_t x, wl_fixed_t y) {
    pointerX_ = wl_fixed_to_double(x);
    pointerY_ = wl_fixed_to_double(y);
    if (sink_ != nullptr && pointerSurface_ != nullptr) {
        sink_->pointerMoved(pointerSurface_, pointerX_, pointerY_, buttons_, shift());
    }
}

void Seat::pointerButton(std::uint32_t button, std::uint32_t state) {
    std::int16_t mask = buttonMask(button);
    if (mask == 0) return;
    bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    buttons_ = static_cast<std::int16_t>(pressed ? (buttons_ | mask) : (buttons_ & ~mask));
    if (sink_ != nullptr && pointerSurface_ != nullptr) {
        sink_->pointerButton(pointerSurface_, pointerX_, pointerY_, mask, pressed, shift());
    }
}

void Seat::keymap(std::uint32_t format, int fd, std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(xkb_, static_cast<const char*>(text),
                                                    strnlen(static_cast<const char*>(text), size),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap == nullptr) return;
    if (state_ != nullptr) xkb_state_unref(state_);
    if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = xkb_state_new(keymap_);
    repeat_.cancel();
}

void Seat::keyboardEnter(wl_surface* surface) {
    keyboardSurface_ = surface;
    if (onKeyboardFocus) onKeyboardFocus(surface, true);
}

void Seat::keyboardLeave(wl_surface* surface) {
    repeat_.cancel();
    if (surface == keyboardSurface_) keyboardSurface_ = nullptr;
    if (onKeyboardFocus) onKeyboardFocus(surface, false);
}

void Seat::key(std::uint32_t key, std::uint32_t state) {
    if (state_ == nullptr) return;
    std::uint32_t code = key + kEvdevOffset;
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
        repeat_.release(code);
        return;
    }
    repeat_.press(code, xkb_keymap_key_repeats(keymap_, code), clock_.nowMs(),
                  [this](std::uint32_t pressed) { emitKey(pressed); });
}

void Seat::emitKey(std::uint32_t code) {
    xkb_keysym_t keysym = xkb_state_key_get_one_sym(state_, code);
    char text[64] = {};
    xkb_state_key_get_utf8(state_, code, text, sizeof text);
    if (sink_ != nullptr) sink_->keyTyped(keysym, text, shift());
}

void Seat::modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    if (state_ != nullptr) xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

void Seat::repeatInfo(std::int32_t rate, std::int32_t delay) { repeat_.setRate(rate, delay); }

std::int16_t Seat::shift() const {
    if (state_ == nullptr) return 0;
    auto active = [&](const char* name) {
        return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    return shiftMask(active(XKB_MOD_NAME_SHIFT), active(XKB_MOD_NAME_CTRL), active(XKB_MOD_NAME_ALT));
}

std::optional<std::int64_t> Seat::repeatDeadline() const { return repeat_.deadline(); }

void Seat::serveRepeat(std::int64_t nowMs) {
    if (state_ == nullptr) return;
    repeat_.serve(nowMs, [this](std::uint32_t held) { emitKey(held); });
}

}  // namespace kestavo::wayland
