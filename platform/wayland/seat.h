#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/wayland/key_repeat.h"

struct zwp_relative_pointer_v1;

namespace kestavo::wayland {

class Seats;

// Where the seats' input goes, in the runtime's words: positions are
// pixels of the surface the pointer is over.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void pointerMoved(wl_surface* surface, double x, double y, std::int16_t buttons, std::int16_t shift) = 0;
    virtual void pointerLeft(wl_surface* surface) = 0;
    virtual void pointerButton(wl_surface* surface, double x, double y, std::int16_t button, bool pressed,
                               std::int16_t shift) = 0;
    // The pointer moved by (dx, dy) pixels, wherever it is, even where the
    // compositor stops it at the output's edge.
    virtual void pointerRelative(double dx, double dy, std::int16_t buttons, std::int16_t shift) = 0;
    // A key pressed, or repeated while held: its keysym and the text it types.
    virtual void keyTyped(std::uint32_t keysym, const std::string& text, std::int16_t shift) = 0;
};

// One seat's pointer and keyboard, which come and go with the seat's
// capabilities (a virtual keyboard exists only while its program runs).
// Keys are read with the compositor's keymap, every one it sends, and
// repeat as it says; a keymap that cannot be read types nothing and is
// said. A keymap is compiled when a key first needs it: compiling takes
// some 12 ms, and the compositor sends the keymap again whenever a device
// joins the seat, as a flood of motion's virtual pointer does. Its buttons
// and modifiers are its own.
class Seat {
public:
    Seat(Seats& seats, wl_seat* seat, std::uint32_t name);
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    // The seat's name in the registry.
    std::uint32_t name() const { return name_; }
    // The pointer, while the seat has one.
    wl_pointer* pointer() const { return pointer_; }
    // The surface the pointer is over and where, in its pixels.
    wl_surface* pointerSurface() const { return pointerSurface_; }
    double pointerX() const { return pointerX_; }
    double pointerY() const { return pointerY_; }
    // The keyboard, while the seat has one, and the surface it types into.
    bool hasKeyboard() const { return keyboard_ != nullptr; }
    wl_surface* keyboardSurface() const { return keyboardSurface_; }

    // Hides the compositor's cursor over our surfaces, or shows it again.
    void hideCursor(bool hidden);

    // When a held key repeats next, if one does.
    std::optional<std::int64_t> repeatDeadline() const { return repeat_.deadline(); }
    void serveRepeat(std::int64_t nowMs);

    // The seat's events.
    void capabilities(std::uint32_t caps);
    void pointerEnter(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
    void pointerLeave(wl_surface* surface);
    void pointerMotion(wl_fixed_t x, wl_fixed_t y);
    void pointerButton(std::uint32_t button, std::uint32_t state);
    void keymap(std::uint32_t format, int fd, std::uint32_t size);
    void keyboardEnter(wl_surface* surface);
    void keyboardLeave(wl_surface* surface);
    void key(std::uint32_t key, std::uint32_t state);
    void modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
    void repeatInfo(std::int32_t rate, std::int32_t delay);
    void relativeMotion(wl_fixed_t dx, wl_fixed_t dy);

private:
    // Shift, Ctrl and Alt held, as the runtime's mask.
    std::int16_t modifierMask() const;
    void emitKey(std::uint32_t key);
    // The keymap that came last, compiled now if it waits; false if none.
    bool keymapReady();
    void dropPendingKeymap();
    void useKeymap(xkb_keymap* keymap);
    void keymapFailed(const std::string& why);
    void releasePointer();
    void releaseKeyboard();
    void applyCursor();

    Seats& seats_;
    wl_seat* seat_;
    std::uint32_t name_;
    wl_pointer* pointer_ = nullptr;
    zwp_relative_pointer_v1* relative_ = nullptr;
    std::uint32_t enterSerial_ = 0;
    bool cursorHidden_ = false;
    wl_keyboard* keyboard_ = nullptr;
    wl_surface* keyboardSurface_ = nullptr;
    wl_surface* pointerSurface_ = nullptr;
    double pointerX_ = 0;
    double pointerY_ = 0;
    std::int16_t buttons_ = 0;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    // The keymap the compositor sent and nothing has needed yet, and the
    // modifiers that came after it.
    int pendingKeymap_ = -1;
    std::uint32_t pendingSize_ = 0;
    std::optional<std::array<std::uint32_t, 4>> pendingModifiers_;
    KeyRepeat repeat_;
};

}  // namespace kestavo::wayland
