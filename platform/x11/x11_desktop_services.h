#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/desktop_services.h"
#include "platform/forms/application.h"
#include "platform/x11/connection.h"
#include "platform/x11/input_devices.h"
#include "platform/x11/lock_keymap.h"
#include "platform/x11/pointer_confinement.h"
#include "platform/x11/raise_budget.h"
#include "platform/x11/stacking_order.h"

namespace kestavo::x11 {

// The lock's system-wide effects on X, each a standing state that other
// clients can undo: confinement is a pointer grab of the root confined to a
// window at the rectangle, topmost is the form's window above every other,
// and "a screen saver runs" is a keyboard grab of the root, with every
// other master device and floating device grabbed beside it. The calls say what is wanted;
// `enforce` brings back whatever events showed lost, and sends nothing
// while everything holds. A grab counts as held only until the server says
// otherwise.
class X11DesktopServices final : public DesktopServices {
public:
    X11DesktopServices(Connection& connection, const forms::Clock& clock);
    X11DesktopServices(const X11DesktopServices&) = delete;
    X11DesktopServices& operator=(const X11DesktopServices&) = delete;

    // The window that grabs and stays on top.
    void attach(Window form) { form_ = form; }
    // A window of ours kept above the form (the message box); None for none.
    void keepAbove(Window owned);
    // The tip's window, kept above the form and below the message box;
    // None for none.
    void keepTip(Window tip);
    // A window of ours kept right below the form and above every other
    // (the screen cover); None for none.
    void keepBelow(Window cover);

    void ClipCursor(const ClipRect* rect) override;
    void SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X, std::int32_t Y,
                      std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) override;
    void SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                               std::uint32_t fWinIni) override;
    // Both core grabs, tried for a while; said on stderr and in the system
    // log when another client keeps one.
    bool HoldInput(std::intptr_t hWnd, std::string& why) override;
    // A lock is wanted: the screen-saver flag is set.
    bool locking() const { return screenSaver_; }

    // The other masters and floating devices, grabbed with the keyboard.
    InputDevices& devices() { return devices_; }
    // While the keyboard is withheld, the keymap that held when it began.
    LockKeymap& keymap() { return keymap_; }

    // Sees every event first; returns true for the root's own events.
    bool observe(const XEvent& event);
    // Brings back every effect that is wanted and lost; true if all hold.
    bool enforce();
    // When a raise held back by the budget is due; the loop enforces then.
    std::optional<std::int64_t> raiseDeadline() const { return raiseDeadline_; }
    // The primary monitor moved: the confinement follows it.
    void primaryChanged();

private:
    std::vector<Window> stack() const;
    bool wholeScreen(const ClipRect& rect) const;
    void confine(const ClipRect& rect);
    void grabKeyboard();
    void raise();

    Connection& connection_;
    Display* display_;
    const forms::Clock& clock_;
    Window form_ = None;
    Window owned_ = None;
    Window tip_ = None;
    Window cover_ = None;
    StackingOrder stacking_;
    RaiseBudget raiseBudget_;
    std::optional<std::int64_t> raiseDeadline_;
    PointerConfinement pointer_;
    InputDevices devices_;
    LockKeymap keymap_;
    std::optional<ClipRect> clip_;
    // The whole primary screen, asked for: confined to at the next enforce
    // while the flag is set, released when the flag clears.
    bool confinePending_ = false;
    bool topmost_ = false;
    bool aboveStateSet_ = false;
    bool screenSaver_ = false;
    bool keyboardHeld_ = false;
    unsigned long keyboardSerial_ = 0;
};

}  // namespace kestavo::x11
