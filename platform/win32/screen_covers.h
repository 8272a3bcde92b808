#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/forms/color.h"
#include "platform/forms/painter.h"
#include "platform/win32/kept_window.h"

struct HBRUSH__;
struct HINSTANCE__;
struct HWND__;

namespace kestavo::win32 {

// Every monitor but the primary, in screen pixels, as the system lists
// them now; with one monitor nothing is asked of the system but its count.
std::vector<forms::PixelRect> otherMonitors();

// While the form covers the primary screen, each other monitor shows the
// form's back colour: one plain window over it, disabled and never
// activated, kept as made by a KeptWindow, as the form's own window is.
// The desktop services keep them just below the form, above every other
// program's window. `changed` is called when a message tells that one of
// them may have been pushed at.
class ScreenCovers {
public:
    ScreenCovers(HINSTANCE__* instance, std::function<void()> changed);
    ~ScreenCovers();
    ScreenCovers(const ScreenCovers&) = delete;
    ScreenCovers& operator=(const ScreenCovers&) = delete;

    // Covers exactly `monitors` in `color`, reusing the covers there are.
    void cover(const std::vector<forms::PixelRect>& monitors, forms::Color color);
    void uncover() { cover({}, color_); }
    std::vector<HWND__*> windows() const;

    // Makes anew a cover that is gone and restores the others.
    void keep();
    // One of them is gone or not as it must be.
    bool disturbed() const;

private:
    struct Cover;
    static std::intptr_t __stdcall coverProc(HWND__* hwnd, unsigned message, std::uintptr_t wParam,
                                             std::intptr_t lParam) noexcept;
    std::unique_ptr<Cover> make(const forms::PixelRect& monitor);
    void destroy(Cover& cover);

    HINSTANCE__* instance_;
    std::function<void()> changed_;
    forms::Color color_ = 0;
    HBRUSH__* brush_ = nullptr;
    std::vector<std::unique_ptr<Cover>> covers_;
};

}  // namespace kestavo::win32
