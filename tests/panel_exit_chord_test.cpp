/*
 * Holds combinations of mouse buttons over the panel and checks that exactly left and right
 * together, moved over the keys icon, end the program. Each round builds a new Panel, locks it if
 * asked, places the pointer, presses, then moves again, because the outcome is read only after a
 * move made with the buttons down. One suite varies the buttons pressed on the icon; the other
 * keeps the chord and varies the place it was pressed before being carried there. Both judge a
 * finished exit by the same set of checks.
 */
#include <gtest/gtest.h>

#include "tests/panel_fixture.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

using forms::vbLeftButton;
using forms::vbMiddleButton;
using forms::vbRightButton;

constexpr std::int16_t kChord = vbLeftButton | vbRightButton;
// On the keys icon Image1, in panel twips.
constexpr float kIconX = 3300;
constexpr float kIconY = 1400;

// Window twips of a point given in panel twips: locked, the panel stands
// at its old screen place inside the full-screen window.
void moveOnPanel(Panel& panel, float x, float y) {
    // Left and Top are read afresh on each call, so the same panel point serves the unlocked and
    // the locked window.
    panel.display.moveTo(panel.form.Picture1.Left() + x, panel.form.Picture1.Top() + y);
}

// Presses one button at a time, so the chord arrives as left first and right second; a mask of 0
// presses nothing.
void pressAll(Panel& panel, std::int16_t mask) {
    for (std::int16_t button : {vbLeftButton, vbRightButton, vbMiddleButton}) {
        if (mask & button) panel.display.press(button);
    }
}

void releaseAll(Panel& panel) {
    for (std::int16_t button : {vbLeftButton, vbRightButton, vbMiddleButton}) {
        // Asking the display what is still held keeps a button that is up from getting a release.
        if (panel.display.buttonsHeld() & button) panel.display.release(button);
    }
}

void expectReleasedAndEnded(Panel& panel, const std::string& what) {
    ASSERT_TRUE(panel.display.ended()) << what;
    EXPECT_EQ(panel.display.app().exitStatus(), 0) << what;
    EXPECT_FALSE(panel.locked()) << what;
    EXPECT_FALSE(panel.desktop.screenSaverRunning()) << what;
    // A failed ASSERT returns from this helper before the pointer is dereferenced below; the
    // calling test itself runs on.
    ASSERT_NE(panel.desktop.currentClip(), nullptr) << what;
    // The clip is the whole screen, 1920 x 1080 pixels. It must have been recorded even in the
    // rounds that never locked.
    EXPECT_EQ(*panel.desktop.currentClip(), (ClipRect{0, 0, 1920, 1080})) << what;
    EXPECT_EQ(panel.form.Command1.Caption(), "加锁") << what;
}

struct MaskCase {
    const char* name;
    std::int16_t mask;
    // GoogleTest finds this friend through its argument type and prints the name instead of the
    // raw bytes.
    friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
};

class ExitChord : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ExitChord, OnlyLeftAndRightTogetherEndTheProgram) {
    for (bool locked : {false, true}) {
        std::string what = std::string(GetParam().name) + (locked ? ", locked" : ", unlocked");
        Panel panel;
        // Locking comes before the first move, because it changes the window that panel points are
        // converted to.
        if (locked) panel.lockWith("pw");
        moveOnPanel(panel, kIconX, kIconY);
        pressAll(panel, GetParam().mask);
        // The buttons are down by now, so this step of 15 twips, one pixel, is a move made with
        // the mask held.
        moveOnPanel(panel, kIconX + 15, kIconY);
        // Compared for equality, not tested bit by bit: "all three" contains left and right, yet
        // must leave the program running.
        if (GetParam().mask == kChord) {
            expectReleasedAndEnded(panel, what);
        } else {
            EXPECT_FALSE(panel.display.ended()) << what;
            EXPECT_EQ(panel.locked(), locked) << what;
        }
    }
}

// Three buttons have 2 x 2 x 2 = 8 combinations, and the list holds each of them once.
INSTANTIATE_TEST_SUITE_P(Masks, ExitChord,
                         ::testing::Values(MaskCase{"no button", 0}, MaskCase{"left", vbLeftButton},
                                           MaskCase{"right", vbRightButton}, MaskCase{"left and right", kChord},
                                           MaskCase{"middle", vbMiddleButton},
                                           MaskCase{"left and middle", vbLeftButton | vbMiddleButton},
                                           MaskCase{"right and middle", vbRightButton | vbMiddleButton},
                                           MaskCase{"all three", vbLeftButton | vbRightButton | vbMiddleButton}),
                         caseName<MaskCase>);

// The chord pressed somewhere else and carried onto the icon: images,
// labels and the bare body let the mouse go on to whatever lies under it;
// the windowed controls hold it as long as a button is down.
struct PressCase {
    const char* name;
    float x, y;  // panel twips
    bool exits;
    friend void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }
};

class ChordCarriedOntoTheIcon : public ::testing::TestWithParam<PressCase> {};

TEST_P(ChordCarriedOntoTheIcon, EndsTheProgramUnlessAWindowedControlHoldsTheMouse) {
    const PressCase& c = GetParam();
    for (bool locked : {false, true}) {
        std::string what = std::string(c.name) + (locked ? ", locked" : ", unlocked");
        Panel panel;
        if (locked) panel.lockWith("pw");
        // Pointer first, buttons second: what lies under this point gets the press, and that
        // decides who receives the later moves.
        moveOnPanel(panel, c.x, c.y);
        pressAll(panel, kChord);
        moveOnPanel(panel, kIconX, kIconY);
        moveOnPanel(panel, kIconX + 15, kIconY + 15);
        if (c.exits) {
            expectReleasedAndEnded(panel, what);
            continue;
        }
        EXPECT_FALSE(panel.display.ended()) << what;
        EXPECT_EQ(panel.locked(), locked) << what;
        // Once every button is up the control lets go, and the chord works.
        releaseAll(panel);
        // The pointer is still on the icon, 15 twips off in both directions, so the chord now
        // starts there and the next move is a real change of place.
        pressAll(panel, kChord);
        moveOnPanel(panel, kIconX, kIconY);
        expectReleasedAndEnded(panel, what + ", pressed again on the icon");
    }
}

// Places are in twips, 15 to a pixel: Text1's 1500, 800 is pixel 100, 53, inside the password box.
// The two windowed controls are the cases that expect no exit.
INSTANTIATE_TEST_SUITE_P(Places, ChordCarriedOntoTheIcon,
                         ::testing::Values(PressCase{"the bare body", 3900, 1900, true},
                                           PressCase{"the drag handle I_M", 3000, 200, true},
                                           PressCase{"the title text Label2", 1700, 150, true},
                                           PressCase{"the caption Label1 beside Text1", 600, 850, true},
                                           PressCase{"the bottom edge", 2000, 2200, true},
                                           PressCase{"the button Command1", 1500, 1500, false},
                                           PressCase{"the password box Text1", 1500, 800, false}),
                         caseName<PressCase>);

}  // namespace
}  // namespace kestavo::testing
