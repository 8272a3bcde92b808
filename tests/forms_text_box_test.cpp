#include <gtest/gtest.h>

#include <vector>

#include "tests/test_form.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

// The focus is set after the form has started, and the display is declared before the form because
// the form is built from its application.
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
    // Left has put the caret between 码 and b, so BackSpace takes the character before it and
    // leaves b alone.
    display.pressKey(forms::vbKeyBack);  // removes 码, all three bytes
    EXPECT_EQ(form.text.Text(), "a密b");
    // From the start of the text, Delete removes the one-byte a and the caret stays in front of 密,
    // which is where the next typed character goes in.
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
    // The seven bytes are a, carriage return, line feed, tab, b, delete and escape. The two
    // letters get in although control characters stand between and after them: those are dropped
    // one by one, without rejecting the rest of the typed text.
    display.type(std::string_view("a\r\n\tb\x7f\x1b", 7));
    EXPECT_EQ(form.text.Text(), "ab");
}

// A key's text as every backend hands it over: Ctrl or Alt alone makes a
// shortcut of it, Ctrl and Alt together are AltGr, and a control
// character types nothing.
TEST_F(Editing, AKeyTypesItsTextUnlessCtrlOrAltAloneIsHeld) {
    struct Case {
        const char* text;
        std::int16_t shift;
        const char* typed;
    };
    const Case cases[] = {
        {"a", 0, "a"},
        {"A", forms::vbShiftMask, "A"},
        {"密", 0, "密"},
        {"@", forms::vbCtrlMask | forms::vbAltMask, "@"},
        {"", 0, ""},
        {"\r", 0, ""},
        {"\x1b", 0, ""},
        {"\x7f", 0, ""},
        {"c", forms::vbCtrlMask, ""},
        {"x", forms::vbAltMask, ""},
        {"X", forms::vbAltMask | forms::vbShiftMask, ""},
    };
    for (const Case& c : cases) {
        form.text.Text("");
        display.app().keyPressed(0, c.text, c.shift);
        EXPECT_EQ(form.text.Text(), c.typed) << "text '" << c.text << "', shift " << c.shift;
    }
}

TEST_F(Editing, TypingGoesOnlyToTheFocusedTextBox) {
    form.SetFocus(form.button);
    display.type("lost");
    EXPECT_EQ(form.text.Text(), "");
}


// One key or one typed text, as a backend delivers it.
struct Step {
    std::int16_t key = 0;
    std::int16_t shift = 0;
    const char* typed = nullptr;
};
Step press(std::int16_t key, std::int16_t shift = 0) { return {key, shift, nullptr}; }
Step shifted(std::int16_t key) { return press(key, forms::vbShiftMask); }
Step typing(const char* text) { return {0, 0, text}; }

// Offsets are bytes; each case starts with `start` typed, the caret at its end.
struct EditCase {
    // The three offsets describe the state after the last step. The selection is given in
    // ascending order whichever way it was made, and the caret is at one of its ends; with nothing
    // selected all three are equal.
    const char* name;
    const char* start;
    std::vector<Step> steps;
    const char* text;
    std::size_t caret, selectionStart, selectionEnd;
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

// Takes the parameter through WithParamInterface because Editing already derives from the test
// base class, and TestWithParam would bring in a second one.
class EditControlKeys : public Editing, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditControlKeys, EditAsTheSystemsEditControlDoes) {
    const EditCase& c = GetParam();
    // Typing the starting text, instead of setting it, leaves the caret at its end with no
    // selection, which is where the steps in the table begin.
    display.type(c.start);
    for (const Step& step : c.steps) {
        if (step.typed != nullptr) {
            display.type(step.typed);
        } else {
            display.pressKey(step.key, step.shift);
        }
    }
    EXPECT_EQ(form.text.Text(), c.text);
    EXPECT_EQ(form.text.caret(), c.caret);
    EXPECT_EQ(form.text.selectionStart(), c.selectionStart);
    EXPECT_EQ(form.text.selectionEnd(), c.selectionEnd);
}

using forms::vbKeyBack;
using forms::vbKeyDelete;
using forms::vbKeyEnd;
using forms::vbKeyHome;
using forms::vbKeyLeft;
using forms::vbKeyRight;

