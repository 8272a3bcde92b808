#include "platform/wayland/seat.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/freed_heap.h"
#include "platform/wayland/ignored_event.h"
#include "platform/wayland/input_map.h"
#include "platform/wayland/seats.h"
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

Seat::Seat(Seats& seats, wl_seat* seat, std::uint32_t name) : seats_(seats), seat_(seat), name_(name) {
    cursorHidden_ = seats.cursorHidden();
    wl_seat_add_listener(seat_, &kSeatListener, this);
}

Seat::~Seat() {
    releasePointer();
    releaseKeyboard();
    if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION) {
        wl_seat_release(seat_);
    } else {
        wl_seat_destroy(seat_);
    }
}

void Seat::capabilities(std::uint32_t caps) {
    bool hasPointer = caps & WL_SEAT_CAPABILITY_POINTER;
    bool hasKeyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    zwp_relative_pointer_manager_v1* relativePointers = seats_.connection().relativePointers();
    if (hasPointer && pointer_ == nullptr) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
        if (relativePointers != nullptr) {
            relative_ = zwp_relative_pointer_manager_v1_get_relative_pointer(relativePointers, pointer_);
            zwp_relative_pointer_v1_add_listener(relative_, &kRelativeListener, this);
        }
        seats_.pointerChanged();
    } else if (!hasPointer && pointer_ != nullptr) {
        releasePointer();
        seats_.pointerChanged();
    }
    if (hasKeyboard && keyboard_ == nullptr) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
    } else if (!hasKeyboard && keyboard_ != nullptr) {
        releaseKeyboard();
    }
}

// The relative pointer hangs on the pointer and goes first. Clearing the serial keeps
// applyCursor() from using an old one on the next pointer, and clearing the buttons matters
// because their releases will no longer arrive.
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
    dropPendingKeymap();
    useKeymap(nullptr);
}

void Seat::applyCursor() {
    if (pointer_ == nullptr || enterSerial_ == 0) return;
    if (cursorHidden_) {
        wl_pointer_set_cursor(pointer_, enterSerial_, nullptr, 0, 0);
        return;
    }
    CursorArrow& arrow = seats_.arrow();
    if (!arrow.ready()) return;
    wl_pointer_set_cursor(pointer_, enterSerial_, arrow.forPointer(), arrow.hotspotX(), arrow.hotspotY());
}

// The wish is stored even with no pointer present; the next pointerEnter() applies it.
void Seat::hideCursor(bool hidden) {
    if (hidden == cursorHidden_) return;
    cursorHidden_ = hidden;
    applyCursor();
}

void Seat::relativeMotion(wl_fixed_t dx, wl_fixed_t dy) {
    if (InputSink* sink = seats_.sink()) {
        sink->pointerRelative(wl_fixed_to_double(dx), wl_fixed_to_double(dy), buttons_, modifierMask());
    }
}

void Seat::pointerEnter(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    pointerSurface_ = surface;
    pointerX_ = wl_fixed_to_double(x);
    pointerY_ = wl_fixed_to_double(y);
    enterSerial_ = serial;
    applyCursor();
    if (InputSink* sink = seats_.sink()) sink->pointerMoved(surface, pointerX_, pointerY_, buttons_, modifierMask());
}

void Seat::pointerLeave(wl_surface* surface) {
    if (surface == pointerSurface_) pointerSurface_ = nullptr;
    if (InputSink* sink = seats_.sink()) sink->pointerLeft(surface);
}

void Seat::pointerMotion(wl_fixed_t x, wl_fixed_t y) {
    pointerX_ = wl_fixed_to_double(x);
    pointerY_ = wl_fixed_to_double(y);
    InputSink* sink = seats_.sink();
    if (sink != nullptr && pointerSurface_ != nullptr) {
        sink->pointerMoved(pointerSurface_, pointerX_, pointerY_, buttons_, modifierMask());
    }
}

void Seat::pointerButton(std::uint32_t button, std::uint32_t state) {
    std::int16_t mask = buttonMask(button);
    if (mask == 0) return;
    bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    buttons_ = static_cast<std::int16_t>(pressed ? (buttons_ | mask) : (buttons_ & ~mask));
    InputSink* sink = seats_.sink();
    if (sink != nullptr && pointerSurface_ != nullptr) {
        sink->pointerButton(pointerSurface_, pointerX_, pointerY_, mask, pressed, modifierMask());
    }
}

