#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/desktop_services.h"
#include "platform/x11/connection.h"

namespace kestavo::x11 {

// The lock's system-wide effects on X: confinement is an active pointer
// grab confined to an InputOnly window placed at the rectangle, topmost a
// standing state kept by watching the root's children, and "a screen saver
// runs" an active keyboard grab. A call whose effect already holds sends
// nothing to the server; a grab that fails is taken at the next call.
class X11DesktopServices final : public DesktopServices {
public:
    explicit X11DesktopServices(Connection& connection);
    ~X11DesktopServices() override;
    X11DesktopServices(const X11DesktopServices&) = delete;
    X11DesktopServices& operator=(const X11DesktopServices&) = delete;

    // The window that grabs and stays on top.
    void attach(Window form) { form_ = form; }
    // A window of ours kept above the form (the message box); None for none.
    void keepAbove(Window owned);

    void ClipCursor(const ClipRect* rect) override;
    void SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X, std::int32_t Y,
                      std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) override;
    void SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                               std::uint32_t fWinIni) override;

    // Sees every event first; returns true for the root's own events.
    // `nowMs` is the loop's clock.
    bool observe(const XEvent& event, std::int64_t nowMs);
    // When a raise held back by the rate limit is due; the loop serves it.
    std::optional<std::int64_t> raiseDeadline() const;
    void serveRaise(std::int64_t nowMs);

    // Another program that keeps its window on top as eagerly would
    // otherwise trade raises with us as fast as the server allows.
    static constexpr std::int64_t kRaiseIntervalMs = 10;

private:
    bool ours(Window window) const;
    bool coversPrimary(const ClipRect& rect) const;
    void confine(const ClipRect& rect);
    void releasePointer();
    void placeBarriers();
    void removeBarriers();
    void ensureKeyboard();
    void raise();

    Connection& connection_;
    Display* display_;
    Window form_ = None;
    Window owned_ = None;
    Window confineWindow_ = None;
    bool pointerHeld_ = false;
    bool confineMapped_ = false;
    ClipRect confineRect_{};
    bool topmost_ = false;
    bool raisePending_ = false;
    std::int64_t lastRaiseMs_ = -kRaiseIntervalMs;
    bool aboveStateSet_ = false;
    bool screenSaver_ = false;
    bool keyboardHeld_ = false;
    std::vector<PointerBarrier> barriers_;
};

}  // namespace kestavo::x11
