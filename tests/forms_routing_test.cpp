#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/test_form.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

using ::testing::ElementsAre;

// The display is declared first because the form is built from its application, and it is
// destroyed last for the same reason. The constructor body starts the form once both members
// exist.
struct Routing : ::testing::Test {
    Routing() { display.start(form); }
    headless::HeadlessApp display;
    TestForm form{display.app()};
};

// Positions are handed on relative to the control that gets them. The back image starts at
// 750,750, so 2200,1900 on the form arrives as 1450,1150; the button starts at 1200,1200, so
// 1300,1300 arrives as 100,100. The bare panel logs its name alone.
TEST_F(Routing, TheFrontMostVisibleControlGetsTheMouse) {
    display.moveTo(900, 900);  // front and back overlap here; hidden lies over all
    display.moveTo(2200, 1900);
    display.moveTo(2900, 100);
    display.moveTo(1300, 1300);  // the button lies above every image
    EXPECT_EQ(form.take(), (std::vector<std::string>{"move front 0 900,900", "move back 0 1450,1150", "move box",
                                                     "move button 0 100,100"}));
}

TEST_F(Routing, ImagesAndTheBarePanelGetTheMouseByPositionWhateverButtonsAreHeld) {
    form.front.onMouseDown = nullptr;  // an image that handles no press holds nothing
    display.moveTo(100, 100);
    display.press(forms::vbLeftButton);
    display.moveTo(2200, 1900);
    display.press(forms::vbRightButton);
    display.moveTo(2900, 100);
    display.release(forms::vbLeftButton);
    display.moveTo(100, 100);
    EXPECT_EQ(form.take(), (std::vector<std::string>{"move front 0 100,100", "move back 1 1450,1150", "down back 2",
                                                     "move box", "move front 2 100,100"}));
}

// As a drag handle needs: pressed with the left button alone, a windowless
// control that handles MouseDown gets every move, off it and off the form
// too, until that button is up or another is pressed; then the mouse goes
// by position again, so a chord pressed there reaches what lies beneath.
TEST_F(Routing, AWindowlessControlThatHandlesThePressHoldsTheMouseWhileTheLeftButtonAloneIsHeld) {
    display.moveTo(100, 100);
    display.press(forms::vbLeftButton);
    display.moveTo(2200, 1900);
    display.moveTo(-300, -200);
    display.press(forms::vbRightButton);  // at -300, -200: outside every control
    display.moveTo(2200, 1900);
    display.release(forms::vbRightButton);
    display.moveTo(100, 100);  // the left button alone again, but no new press
    display.moveTo(2200, 1900);
    display.release(forms::vbLeftButton);
    display.moveTo(100, 100);
    EXPECT_EQ(form.take(), (std::vector<std::string>{"move front 0 100,100", "down front 1", "move front 1 2200,1900",
                                                     "move front 1 -300,-200", "move back 3 1450,1150",
                                                     "move front 1 100,100", "move back 1 1450,1150",
                                                     "move front 0 100,100"}));

    display.press(forms::vbRightButton);  // another button first: no hold
    display.press(forms::vbLeftButton);
    display.moveTo(2200, 1900);
    display.release(forms::vbRightButton);
    display.moveTo(2230, 1900);
    display.release(forms::vbLeftButton);
    EXPECT_EQ(form.take(), (std::vector<std::string>{"down front 2", "down front 1", "move back 3 1450,1150",
                                                     "move back 1 1480,1150"}));
}

// The button keeps receiving moves with positions outside itself: 100,100 on the form is 100 -
// 1200 = -1100 on both axes. Letting go of left leaves mask 2, so the capture lasts; once right is
// up as well, the next move at 100,100 goes to the front image.
TEST_F(Routing, APressedWindowedControlKeepsTheMouseUntilEveryButtonIsUp) {
    display.moveTo(1300, 1300);
    display.press(forms::vbLeftButton);
    display.moveTo(100, 100);
    display.press(forms::vbRightButton);
    display.moveTo(-600, 50);
    display.release(forms::vbLeftButton);
    display.moveTo(2950, 2950);
    display.release(forms::vbRightButton);
    display.moveTo(100, 100);
    EXPECT_EQ(form.take(), (std::vector<std::string>{"move button 0 100,100", "down button 1", "move button 1 -1100,-1100",
                                                     "down button 2", "move button 3 -1800,-1150",
                                                     "move button 2 1750,1750", "move front 0 100,100"}));
}

