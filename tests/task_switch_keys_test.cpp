/*
 * Checks which key chords are kept from the panel because they would switch tasks, first one at a
 * time and then over sequences of presses and releases. Two tables, one of withheld chords and one
 * of passed ones, feed a single parameterised test that asks both the stateless isTaskSwitchKey
 * and a fresh TaskSwitchKeys filter. The tests after it keep one filter for a whole sequence,
 * since there the answer hangs on what went before: a release follows its press, and a Windows key
 * counts as held until it is let go. The order of the calls is thus part of what they test.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform/task_switch_keys.h"
#include "tests/test_names.h"

namespace kestavo {
namespace {

// Virtual-key codes of the keys that the table names.
constexpr std::uint32_t kBackspace = 0x08, kTab = 0x09, kEnter = 0x0D, kShift = 0x10, kCtrl = 0x11, kAlt = 0x12,
                        kEsc = 0x1B, kSpace = 0x20, kDigit7 = 0x37, kLetterA = 0x41, kLetterD = 0x44,
                        kLetterL = 0x4C, kF1 = 0x70, kF4 = 0x73, kLeftShift = 0xA0, kLeftCtrl = 0xA2,
                        kLeftAlt = 0xA4, kRightAlt = 0xA5, kImeProcessKey = 0xE5, kPacket = 0xE7;

constexpr HeldModifiers kAlone{};
constexpr HeldModifiers kWithAlt{.alt = true};
constexpr HeldModifiers kWithCtrl{.ctrl = true};
constexpr HeldModifiers kWithShift{.shift = true};
constexpr HeldModifiers kWithAltShift{.alt = true, .shift = true};
constexpr HeldModifiers kWithCtrlShift{.ctrl = true, .shift = true};
constexpr HeldModifiers kWithCtrlAlt{.alt = true, .ctrl = true};
constexpr HeldModifiers kWithWindows{.windows = true};

// One row of the tables. `held` is handed over with the press and the release alike; PrintTo makes
// gtest show the name in a failure instead of the raw bytes of the struct.
struct KeyCase {
    const char* name;
    std::uint32_t key;
    HeldModifiers held;
    bool withheld;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class TaskSwitchKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TaskSwitchKeyTable, WithholdsExactlyTheTaskSwitchingChords) {
    const KeyCase& c = GetParam();
    // The rule is asked without any history first, so that a failure here is told apart from one
    // in the filter's memory below.
    EXPECT_EQ(isTaskSwitchKey(c.key, c.held), c.withheld);
    // Pressed and released while nothing else is down, the release goes the same way.
    TaskSwitchKeys keys;
    EXPECT_EQ(keys.withhold(c.key, true, c.held), c.withheld) << "press";
    EXPECT_EQ(keys.withhold(c.key, false, c.held), c.withheld) << "release";
}

// Shift added to a chord does not free it, and a held Windows key withholds whatever else is
// pressed, even a bare Shift.
INSTANTIATE_TEST_SUITE_P(
    Withheld, TaskSwitchKeyTable,
    ::testing::Values(KeyCase{"AltTab", kTab, kWithAlt, true}, KeyCase{"AltShiftTab", kTab, kWithAltShift, true},
                      KeyCase{"CtrlAltTab", kTab, kWithCtrlAlt, true}, KeyCase{"AltEsc", kEsc, kWithAlt, true},
                      KeyCase{"AltShiftEsc", kEsc, kWithAltShift, true}, KeyCase{"CtrlEsc", kEsc, kWithCtrl, true},
                      KeyCase{"CtrlShiftEsc", kEsc, kWithCtrlShift, true},
                      KeyCase{"LeftWindows", kKeyLeftWindows, kAlone, true},
                      KeyCase{"RightWindows", kKeyRightWindows, kAlone, true},
                      KeyCase{"CtrlLeftWindows", kKeyLeftWindows, kWithCtrl, true},
                      KeyCase{"WindowsD", kLetterD, kWithWindows, true},
                      KeyCase{"WindowsL", kLetterL, kWithWindows, true},
                      KeyCase{"WindowsTab", kTab, kWithWindows, true},
                      KeyCase{"WindowsShift", kLeftShift, kWithWindows, true}),
    testing::caseName<KeyCase>);

// Near misses of the table above: Tab passes with Ctrl but not with Alt, Esc passes with Shift but
// not with Ctrl. Alt+F4 and Alt+Space pass as well, so Alt alone is not enough to withhold a key.
INSTANTIATE_TEST_SUITE_P(
    Passed, TaskSwitchKeyTable,
    ::testing::Values(KeyCase{"LetterA", kLetterA, kAlone, false}, KeyCase{"ShiftA", kLetterA, kWithShift, false},
                      KeyCase{"Digit7", kDigit7, kAlone, false}, KeyCase{"UnicodePacket", kPacket, kAlone, false},
                      KeyCase{"ImeProcessKey", kImeProcessKey, kAlone, false},
                      KeyCase{"NoKeyCode", 0, kAlone, false}, KeyCase{"Enter", kEnter, kAlone, false},
                      KeyCase{"Esc", kEsc, kAlone, false}, KeyCase{"ShiftEsc", kEsc, kWithShift, false},
                      KeyCase{"Backspace", kBackspace, kAlone, false}, KeyCase{"Tab", kTab, kAlone, false},
                      KeyCase{"ShiftTab", kTab, kWithShift, false}, KeyCase{"CtrlTab", kTab, kWithCtrl, false},
                      KeyCase{"Alt", kAlt, kWithAlt, false}, KeyCase{"LeftAlt", kLeftAlt, kAlone, false},
                      KeyCase{"RightAltHeld", kRightAlt, kWithAlt, false}, KeyCase{"Ctrl", kCtrl, kAlone, false},
                      KeyCase{"LeftCtrl", kLeftCtrl, kWithCtrl, false}, KeyCase{"Shift", kShift, kAlone, false},
                      KeyCase{"AltF4", kF4, kWithAlt, false}, KeyCase{"F1", kF1, kAlone, false},
                      KeyCase{"AltSpace", kSpace, kWithAlt, false}, KeyCase{"CtrlAltA", kLetterA, kWithCtrlAlt, false}),
    testing::caseName<KeyCase>);

TEST(TaskSwitchKeys, ReleasesGoTheWayTheirPressWent) {
    TaskSwitchKeys keys;
    // Alt let go before Tab: the Tab release is still the switcher's.
    EXPECT_TRUE(keys.withhold(kTab, true, kWithAlt));
    // Judged by its modifiers, a Tab without Alt would pass, as the table has it; the true can
    // come only from the remembered press.
    EXPECT_TRUE(keys.withhold(kTab, false, kAlone));
    // A Tab pressed alone and released with Alt down reached the panel going down.
    EXPECT_FALSE(keys.withhold(kTab, true, kAlone));
    // The reverse: Alt+Tab is a withheld chord, but stopping this release would leave the panel
    // with a key that went down and never came up.
    EXPECT_FALSE(keys.withhold(kTab, false, kWithAlt));
    // Esc pressed before Ctrl goes up to the panel too.
    EXPECT_FALSE(keys.withhold(kEsc, true, kAlone));
    EXPECT_FALSE(keys.withhold(kEsc, false, kWithCtrl));
}

TEST(TaskSwitchKeys, AutoRepeatOfAWithheldChordStaysWithheld) {
    TaskSwitchKeys keys;
    // Repeats arrive as further presses with no release between them, and the one release below
    // must still match them.
    for (int repeat = 0; repeat < 3; ++repeat) EXPECT_TRUE(keys.withhold(kEsc, true, kWithCtrl)) << repeat;
    EXPECT_TRUE(keys.withhold(kEsc, false, kWithCtrl));
}

// The system never sees a withheld Windows key go down, so it cannot say
// that the key is held: the filter remembers it.
TEST(TaskSwitchKeys, EveryKeyWhileAWithheldWindowsKeyIsDownIsWithheld) {
    TaskSwitchKeys keys;
    EXPECT_TRUE(keys.withhold(kKeyRightWindows, true, kAlone));
    // The modifiers are empty in each call here, so only the filter's own memory of the Windows
    // key can withhold D.
    EXPECT_TRUE(keys.withhold(kLetterD, true, kAlone));
    EXPECT_TRUE(keys.withhold(kKeyRightWindows, false, kAlone));
    EXPECT_TRUE(keys.withhold(kLetterD, false, kAlone)) << "its press was withheld";
    EXPECT_FALSE(keys.withhold(kLetterD, true, kAlone)) << "the Windows key is up again";
    EXPECT_FALSE(keys.withhold(kLetterD, false, kAlone));
}

TEST(TaskSwitchKeys, AKeyPressedBeforeTheWindowsKeyGoesUpToThePanel) {
    TaskSwitchKeys keys;
    EXPECT_FALSE(keys.withhold(kLetterA, true, kAlone));
    EXPECT_TRUE(keys.withhold(kKeyLeftWindows, true, kAlone));
    // A new press of A would be withheld now; this release belongs to a press that passed.
    EXPECT_FALSE(keys.withhold(kLetterA, false, kAlone));
    EXPECT_TRUE(keys.withhold(kKeyLeftWindows, false, kAlone));
}

// A Windows key held since before the lock went down to the system; its
// release is withheld all the same, so that the shell opens nothing.
TEST(TaskSwitchKeys, WithholdsTheReleaseOfAWindowsKeyPressedBeforehand) {
    TaskSwitchKeys keys;
    EXPECT_TRUE(keys.withhold(kLetterL, true, kWithWindows));
    // The filter was given no press of this key, so it has to withhold the release by the key
    // code, not by a record.
    EXPECT_TRUE(keys.withhold(kKeyLeftWindows, false, kWithWindows));
    EXPECT_TRUE(keys.withhold(kLetterL, false, kAlone));
}


}  // namespace
}  // namespace kestavo
