#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/desktop_services.h"

namespace kestavo::wayland {

// What the form has asked of DesktopServices, kept across connections to
// the compositor. The form talks to this one, which passes every call on
// to the services of the connection there is now, and tells the services
// of a new connection every effect still wanted, in the order a lock asks
// for them: topmost, the confinement, then the screen-saver flag.
class WantedEffects final : public DesktopServices {
public:
    void ClipCursor(const ClipRect* rect) override;
    void SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X, std::int32_t Y,
                      std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) override;
    void SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                               std::uint32_t fWinIni) override;
    bool HoldInput(std::intptr_t hWnd, std::string& why) override;

    // Calls go to `services` from now on, which is first told what is
    // wanted; null while there is no connection.
    void passTo(DesktopServices* services);
    // The screen-saver flag is set: a lock is wanted.
    bool locking() const { return screenSaver_; }

private:
    DesktopServices* services_ = nullptr;
    std::optional<std::intptr_t> topmost_;  // the window asked to be topmost
    bool clipAsked_ = false;
    std::optional<ClipRect> clip_;          // none: the confinement lifted
    bool screenSaver_ = false;
};

}  // namespace kestavo::wayland