TEST_F(Routing, AMoveWithNoButtonHeldEndsACaptureWhoseReleaseWasLost) {
    display.moveTo(1300, 1300);
    display.press(forms::vbLeftButton);
    // The move below goes straight to the application because the display still counts left as
    // held and would report it with its own moveTo.
    EXPECT_TRUE(form.button.pressed());
    // The release never arrives; the next move says no button is held.
    display.app().mouseMove(100, 100, 0, 0);
    EXPECT_FALSE(form.button.pressed());
    display.app().mouseMove(2200, 1900, 0, 0);
    EXPECT_EQ(form.take(), (std::vector<std::string>{"move button 0 100,100", "down button 1", "move front 0 100,100",
                                                     "move back 0 1450,1150"}));
    // A release with no press before it must not count as the end of a click, even with the
    // pointer on the button; the move is the one line logged.
    display.app().mouseMove(1300, 1300, 0, 0);
    display.app().mouseUp(1300, 1300, forms::vbLeftButton, 0);
    EXPECT_EQ(form.take(), (std::vector<std::string>{"move button 0 100,100"})) << "a stray release clicks nothing";
}

TEST_F(Routing, ClickNeedsPressAndReleaseOfTheLeftButtonOnTheSameControl) {
    // Runs a gesture and returns the click lines it caused. The move to 2950,2950 takes the
    // pointer away before the next gesture, and take() empties the log, so the gestures can share
    // one form without their results mixing.
    auto clicksAfter = [&](auto&& gesture) {
        gesture();
        display.moveTo(2950, 2950);
        std::vector<std::string> clicks;
        for (const std::string& line : form.take()) {
            if (line.starts_with("click")) clicks.push_back(line);
        }
        return clicks;
    };
    EXPECT_THAT(clicksAfter([&] { display.clickAt(100, 100); }), ElementsAre("click front"));
    EXPECT_THAT(clicksAfter([&] { display.clickAt(1300, 1300); }), ElementsAre("click button"));
    EXPECT_THAT(clicksAfter([&] {
                    display.moveTo(100, 100);
                    display.press(forms::vbLeftButton);
                    display.moveTo(2900, 100);
                    display.release(forms::vbLeftButton);
                }),
                ElementsAre())
        << "pressed on an image, released on the bare panel";
    EXPECT_THAT(clicksAfter([&] {
                    display.moveTo(2900, 100);
                    display.press(forms::vbLeftButton);
                    display.moveTo(100, 100);
                    display.release(forms::vbLeftButton);
                }),
                ElementsAre())
        << "pressed on the bare panel, released on an image";
    // The capture sends this release to the button although the pointer is over the front image.
    // That ends the pressed state, which is checked below, but neither control is clicked.
    EXPECT_THAT(clicksAfter([&] {
                    display.moveTo(1300, 1300);
                    display.press(forms::vbLeftButton);
                    display.moveTo(100, 100);
                    display.release(forms::vbLeftButton);
                }),
                ElementsAre())
        << "the button pressed, moved off and released";
    EXPECT_FALSE(form.button.pressed());
    EXPECT_THAT(clicksAfter([&] {
                    display.moveTo(100, 100);
                    display.press(forms::vbRightButton);
                    display.release(forms::vbRightButton);
                }),
                ElementsAre())
        << "the right button clicks nothing";
}

// Typed characters arrive as text and log no form key, so the preview lines are just 8 for
// BackSpace and 13 for Enter. Their order before the click shows that the form sees Enter before
// it acts on the default button.
TEST_F(Routing, KeyPreviewShowsTheFormEveryKeyBeforeTheFocusedControl) {
    form.SetFocus(form.text);
    display.type("ab");
    display.pressKey(forms::vbKeyBack);
    EXPECT_EQ(form.text.Text(), "a");
    display.pressKey(forms::vbKeyReturn);
    EXPECT_EQ(form.take(), (std::vector<std::string>{"form key 8", "form key 13", "click button"}))
        << "Enter clicks the default button from the text box";
}

