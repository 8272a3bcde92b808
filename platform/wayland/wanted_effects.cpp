#include "platform/wayland/wanted_effects.h"

namespace kestavo::wayland {

void WantedEffects::ClipCursor(const ClipRect* rect) {
    clipAsked_ = true;
    clip_ = rect != nullptr ? std::optional<ClipRect>(*rect) : std::nullopt;
    if (services_ != nullptr) services_->ClipCursor(rect);
}

// Only HWND_TOPMOST asks for a standing state; the form asks for no other.
void WantedEffects::SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X, std::int32_t Y,
                                 std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) {
    if (hWndInsertAfter == HWND_TOPMOST) topmost_ = hWnd;
    if (services_ != nullptr) services_->SetWindowPos(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags);
}

void WantedEffects::SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                          std::uint32_t fWinIni) {
    if (uiAction == SPI_SETSCREENSAVERRUNNING) {
        // Between connections the flag is as the form last set it.
        storePreviousState(pvParam, screenSaver_);
        screenSaver_ = uiParam != 0;
    }
    if (services_ != nullptr) services_->SystemParametersInfoA(uiAction, uiParam, pvParam, fWinIni);
}

bool WantedEffects::HoldInput(std::intptr_t hWnd, std::string& why) {
    return services_ == nullptr || services_->HoldInput(hWnd, why);
}

void WantedEffects::passTo(DesktopServices* services) {
    services_ = services;
    if (services_ == nullptr) return;
    if (topmost_) services_->SetWindowPos(*topmost_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (clipAsked_) services_->ClipCursor(clip_ ? &*clip_ : nullptr);
    std::int32_t previous = 0;
    if (screenSaver_) services_->SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, kScreenSaverRunning, &previous, 0);
}

}  // namespace kestavo::wayland
