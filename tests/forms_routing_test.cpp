#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/test_form.h"

namespace kestavo::testing {
namespace {

using ::testing::ElementsAre;

struct Routing : ::testing::Test {
    Routing() { display.start(form); }
    headless::HeadlessApp display;
    TestForm form{display.app()};
};

TEST_F(Routing, TheFrontMostVisibleControlGetsTheMouse) {
    display.moveTo(900, 900);  // front and back overlap here; hidden lies over all
    display.moveTo(2200, 1900);
    display.moveTo(2900, 100);
    display.moveTo(1300, 1300);  // the button lies above every image
    EXPECT_EQ(form.take(), (std::vector<std::string>{"move front 0 900,900", "move back 0 1450,1150", "move box",
                                                     "move button 0 100,100"}));
}

TEST_F(Routing, AControlThatGotMouseDownKeepsTheMouseUntilRelease) {
    display.moveTo(100, 100);
    display.press(forms::vbLeftButton);
    display.moveTo(2900, 2900);
    display.press(forms::vbRightButton);
    display.moveTo(-600, 50);
    display.release(forms::vbLeftButton);
    display.moveTo(2950, 2950);
    display.release(forms::vbRightButton);
    display.moveTo(2950, 2950);
    EXPECT_EQ(form.take(), (std::vector<std::string>{"move front 0 100,100", "down front 1", "move front 1 2900,2900",
                                                     "down front 2", "move front 3 -600,50", "move front 2 2950,2950",
                                                     "move box"}));
}

TEST_F(Routing, ClickNeedsPressAndReleaseOfTheLeftButtonOnTheSameControl) {
    display.clickAt(100, 100);
    display.moveTo(100, 100);
    display.press(forms::vbLeftButton);
    display.moveTo(2900, 100);
    display.release(forms::vbLeftButton);
    display.moveTo(100, 100);
    display.press(forms::vbRightButton);
    display.release(forms::vbRightButton);
    std::vector<std::string> clicks;
    for (const std::string& line : form.take()) {
        if (line.starts_with("click")) clicks.push_back(line);
    }
    EXPECT_THAT(clicks, ElementsAre("click front"));
}

TEST_F(Routing, KeyPreviewShowsTheFormEveryKeyBeforeTheFocusedControl) {
    form.SetFocus(form.text);
    display.type("ab");
    display.pressKey(forms::vbKeyBack);
    EXPECT_EQ(form.text.Text(), "a");
    display.pressKey(forms::vbKeyReturn);
    EXPECT_EQ(form.take(), (std::vector<std::string>{"form key 8", "form key 13", "click button"}))
        << "Enter clicks the default button from the text box";
}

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

}  // namespace
}  // namespace kestavo::testing
