#pragma once

#include "platform/desktop_services.h"

namespace kestavo::bench {

// Desktop calls that do nothing, so a benchmark times the program alone.
class NullDesktop : public DesktopServices {
public:
    void ClipCursor(const ClipRect*) override {}
    void SetWindowPos(std::intptr_t, std::intptr_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::uint32_t) override {}
    void SystemParametersInfoA(std::uint32_t, std::uint32_t, void*, std::uint32_t) override {}
};

}  // namespace kestavo::bench
