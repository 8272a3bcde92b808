/*
 * Checks through makePasswordSeal that a sealed text matches itself and none of the others tried,
 * that sealing again replaces it, and that two seals share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/password_seal_factory.h"

namespace kestavo {
namespace {

TEST(CngPasswordSeal, MatchesOnlyTheSealedText) {
    auto seal = makePasswordSeal();
    seal->seal("Geheim42");
    EXPECT_TRUE(seal->matches("Geheim42"));
    // Near misses: another case, a missing last character, a trailing space, no text at all.
    for (const char* other : {"geheim42", "Geheim4", "Geheim42 ", ""}) EXPECT_FALSE(seal->matches(other)) << other;
}

TEST(CngPasswordSeal, ASecondSealReplacesTheFirst) {
    auto seal = makePasswordSeal();
    seal->seal("first");
    seal->seal("second");
    EXPECT_FALSE(seal->matches("first"));
    EXPECT_TRUE(seal->matches("second"));
}

TEST(CngPasswordSeal, SealsEmptyAndLongTexts) {
    auto seal = makePasswordSeal();
    seal->seal("");
    EXPECT_TRUE(seal->matches(""));
    EXPECT_FALSE(seal->matches(" "));
    const std::string longText(100000, 'k');
    seal->seal(longText);
    EXPECT_TRUE(seal->matches(longText));
    // One of 100000 equal characters is dropped, so only the length differs.
    EXPECT_FALSE(seal->matches(longText.substr(1)));
}

TEST(CngPasswordSeal, SealsAreIndependent) {
    auto a = makePasswordSeal();
    auto b = makePasswordSeal();
    a->seal("one");
    b->seal("two");
    EXPECT_TRUE(a->matches("one"));
    EXPECT_FALSE(a->matches("two"));
    EXPECT_TRUE(b->matches("two"));
}

}  // namespace
}  // namespace kestavo