// A keymap that cannot be had leaves the keyboard typing nothing, rather
// than typing through the keymap before it what its keys no longer mean.
// "No keymap" is no fault: wlroots sends it while the seat has no
// keyboard, and the next keyboard's keymap comes before its first key.
void Seat::keymap(std::uint32_t format, int fd, std::uint32_t size) {
    repeat_.cancel();
    dropPendingKeymap();
    useKeymap(nullptr);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_NO_KEYMAP) {
        close(fd);
        return;
    }
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        keymapFailed("it comes in a format other than XKB (" + std::to_string(format) + ")");
        return;
    }
    pendingKeymap_ = fd;
    pendingSize_ = size;
}

void Seat::dropPendingKeymap() {
    if (pendingKeymap_ >= 0) close(pendingKeymap_);
    pendingKeymap_ = -1;
    pendingModifiers_.reset();
}

bool Seat::keymapReady() {
    if (pendingKeymap_ < 0) return state_ != nullptr;
    int fd = pendingKeymap_;
    std::uint32_t size = pendingSize_;
    std::optional<std::array<std::uint32_t, 4>> modifiers = pendingModifiers_;
    pendingKeymap_ = -1;
    pendingModifiers_.reset();
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    int mapError = errno;
    close(fd);
    if (text == MAP_FAILED) {
        keymapFailed(std::string("it cannot be read (") + std::strerror(mapError) + ")");
        return false;
    }
    xkb_keymap* keymap = nullptr;
    if (seats_.xkb() != nullptr) {
        keymap = xkb_keymap_new_from_buffer(seats_.xkb(), static_cast<const char*>(text),
                                            strnlen(static_cast<const char*>(text), size), XKB_KEYMAP_FORMAT_TEXT_V1,
                                            XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    munmap(text, size);
    if (keymap == nullptr) {
        keymapFailed(seats_.xkb() == nullptr ? "xkbcommon could not start" : "it does not compile");
        return false;
    }
    useKeymap(keymap);
    // Compiling a keymap frees some hundred kB of parse trees, between
    // blocks that live on; a keyboard may bring one at any time, the lock's
    // virtual keyboards too.
    posix::releaseFreedHeap();
    if (state_ != nullptr && modifiers) {
        xkb_state_update_mask(state_, (*modifiers)[0], (*modifiers)[1], (*modifiers)[2], 0, 0, (*modifiers)[3]);
    }
    return state_ != nullptr;
}

void Seat::useKeymap(xkb_keymap* keymap) {
    if (state_ != nullptr) xkb_state_unref(state_);
    if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = keymap != nullptr ? xkb_state_new(keymap) : nullptr;
    if (keymap != nullptr && state_ == nullptr) {
        xkb_keymap_unref(keymap_);
        keymap_ = nullptr;
        keymapFailed("xkbcommon could not keep its state");
    }
}

void Seat::keymapFailed(const std::string& why) {
    useKeymap(nullptr);
    seats_.keymapFailed(why);
}

void Seat::keyboardEnter(wl_surface* surface) {
    keyboardSurface_ = surface;
    seats_.keyboardFocus(surface, true);
}

void Seat::keyboardLeave(wl_surface* surface) {
    repeat_.cancel();
    if (surface == keyboardSurface_) keyboardSurface_ = nullptr;
    seats_.keyboardFocus(surface, false);
}

void Seat::key(std::uint32_t key, std::uint32_t state) {
    if (!keymapReady()) return;
    std::uint32_t code = key + kEvdevOffset;
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
        repeat_.release(code);
        return;
    }
    repeat_.press(code, xkb_keymap_key_repeats(keymap_, code), seats_.clock().nowMs(),
                  [this](std::uint32_t pressed) { emitKey(pressed); });
}

void Seat::emitKey(std::uint32_t code) {
    xkb_keysym_t keysym = xkb_state_key_get_one_sym(state_, code);
    char text[64] = {};
    xkb_state_key_get_utf8(state_, code, text, sizeof text);
    if (InputSink* sink = seats_.sink()) sink->keyTyped(keysym, text, modifierMask());
}

void Seat::modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    if (pendingKeymap_ >= 0) {
        pendingModifiers_ = std::array<std::uint32_t, 4>{depressed, latched, locked, group};
    } else if (state_ != nullptr) {
        xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
    }
}

void Seat::repeatInfo(std::int32_t rate, std::int32_t delay) { repeat_.setRate(rate, delay); }

std::int16_t Seat::modifierMask() const {
    if (state_ == nullptr) return 0;
    auto active = [&](const char* name) {
        return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    return shiftMask(active(XKB_MOD_NAME_SHIFT), active(XKB_MOD_NAME_CTRL), active(XKB_MOD_NAME_ALT));
}

// `nowMs` must be on the same time scale as clock_, which stamped the press.
void Seat::serveRepeat(std::int64_t nowMs) {
    if (state_ == nullptr) return;
    repeat_.serve(nowMs, [this](std::uint32_t held) { emitKey(held); });
}

}  // namespace kestavo::wayland
