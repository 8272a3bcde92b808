#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "panel/form1.h"
#include "platform/headless/headless_app.h"
#include "platform/headless/recording_attempt_log.h"
#include "platform/headless/recording_desktop_services.h"
#include "platform/password_seal_factory.h"
#include "tests/printers.h"

namespace kestavo::testing {

using headless::DesktopCall;

// The panel started on the headless backend, with the desktop calls recorded.
struct Panel {
    // Sizes are in twips, 15 to a pixel: the default is a screen of 1920 x 1080 pixels.
    explicit Panel(float screenWidth = 1920 * 15.0f, float screenHeight = 1080 * 15.0f)
        : display(screenWidth, screenHeight), desktop(display.clock().source()),
          form(display.app(), desktop, makePasswordSeal(), attempts) {
        display.start(form);
    }

    // The text goes to whatever has the focus, which after the start is Text1.
    void typeAndPressEnter(std::string_view text) {
        display.type(text);
        display.pressKey(forms::vbKeyReturn);
    }
    void lockWith(std::string_view password) { typeAndPressEnter(password); }
    bool locked() const { return form.lockState().isLocked; }

    // Declaration order matters: desktop takes display's clock, and form, built on the other
    // three, comes last and is destroyed first.
    headless::HeadlessApp display;
    headless::RecordingDesktopServices desktop;
    headless::RecordingAttemptLog attempts;
    Form1 form;
};

inline ClipRect rectOf(const DesktopCall& call) { return call.rect; }

}  // namespace kestavo::testing
