#include <gtest/gtest.h>

#include "tests/panel_fixture.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

using forms::vbAltMask;
using forms::vbCtrlMask;
using forms::vbShiftMask;

struct Modifiers {
    const char* name;
    std::int16_t shift;
    friend void PrintTo(const Modifiers& c, std::ostream* os) { *os << c.name; }
};

class EscapeKey : public ::testing::TestWithParam<Modifiers> {};

TEST_P(EscapeKey, ClosesOnlyWhileUnlockedWhateverTheModifiers) {
    Panel panel;
    panel.lockWith("pw");
    panel.display.pressKey(forms::vbKeyEscape, GetParam().shift);
    EXPECT_FALSE(panel.display.ended());
    // The panel was locked with this password, so typing it a second time unlocks it, and the same
    // Escape that did nothing above now ends the program.
    panel.typeAndPressEnter("pw");
    panel.display.pressKey(forms::vbKeyEscape, GetParam().shift);
    EXPECT_TRUE(panel.display.ended());
    EXPECT_EQ(panel.display.app().exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modifiers, EscapeKey,
                         ::testing::Values(Modifiers{"alone", 0}, Modifiers{"with Shift", vbShiftMask},
                                           Modifiers{"with Ctrl", vbCtrlMask}, Modifiers{"with Alt", vbAltMask},
                                           Modifiers{"with Shift Ctrl and Alt", vbShiftMask | vbCtrlMask | vbAltMask}),
                         caseName<Modifiers>);

TEST(AboutBox, F1ShowsTheThreeLinesInBothStates) {
    Panel panel;
    const std::string expected = "离开座位时，请锁好屏幕。\r我的QQ:000000\r网站https://kestavo.example.com/";
    panel.display.pressKey(forms::vbKeyF1);
    panel.lockWith("pw");
    panel.display.pressKey(forms::vbKeyF1, vbShiftMask | vbCtrlMask);
    const auto& boxes = panel.display.host().messageBoxes();
    // One box comes from the unlocked panel and one from the locked panel, where Shift and Ctrl
    // were held as well.
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.prompt, expected);
        // Two carriage returns part the three lines, and no line feed may join them.
        EXPECT_EQ(std::count(box.prompt.begin(), box.prompt.end(), '\r'), 2);
        EXPECT_EQ(box.prompt.find('\n'), std::string::npos);
        EXPECT_EQ(box.style, 64);
        EXPECT_EQ(box.title, "Kestavo") << "no title given: the application's title shows";
    }
}

TEST(Keys, EveryKeyStillReachesTheFocusedControl) {
    Panel panel;
    panel.display.type("abc");
    panel.display.pressKey(forms::vbKeyBack);
    panel.display.pressKey(forms::vbKeyF1);
    panel.display.pressKey(forms::vbKeyHome);
    panel.display.pressKey(forms::vbKeyDelete);
    // "abc" loses its c to Backspace, F1 leaves the text alone, Home puts the caret before the a,
    // and Delete removes that a: "b" remains.
    EXPECT_EQ(panel.form.Text1.Text(), "b");
    EXPECT_EQ(panel.form.focused(), &panel.form.Text1) << "the password box has the first focus";
}

// The panel's own focus order: the password box, the button, the bare
// panel, and round again; Shift+Tab walks it back. The labels never take it.
TEST(Keys, TabWalksThePasswordBoxTheButtonAndTheBarePanelAndShiftTabBack) {
    Panel panel;
    const forms::Control* text = &panel.form.Text1;
    const forms::Control* button = &panel.form.Command1;
    const forms::Control* body = &panel.form.Picture1;
    ASSERT_EQ(panel.form.focused(), text);
    const struct {
        std::int16_t shift;
        const forms::Control* focused;
        const char* name;
    } steps[] = {{0, button, "Tab: Command1"},
                 {0, body, "Tab: the bare panel"},
                 {0, text, "Tab: Text1 again"},
                 {vbShiftMask, body, "Shift+Tab: the bare panel"},
                 {vbShiftMask, button, "Shift+Tab: Command1"},
                 {vbShiftMask, text, "Shift+Tab: Text1"}};
    for (const auto& step : steps) {
        panel.display.pressKey(forms::vbKeyTab, step.shift);
        EXPECT_EQ(panel.form.focused(), step.focused) << step.name << ", focused: " << panel.form.focused()->name();
    }
}

}  // namespace
}  // namespace kestavo::testing
