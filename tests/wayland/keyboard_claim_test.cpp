#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/wayland/keyboard_claim.h"
#include "platform/wayland/layer_shell_protocol.h"

namespace kestavo::wayland {

// Failures name the focus.
void PrintTo(KeyboardFocus focus, std::ostream* out) {
    switch (focus) {
    case KeyboardFocus::None: *out << "None"; return;
    case KeyboardFocus::OnDemand: *out << "OnDemand"; return;
    case KeyboardFocus::Exclusive: *out << "Exclusive"; return;
    }
}

namespace {

// What the form's layer surface meets, in turn.
enum class Step {
    Shown,             // on a surface of its own
    KeyboardCame,      // the seat's keyboard entered it, the pointer over it
    KeyboardCameAway,  // entered it with the pointer elsewhere
    Clicked,           // a button pressed on it
    Locked,
    Unlocked,
    ShownAnew,  // on another surface, as after a session lock
};

// Locked the surface claims the keyboard exclusively, whatever came
// before; unlocked on demand, and not at all once the compositor handed it
// back after a click on another window (sway 1.7), until the next click.
// On a compositor with the layer shell but neither a session lock nor an
// input inhibitor, exclusive focus is all that keeps keys from others.
TEST(KeyboardClaim, LockedItIsExclusiveUnlockedOnDemand) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        KeyboardFocus wanted;
    };
    using enum Step;
    const Case cases[] = {
        {"shown", {Shown}, KeyboardFocus::OnDemand},
        {"shown, keyboard given at start", {Shown, KeyboardCame}, KeyboardFocus::OnDemand},
        {"keyboard handed back after a click elsewhere", {Shown, KeyboardCame, KeyboardCameAway}, KeyboardFocus::None},
        {"clicked again", {Shown, KeyboardCame, KeyboardCameAway, Clicked}, KeyboardFocus::OnDemand},
        {"locked", {Shown, Locked}, KeyboardFocus::Exclusive},
        {"locked after letting go", {Shown, KeyboardCame, KeyboardCameAway, Locked}, KeyboardFocus::Exclusive},
        {"locked, keyboard coming while away", {Shown, Locked, KeyboardCame, KeyboardCameAway}, KeyboardFocus::Exclusive},
        {"locked on a new surface", {Shown, Locked, ShownAnew}, KeyboardFocus::Exclusive},
        {"unlocked", {Shown, Locked, Unlocked}, KeyboardFocus::OnDemand},
        {"unlocked after letting go", {Shown, KeyboardCame, KeyboardCameAway, Locked, Unlocked},
         KeyboardFocus::OnDemand},
        {"shown anew after letting go", {Shown, KeyboardCame, KeyboardCameAway, ShownAnew}, KeyboardFocus::OnDemand},
    };
    // Two surfaces, told apart by their addresses alone.
    int first = 0;
    int second = 0;
    auto* a = reinterpret_cast<wl_surface*>(&first);
    auto* b = reinterpret_cast<wl_surface*>(&second);
    for (const Case& c : cases) {
        KeyboardClaim claim;
        wl_surface* on = a;
        for (Step step : c.steps) {
            switch (step) {
            case Shown: claim.setSurface(on); break;
            case KeyboardCame:
                claim.pointerOver(true);
                claim.focusChanged(on, true);
                break;
            case KeyboardCameAway:
                claim.pointerOver(false);
                claim.focusChanged(on, true);
                break;
            case Clicked: claim.clicked(); break;
            case Locked:
                claim.setLocked(true);
                claim.lockTookHold(true, on);
                break;
            case Unlocked: claim.setLocked(false); break;
            case ShownAnew:
                on = on == a ? b : a;
                claim.setSurface(on);
                break;
            }
        }
        EXPECT_EQ(claim.wanted(), c.wanted) << c.name;
    }
}

// What the layer shell is told for each claim: before version 4, which
// brought on-demand focus, exclusive is the only way to keys.
TEST(KeyboardClaim, EachClaimIsTheLayerShellsInteractivity) {
    struct Case {
        KeyboardFocus focus;
        std::uint32_t version;
        std::uint32_t interactivity;
    };
    const Case cases[] = {
        {KeyboardFocus::Exclusive, 4, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE},
        {KeyboardFocus::Exclusive, 3, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE},
        {KeyboardFocus::OnDemand, 4, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND},
        {KeyboardFocus::OnDemand, 3, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE},
        {KeyboardFocus::None, 4, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyboardInteractivity(c.focus, c.version), c.interactivity)
            << ::testing::PrintToString(c.focus) << ", version " << c.version;
    }
}

}  // namespace
}  // namespace kestavo::wayland
