#include <gtest/gtest.h>

#include <vector>

#include "platform/wayland/wanted_effects.h"
#include "tests/panel_fixture.h"

namespace kestavo::wayland {
namespace {

using headless::DesktopCall;
using headless::RecordingDesktopServices;

// The panel on the headless backend, its desktop calls going through the
// record of what it wants to the services of a first connection.
struct Reconnected {
    Reconnected() : form(display.app(), wanted, makePasswordSeal(), attempts) {
        wanted.passTo(&first);
        display.start(form);
    }
    void typeAndEnter(std::string_view text) {
        display.type(text);
        display.pressKey(forms::vbKeyReturn);
    }
    std::vector<DesktopCall::Kind> kindsOnSecond() const {
        std::vector<DesktopCall::Kind> kinds;
        for (const DesktopCall& call : second.calls()) kinds.push_back(call.kind);
        return kinds;
    }

    headless::HeadlessApp display;
    RecordingDesktopServices first;
    RecordingDesktopServices second;
    WantedEffects wanted;
    headless::RecordingAttemptLog attempts;
    Form1 form;
};

// The services of a new connection are told every effect still wanted, in
// the order a lock asks for them, and end as the old ones held them.
TEST(WantedEffects, ANewConnectionIsToldEveryEffectStillWanted) {
    using enum DesktopCall::Kind;
    struct Case {
        const char* name;
        std::vector<const char*> typed;  // each followed by Enter
        std::vector<DesktopCall::Kind> told;
    };
    const Case cases[] = {
        {"unlocked, topmost since Load", {}, {SetWindowPos}},
        {"locked", {"secret"}, {SetWindowPos, ClipCursor, SystemParametersInfoA}},
        {"a wrong password after the lock", {"secret", "wrong"}, {SetWindowPos, ClipCursor, SystemParametersInfoA}},
        {"unlocked again: the whole screen, no flag", {"secret", "secret"}, {SetWindowPos, ClipCursor}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reconnected panel;
        for (const char* text : c.typed) panel.typeAndEnter(text);
        panel.display.advance(50);
        panel.wanted.passTo(&panel.second);
        EXPECT_EQ(panel.kindsOnSecond(), c.told);
        ASSERT_EQ(panel.second.currentClip() != nullptr, panel.first.currentClip() != nullptr);
        if (panel.first.currentClip() != nullptr) {
            EXPECT_EQ(*panel.second.currentClip(), *panel.first.currentClip());
        }
        EXPECT_EQ(panel.second.screenSaverRunning(), panel.first.screenSaverRunning());
        EXPECT_EQ(panel.wanted.locking(), panel.first.screenSaverRunning());
        for (const DesktopCall& call : panel.second.calls()) {
            if (call.kind == SetWindowPos) {
                EXPECT_EQ(call.insertAfter, HWND_TOPMOST);
            }
        }
    }
}

// Between connections the form's calls are kept, not lost: the next
// services hear the state they left. The old services hear nothing more.
TEST(WantedEffects, CallsBetweenConnectionsReachTheNext) {
    Reconnected panel;
    panel.typeAndEnter("secret");
    panel.wanted.passTo(nullptr);
    std::size_t oldCalls = panel.first.calls().size();
    // The enforcement tick and an unlock, with no connection.
    panel.display.advance(50);
    panel.typeAndEnter("secret");
    EXPECT_FALSE(panel.wanted.locking());
    EXPECT_EQ(panel.first.calls().size(), oldCalls);
    panel.wanted.passTo(&panel.second);
    EXPECT_FALSE(panel.second.screenSaverRunning());
    ASSERT_NE(panel.second.currentClip(), nullptr);
    EXPECT_EQ(panel.second.currentClip()->left, 0);
    EXPECT_EQ(panel.second.currentClip()->right, 1920);
}

}  // namespace
}  // namespace kestavo::wayland
