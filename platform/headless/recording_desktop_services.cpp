#include "platform/headless/recording_desktop_services.h"

#include <cstring>
#include <sstream>

namespace kestavo::headless {

// Gives, for example, ClipCursor(0,0,800,600) or ClipCursor(null). The time stamp is left out, so
// equal calls read the same whenever they were made.
std::string DesktopCall::describe() const {
    std::ostringstream out;
    switch (kind) {
    case Kind::ClipCursor:
        out << "ClipCursor(";
        if (rectGiven) {
            out << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
        } else {
            out << "null";
        }
        out << ")";
        break;
    case Kind::SetWindowPos:
        out << "SetWindowPos(" << hWnd << "," << insertAfter << "," << x << "," << y << "," << cx << "," << cy
            << "," << flags << ")";
        break;
    case Kind::SystemParametersInfoA:
        // Printed as signed, so a parameter with all bits set reads -1.
        out << "SystemParametersInfoA(" << action << "," << static_cast<std::int32_t>(uiParam) << ",";
        if (pvParamGiven) {
            out << "&" << pvParamValue;
        } else {
            out << "null";
        }
        out << "," << winIni << ")";
        break;
    }
    return out.str();
}

void RecordingDesktopServices::ClipCursor(const ClipRect* rect) {
    DesktopCall call{DesktopCall::Kind::ClipCursor};
    call.atMs = stamp();
    call.rectGiven = rect != nullptr;
    if (rect != nullptr) call.rect = *rect;
    calls_.push_back(call);
    // A null rectangle ends the clip; clip_ keeps its old value, but currentClip then returns
    // null.
    clipped_ = rect != nullptr;
    if (rect != nullptr) clip_ = *rect;
}

void RecordingDesktopServices::SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X,
                                            std::int32_t Y, std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) {
    DesktopCall call{DesktopCall::Kind::SetWindowPos};
    call.atMs = stamp();
    call.hWnd = hWnd;
    call.insertAfter = hWndInsertAfter;
    call.x = X;
    call.y = Y;
    call.cx = cx;
    call.cy = cy;
    call.flags = uFlags;
    calls_.push_back(call);
}

void RecordingDesktopServices::SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                                     std::uint32_t fWinIni) {
    DesktopCall call{DesktopCall::Kind::SystemParametersInfoA};
    call.atMs = stamp();
    call.action = uiAction;
    call.uiParam = uiParam;
    call.pvParamGiven = pvParam != nullptr;
    // Must come before storePreviousState, which is handed the same pointer to write to; otherwise
    // the log would hold the answer and not the caller's value.
    if (pvParam != nullptr) std::memcpy(&call.pvParamValue, pvParam, sizeof call.pvParamValue);
    // The system writes back the previous state, as the real call does.
    storePreviousState(pvParam, screenSaverRunning_);
    call.winIni = fWinIni;
    calls_.push_back(call);
    // Updated last, so that the state passed to storePreviousState above is the one from before
    // this call. Other actions leave the flag alone.
    if (uiAction == SPI_SETSCREENSAVERRUNNING) screenSaverRunning_ = uiParam != 0;
}

bool RecordingDesktopServices::HoldInput(std::intptr_t, std::string& why) {
    ++inputHolds_;
    why = inputRefusal_;
    return inputRefusal_.empty();
}

}  // namespace kestavo::headless
