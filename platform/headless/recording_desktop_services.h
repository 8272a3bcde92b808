#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop_services.h"

namespace kestavo::headless {

// Keeps every desktop call in order with its arguments, for tests.
struct DesktopCall {
    enum class Kind { ClipCursor, SetWindowPos, SystemParametersInfoA };
    Kind kind;
    std::int64_t atMs = 0;  // the clock when the call was made
    // ClipCursor
    bool rectGiven = false;
    ClipRect rect{};
    // SetWindowPos
    std::intptr_t hWnd = 0;
    std::intptr_t insertAfter = 0;
    std::int32_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t flags = 0;
    // SystemParametersInfoA; pvParamValue is what pvParam pointed at.
    std::uint32_t action = 0;
    std::uint32_t uiParam = 0;
    bool pvParamGiven = false;
    std::int32_t pvParamValue = 0;
    std::uint32_t winIni = 0;

    std::string describe() const;
};

class RecordingDesktopServices : public DesktopServices {
public:
    // `now` stamps each call; it may be null.
    explicit RecordingDesktopServices(const std::int64_t* now = nullptr) : now_(now) {}

    void ClipCursor(const ClipRect* rect) override;
    void SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X, std::int32_t Y,
                      std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) override;
    void SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                               std::uint32_t fWinIni) override;
    // Kept apart from the three calls: each is counted, and held unless a
    // test said that another program keeps the input.
    bool HoldInput(std::intptr_t hWnd, std::string& why) override;
    int inputHolds() const { return inputHolds_; }
    void keepInputFromPanel(std::string why) { inputRefusal_ = std::move(why); }

    const std::vector<DesktopCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // The effects as the system would now hold them.
    const ClipRect* currentClip() const { return clipped_ ? &clip_ : nullptr; }
    bool screenSaverRunning() const { return screenSaverRunning_; }

private:
    std::int64_t stamp() const { return now_ != nullptr ? *now_ : 0; }

    const std::int64_t* now_;
    std::vector<DesktopCall> calls_;
    bool clipped_ = false;
    ClipRect clip_{};
    bool screenSaverRunning_ = false;
    int inputHolds_ = 0;
    std::string inputRefusal_;  // empty: the input is held
};

}  // namespace kestavo::headless