// Shift moves the caret while the other end of the selection stays put. In the anchor case two
// Lefts take the caret from 4 to 2; Shift Left selects 1 to 2, the first Shift Right empties that,
// and the second selects 2 to 3. In the UTF-8 case the text is 1 + 3 + 3 + 1 = 8 bytes, so two
// Shift Lefts select 4 to 8 and BackSpace leaves the four bytes of a密. Left and Right without
// Shift end a selection at its edge and go no further.
INSTANTIATE_TEST_SUITE_P(
    Table, EditControlKeys,
    ::testing::Values(
        EditCase{"Shift Home then BackSpace clears the text", "a long password",
                 {shifted(vbKeyHome), press(vbKeyBack)},
                 "", 0, 0, 0},
        EditCase{"Shift Home then Delete clears it too", "secret",
                 {shifted(vbKeyHome), press(vbKeyDelete)},
                 "", 0, 0, 0},
        EditCase{"Shift Left selects from the caret", "abcd",
                 {shifted(vbKeyLeft), shifted(vbKeyLeft)},
                 "abcd", 2, 2, 4},
        EditCase{"Shift Right selects forwards", "abcd",
                 {press(vbKeyHome), shifted(vbKeyRight), shifted(vbKeyRight)},
                 "abcd", 2, 0, 2},
        EditCase{"Shift End selects to the end", "abcd",
                 {press(vbKeyHome), press(vbKeyRight), shifted(vbKeyEnd)},
                 "abcd", 4, 1, 4},
        EditCase{"the selection turns through its anchor", "abcd",
                 {press(vbKeyLeft), press(vbKeyLeft), shifted(vbKeyLeft), shifted(vbKeyRight), shifted(vbKeyRight)},
                 "abcd", 3, 2, 3},
        EditCase{"typing replaces the selection", "abcd",
                 {shifted(vbKeyLeft), shifted(vbKeyLeft), typing("XY")},
                 "abXY", 4, 4, 4},
        EditCase{"BackSpace removes the selection only", "abcd",
                 {press(vbKeyHome), press(vbKeyRight), shifted(vbKeyRight), shifted(vbKeyRight), press(vbKeyBack)},
                 "ad", 1, 1, 1},
        EditCase{"Delete removes the selection only", "abcd",
                 {press(vbKeyHome), shifted(vbKeyRight), press(vbKeyDelete)},
                 "bcd", 0, 0, 0},
        EditCase{"Left ends a selection at its start", "abcd",
                 {shifted(vbKeyLeft), shifted(vbKeyLeft), press(vbKeyLeft)},
                 "abcd", 2, 2, 2},
        EditCase{"Right ends a selection at its end", "abcd",
                 {press(vbKeyHome), shifted(vbKeyRight), press(vbKeyRight)},
                 "abcd", 1, 1, 1},
        EditCase{"Home without Shift ends the selection", "abcd",
                 {shifted(vbKeyLeft), press(vbKeyHome)},
                 "abcd", 0, 0, 0},
        EditCase{"End without Shift ends the selection", "abcd",
                 {shifted(vbKeyHome), press(vbKeyEnd)},
                 "abcd", 4, 4, 4},
        EditCase{"Ctrl with Shift still selects", "abcd",
                 {press(vbKeyHome, forms::vbShiftMask | forms::vbCtrlMask)},
                 "abcd", 0, 0, 4},
        EditCase{"whole characters of UTF-8 are selected", "a密码b",
                 {shifted(vbKeyLeft), shifted(vbKeyLeft), press(vbKeyBack)},
                 "a密", 4, 4, 4},
        EditCase{"a control character replaces no selection", "abcd",
                 {shifted(vbKeyLeft), typing("\r")},
                 "abcd", 3, 3, 4},
        EditCase{"Shift at either end moves nothing", "ab",
                 {shifted(vbKeyRight), press(vbKeyHome), shifted(vbKeyLeft)},
                 "ab", 0, 0, 0},
        EditCase{"typing in the middle goes in at the caret", "ad",
                 {press(vbKeyLeft), typing("bc")},
                 "abcd", 3, 3, 3}),
    caseName<EditCase>);

TEST_F(Editing, SettingTheTextPutsTheCaretAtItsEndWithNothingSelected) {
    display.type("abcd");
    // Leaves the caret at 0 with bytes 0 to 4 selected, so both the old caret and the old
    // selection end would be wrong for the two-byte text set next.
    display.pressKey(forms::vbKeyHome, forms::vbShiftMask);
    form.text.Text("xy");
    EXPECT_EQ(form.text.caret(), 2u);
    EXPECT_EQ(form.text.selectionStart(), 2u);
    EXPECT_EQ(form.text.selectionEnd(), 2u);
}

// The box is 40 pixels wide: 28 for the text, four characters of six pixels.
TEST_F(Editing, TheViewFollowsTheCaretAsAnEditControlsDoes) {
    // Ten characters with room for four put the first visible one at 10 - 4 = 6.
    display.type("0123456789");
    EXPECT_EQ(form.text.firstShown(), 6u) << "typing keeps the caret at the right edge";
    // Four Lefts bring the caret from 10 to 6, the left edge of the view, which needs no scrolling
    // yet. The fifth takes it to 5 and the view follows by one character.
    display.pressKey(forms::vbKeyLeft);
    display.pressKey(forms::vbKeyLeft);
    display.pressKey(forms::vbKeyLeft);
    display.pressKey(forms::vbKeyLeft);
    EXPECT_EQ(form.text.firstShown(), 6u) << "the caret moves inside the view";
    display.pressKey(forms::vbKeyLeft);
    EXPECT_EQ(form.text.firstShown(), 5u) << "and takes the view along past its edge";
    display.pressKey(forms::vbKeyHome);
    EXPECT_EQ(form.text.firstShown(), 0u);
    display.pressKey(forms::vbKeyEnd);
    EXPECT_EQ(form.text.firstShown(), 6u);
    // Nine characters remain, so the view moves back to 9 - 4 = 5 and still shows four of them.
    display.pressKey(forms::vbKeyBack);
    EXPECT_EQ(form.text.firstShown(), 5u) << "no room is left empty while text lies hidden";
    display.pressKey(forms::vbKeyHome, forms::vbShiftMask);
    display.pressKey(forms::vbKeyBack);
    EXPECT_EQ(form.text.firstShown(), 0u);
    EXPECT_EQ(form.text.Text(), "");
}

}  // namespace
}  // namespace kestavo::testing