// Giving the box index 0 makes the order box, text, button. The third Tab wraps from the last
// control to the first, and Shift Tab from the first wraps back to the last.
TEST_F(Routing, TabMovesTheFocusInFocusOrderAndShiftTabBack) {
    form.box.TabIndex(0);
    form.SetFocus(form.box);
    display.pressKey(forms::vbKeyTab);
    EXPECT_EQ(form.focused(), &form.text);
    display.pressKey(forms::vbKeyTab);
    EXPECT_EQ(form.focused(), &form.button);
    display.pressKey(forms::vbKeyTab);
    EXPECT_EQ(form.focused(), &form.box);
    display.pressKey(forms::vbKeyTab, forms::vbShiftMask);
    EXPECT_EQ(form.focused(), &form.button);
}

// The delay is 500 ms, approached as 499 and then 1 to pin the exact moment. If the small move at
// 499 restarted the delay, the tip would still be hidden one millisecond later.
TEST_F(Routing, TooltipAppearsAfterTheHoverDelayAndGoesOnAPress) {
    form.front.ToolTipText("tip");
    display.moveTo(100, 100);
    display.advance(499);
    EXPECT_FALSE(display.app().tooltip().visible());
    display.moveTo(115, 100);  // resting on the same control keeps the delay running
    display.advance(1);
    EXPECT_TRUE(display.app().tooltip().visible());
    EXPECT_EQ(display.app().tooltip().text(), "tip");
    display.press(forms::vbLeftButton);
    EXPECT_FALSE(display.app().tooltip().visible());
}

// A tip shows in a window of its own, and that window goes, however the
// tip goes; until then a display would keep showing it.
struct TipGoing {
    const char* name;
    void (*act)(headless::HeadlessApp& display);
    friend void PrintTo(const TipGoing& c, std::ostream* os) { *os << c.name; }
};

class TipGoesAway : public ::testing::TestWithParam<TipGoing> {};

TEST_P(TipGoesAway, TakesItsWindowAlong) {
    headless::HeadlessApp display;
    TestForm form{display.app()};
    display.start(form);
    form.front.ToolTipText("tip");
    display.moveTo(100, 100);
    display.host().takeDirty();
    display.advance(500);
    ASSERT_TRUE(display.app().tooltip().visible());
    ASSERT_TRUE(display.host().tip()) << "the tip shows in a window of its own";
    EXPECT_EQ(display.host().tip()->text, "tip");
    EXPECT_TRUE(display.host().takeDirty().empty()) << "the form's own pixels stay as they were";

    GetParam().act(display);
    EXPECT_FALSE(display.app().tooltip().visible());
    EXPECT_FALSE(display.host().tip());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TipGoesAway,
    ::testing::Values(TipGoing{"the pointer leaves for a control without a tip",
                               [](headless::HeadlessApp& d) { d.moveTo(2200, 1900); }},
                      TipGoing{"the pointer leaves the form", [](headless::HeadlessApp& d) { d.moveTo(-300, 100); }},
                      TipGoing{"the pointer leaves the window, no move telling where",
                               [](headless::HeadlessApp& d) { d.app().mouseLeft(); }},
                      TipGoing{"the form moves",
                               [](headless::HeadlessApp& d) { d.app().form()->Move(1500, 1500, 3000, 3000); }},
                      TipGoing{"a button is pressed", [](headless::HeadlessApp& d) { d.press(forms::vbLeftButton); }},
                      TipGoing{"a key is pressed", [](headless::HeadlessApp& d) { d.pressKey(forms::vbKeySpace); }},
                      TipGoing{"it has shown long enough", [](headless::HeadlessApp& d) { d.advance(5000); }}),
    caseName<TipGoing>);

}  // namespace
}  // namespace kestavo::testing
