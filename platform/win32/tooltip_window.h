#pragma once

#include <cstdint>

#include "platform/forms/tooltip.h"
#include "platform/win32/gdi_painter.h"

struct HWND__;
struct HINSTANCE__;

namespace kestavo::win32 {

// The runtime's tip in a small window of its own beside the pointer, as
// the system's tooltips are: a topmost popup tool window owned by the
// form, so that it lies above the form wherever the form is raised,
// without a taskbar button. It never takes the activation, the focus or
// the foreground (no activation on show or click), and the pointer passes
// through it to the window beneath (it is transparent to hit tests), so
// the form keeps its input and the cursor its confinement. Painted with
// GDI through the runtime's painter.
class TooltipWindow {
public:
    TooltipWindow(HINSTANCE__* instance, GdiFonts& fonts);
    ~TooltipWindow();
    TooltipWindow(const TooltipWindow&) = delete;
    TooltipWindow& operator=(const TooltipWindow&) = delete;

    // Shows `tip` above `owner`, beside the pointer and whole on the
    // monitor that holds it; nullptr takes it away.
    void show(const forms::Tooltip* tip, HWND__* owner);
    HWND__* window() const { return hwnd_; }

private:
    static std::intptr_t __stdcall windowProc(HWND__* hwnd, unsigned message, std::uintptr_t wParam,
                                              std::intptr_t lParam) noexcept;
    void paint();

    HINSTANCE__* instance_;
    GdiFonts& fonts_;
    const forms::Tooltip* tip_ = nullptr;
    HWND__* hwnd_ = nullptr;
};

}  // namespace kestavo::win32
