#include <gtest/gtest.h>

#include "tests/test_form.h"

namespace kestavo::testing {
namespace {

struct Editing : ::testing::Test {
    Editing() {
        display.start(form);
        form.SetFocus(form.text);
    }
    headless::HeadlessApp display;
    TestForm form{display.app()};
};

TEST_F(Editing, KeysEditWholeCharactersOfUtf8Text) {
    display.type("a密码b");
    display.pressKey(forms::vbKeyLeft);
    display.pressKey(forms::vbKeyBack);  // removes 码, all three bytes
    EXPECT_EQ(form.text.Text(), "a密b");
    display.pressKey(forms::vbKeyHome);
    display.pressKey(forms::vbKeyDelete);
    EXPECT_EQ(form.text.Text(), "密b");
    display.type("✓");
    display.pressKey(forms::vbKeyEnd);
    display.type("!");
    EXPECT_EQ(form.text.Text(), "✓密b!");
    display.pressKey(forms::vbKeyHome);
    display.pressKey(forms::vbKeyBack);  // nothing before the caret
    display.pressKey(forms::vbKeyEnd);
    display.pressKey(forms::vbKeyDelete);  // nothing after it
    EXPECT_EQ(form.text.Text(), "✓密b!");
}

TEST_F(Editing, ControlCharactersNeverEnterTheText) {
    display.type(std::string_view("a\r\n\tb\x7f\x1b", 7));
    EXPECT_EQ(form.text.Text(), "ab");
}

TEST_F(Editing, TypingGoesOnlyToTheFocusedTextBox) {
    form.SetFocus(form.button);
    display.type("lost");
    EXPECT_EQ(form.text.Text(), "");
}

}  // namespace
}  // namespace kestavo::testing
