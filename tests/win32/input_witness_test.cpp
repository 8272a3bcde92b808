#include <gtest/gtest.h>

#include "platform/win32/input_witness.h"
#include "tests/test_names.h"

// Last: windows.h has macros named like the project's constants.
#include <windows.h>

namespace kestavo::win32 {
namespace {

// What the low-level hook reports of a key, and a key message.
struct Hooked {
    unsigned long vk, scan, flags, time;
};
struct Message {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    unsigned long time;
};
struct KeyCase {
    const char* name;
    Hooked hooked;
    Message message;
    bool same;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class KeySides : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeySides, AgreeExactlyWhenTheMessageIsTheHooksKey) {
    const KeyCase& c = GetParam();
    SeenInput hooked = keyFromHook(c.hooked.vk, c.hooked.scan, c.hooked.flags, c.hooked.time);
    SeenInput message = keyFromMessage(c.message.message, c.message.wParam, c.message.lParam, c.message.time);
    EXPECT_EQ(hooked == message, c.same);
}

constexpr unsigned long kAt = 2381727;
constexpr LPARAM kReleased = static_cast<LPARAM>(0xC0000000u);
INSTANTIATE_TEST_SUITE_P(
    Keys, KeySides,
    ::testing::Values(
        KeyCase{"a letter pressed", {'G', 0x22, 0, kAt}, {WM_KEYDOWN, 'G', 0x00220001, kAt}, true},
        KeyCase{"and released", {'G', 0x22, LLKHF_UP, kAt}, {WM_KEYUP, 'G', kReleased | 0x00220001, kAt}, true},
        KeyCase{"left Shift, which the message names without its side",
                {VK_LSHIFT, 0x2A, 0, kAt}, {WM_KEYDOWN, VK_SHIFT, 0x002A0001, kAt}, true},
        KeyCase{"right Ctrl, an extended key", {VK_RCONTROL, 0x1D, LLKHF_EXTENDED, kAt},
                {WM_KEYDOWN, VK_CONTROL, 0x011D0001, kAt}, true},
        KeyCase{"right Shift, which Wine's hook calls extended and its message not",
                {VK_RSHIFT, 0x36, LLKHF_EXTENDED, kAt}, {WM_KEYDOWN, VK_SHIFT, 0x00360001, kAt}, true},
        KeyCase{"F4 with Alt, a system key", {VK_F4, 0x3E, LLKHF_ALTDOWN, kAt},
                {WM_SYSKEYDOWN, VK_F4, 0x203E0001, kAt}, true},
        KeyCase{"SendInput's Unicode key", {VK_PACKET, 'G', LLKHF_INJECTED, kAt},
                {WM_KEYDOWN, VK_PACKET, 0x00470001, kAt}, true},
        KeyCase{"and its release, which Wine reports as a press", {VK_PACKET, 'G', LLKHF_INJECTED, kAt},
                {WM_KEYUP, VK_PACKET, 0x00470001, kAt}, true},
        KeyCase{"posted a millisecond later", {'G', 0x22, 0, kAt}, {WM_KEYDOWN, 'G', 0x00220001, kAt + 1}, false},
        KeyCase{"another key at the same time", {'G', 0x22, 0, kAt}, {WM_KEYDOWN, 'H', 0x00230001, kAt}, false},
        KeyCase{"another key under the same scan code", {'G', 0x22, 0, kAt}, {WM_KEYDOWN, VK_BACK, 0x00220001, kAt},
                false},
        KeyCase{"a release for a press", {VK_BACK, 0x0E, 0, kAt}, {WM_KEYUP, VK_BACK, kReleased | 0x000E0001, kAt},
                false},
        KeyCase{"the right Shift for the left", {VK_LSHIFT, 0x2A, 0, kAt}, {WM_KEYDOWN, VK_SHIFT, 0x00360001, kAt},
                false}),
    kestavo::testing::caseName<KeyCase>);

SeenInput backspaceAt(unsigned long time) { return keyFromHook(VK_BACK, 0x0E, 0, time); }

TEST(InputWitness, EachSeenEventVouchesForOneMessageOnce) {
    InputWitness witness;
    EXPECT_FALSE(witness.claim(backspaceAt(kAt))) << "nothing seen yet";
    witness.saw(backspaceAt(kAt));
    EXPECT_FALSE(witness.claim(backspaceAt(kAt + 10))) << "posted later";
    EXPECT_TRUE(witness.claim(backspaceAt(kAt)));
    EXPECT_FALSE(witness.claim(backspaceAt(kAt))) << "the same message again";
}

TEST(InputWitness, ButtonsAreVouchedForAsKeysAre) {
    InputWitness witness;
    witness.saw(buttonEvent(WM_LBUTTONDOWN, kAt));
    EXPECT_FALSE(witness.claim(buttonEvent(WM_LBUTTONUP, kAt)));
    EXPECT_FALSE(witness.claim(buttonEvent(WM_LBUTTONDOWN, kAt + 1)));
    EXPECT_TRUE(witness.claim(buttonEvent(WM_LBUTTONDOWN, kAt)));
    EXPECT_FALSE(witness.claim(SeenInput{})) << "an empty place vouches for nothing";
}

// SendInput's Unicode keys differ only in their character: they are
// claimed in the order they were seen.
TEST(InputWitness, ClaimsEqualEventsOldestFirst) {
    InputWitness witness;
    SeenInput packet = keyFromHook(VK_PACKET, 0, LLKHF_INJECTED, kAt);
    for (wchar_t c : std::wstring(L"Geh")) witness.saw(packet, c);
    std::wstring claimed;
    while (std::optional<InputWitness::Seen> seen = witness.claim(packet)) claimed += seen->character;
    EXPECT_EQ(claimed, L"Geh");
}

TEST(InputWitness, KeysThatNoMessageClaimsGiveWayToNewerOnes) {
    InputWitness witness;
    witness.saw(backspaceAt(kAt));
    for (unsigned long later = 1; later <= 64; ++later) witness.saw(backspaceAt(kAt + later));
    EXPECT_FALSE(witness.claim(backspaceAt(kAt))) << "the oldest went";
    EXPECT_TRUE(witness.claim(backspaceAt(kAt + 1))) << "64 are kept";
    EXPECT_TRUE(witness.claim(backspaceAt(kAt + 64)));
}

}  // namespace
}  // namespace kestavo::win32
