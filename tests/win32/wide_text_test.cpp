/*
 * Checks UTF-8 and UTF-16 conversion for whole strings and for units that arrive one at a time,
 * where a character beyond the BMP comes in two halves.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/wide_text.h"
#include "tests/test_names.h"

namespace kestavo::win32 {
namespace {

TEST(WideText, RoundTripsChineseAndCharactersBeyondTheBmp) {
    const std::string text = "密码错误!! 𝄞 ü";
    std::wstring wide = toWide(text);
    // Four Chinese characters, two marks, a space, the clef's two units, a space and the ü:
    // 4+2+1+2+1+1 = 11.
    EXPECT_EQ(wide.size(), 11u) << "the clef is one surrogate pair";
    EXPECT_EQ(toUtf8(wide), text);
}

struct Units {
    const char* name;
    std::wstring units;
    std::string typed;  // everything the joiner hands on, in order
    friend void PrintTo(const Units& c, std::ostream* os) { *os << c.name; }
};

class CharJoining : public ::testing::TestWithParam<Units> {};

TEST_P(CharJoining, HandsOnWholeCharactersOnly) {
    const Units& c = GetParam();
    CharJoiner joiner;
    std::string typed;
    for (wchar_t unit : c.units) typed += joiner.feed(unit);
    EXPECT_EQ(typed, c.typed) << c.name;
}

// The lone low surrogate's literal is split because a hex escape takes in each hex digit that
// follows, and b is one; x is not.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CharJoining,
    ::testing::Values(Units{"ASCII", L"ab", "ab"}, Units{"Chinese", L"\x5BC6\x7801", "密码"},
                      Units{"a surrogate pair", L"\xD834\xDD1E", "𝄞"},
                      Units{"a lone low surrogate", L"a\xDD1E" L"b", "ab"},
                      Units{"a high surrogate cut off by a plain character", L"\xD834x", "x"},
                      Units{"a high surrogate replaced by another pair", L"\xD834\xD83D\xDE00", "😀"}),
    kestavo::testing::caseName<Units>);

}  // namespace
}  // namespace kestavo::win32
