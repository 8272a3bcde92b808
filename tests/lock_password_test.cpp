/*
 * Checks which typed texts open a lock. PasswordComparison runs a table of saved and typed texts
 * through a whole panel, PasswordAttempts repeats wrong entries before the right one, and
 * PasswordSeal tests the object from makePasswordSeal() without a panel.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/panel_fixture.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

struct Attempt {
    const char* name;
    std::string saved;
    std::string typed;
    bool opens;
    friend void PrintTo(const Attempt& a, std::ostream* os) { *os << a.name; }
};

class PasswordComparison : public ::testing::TestWithParam<Attempt> {};

// An empty saved password must lock as well, hence the assertion before typing; without it, the
// case with two empty texts would pass on a panel that had never locked. A refused text must also
// leave the error caption in its own colour and at Left 1665.
TEST_P(PasswordComparison, IsExactCharacterForCharacter) {
    const Attempt& a = GetParam();
    Panel panel;
    panel.lockWith(a.saved);
    ASSERT_TRUE(panel.locked());
    panel.typeAndPressEnter(a.typed);
    EXPECT_EQ(!panel.locked(), a.opens) << a.name;
    if (!a.opens) {
        EXPECT_EQ(panel.form.Text1.Text(), a.typed) << "a wrong text stays in the box";
        EXPECT_EQ(panel.form.Label2.Caption(), "密码错误!!");
        EXPECT_EQ(panel.form.Label2.ForeColor(), 0x000000FFu);
        EXPECT_EQ(panel.form.Label2.Left(), 1665);
    }
}

// Long enough to expose a cut or a comparison that stops early: the last case below differs from
// it only in character 10,000.
const std::string kLong(10000, 'k');

INSTANTIATE_TEST_SUITE_P(
    Texts, PasswordComparison,
    ::testing::Values(Attempt{"same text", "Geheim42", "Geheim42", true},
                      Attempt{"case of one letter", "Geheim42", "geheim42", false},
                      Attempt{"leading blank", "Geheim42", " Geheim42", false},
                      Attempt{"trailing blank", "Geheim42", "Geheim42 ", false},
                      Attempt{"prefix", "Geheim42", "Geheim4", false},
                      Attempt{"empty saved, empty typed", "", "", true},
                      Attempt{"empty saved, text typed", "", "a", false},
                      Attempt{"text saved, empty typed", "a", "", false},
                      Attempt{"non-ASCII", "密码ü✓", "密码ü✓", true},
                      Attempt{"non-ASCII, one character off", "密码ü✓", "密码u✓", false},
                      Attempt{"10,000 characters", kLong, kLong, true},
                      Attempt{"10,000 characters, last off", kLong, kLong.substr(0, 9999) + "K", false}),
    caseName<Attempt>);

TEST(PasswordAttempts, UnlimitedAttemptsThenTheCorrectedTextOpens) {
    Panel panel;
    panel.lockWith("right");
    for (int attempt = 0; attempt < 50; ++attempt) {
        panel.typeAndPressEnter("x");
        ASSERT_TRUE(panel.locked());
    }
    // Wrong text is not removed by a failed attempt, so the box is emptied before the right
    // password goes in. The unlock empties it by itself, as the last check shows.
    panel.form.Text1.Text("");
    panel.typeAndPressEnter("right");
    EXPECT_FALSE(panel.locked());
    EXPECT_EQ(panel.form.Text1.Text(), "");
}

TEST(PasswordSeal, KeepsOnlyAKeyedHashWithAFreshKeyEachTime) {
    auto seal = makePasswordSeal();
    EXPECT_FALSE(seal->matches("")) << "nothing sealed yet matches nothing";
    seal->seal("pw");
    EXPECT_TRUE(seal->matches("pw"));
    EXPECT_FALSE(seal->matches("pW"));
    // Sealing again replaces the earlier password, so "pw" must stop matching.
    seal->seal("other");
    EXPECT_FALSE(seal->matches("pw"));
    EXPECT_TRUE(seal->matches("other"));
    // Embedded NUL characters are part of the text, not its end.
    seal->seal(std::string_view("a\0b", 3));
    // The length 3 is passed explicitly because a view made from the literal alone would end at
    // the NUL and hold just "a", the text that must be refused here.
    EXPECT_FALSE(seal->matches("a"));
    EXPECT_TRUE(seal->matches(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace kestavo::testing
