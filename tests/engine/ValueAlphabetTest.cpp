/*
 * Checks what a ValueAlphabet reports about a set of values: the bytes they can hold, the bytes
 * that can begin them and whether they are well-formed UTF-8, first for single alphabets and then
 * for ones joined with followedBy.
 */
#include "engine/ValueAlphabet.h"

#include <gtest/gtest.h>

using namespace pelto;

TEST(ValueAlphabet, HoldsTheBytesAndFirstBytesOfItsValues) {
    const auto alphabet = ValueAlphabet::of({"Ava", "Çetin", "x,y"});
    // Ç is two bytes here, 0xC3 and 0x87, and both must be reported.
    for (const unsigned char byte : std::string_view("AvaÇetinx,y")) {
        EXPECT_TRUE(alphabet.mayHold(byte)) << byte;
    }
    EXPECT_FALSE(alphabet.mayHold('"'));
    EXPECT_FALSE(alphabet.mayHold('z'));
    EXPECT_TRUE(alphabet.mayStartWith('A'));
    EXPECT_TRUE(alphabet.mayStartWith(0xC3)); // Ç
    EXPECT_TRUE(alphabet.mayStartWith('x'));
    // "v" occurs inside "Ava" but begins none of the values.
    EXPECT_FALSE(alphabet.mayStartWith('v'));
    EXPECT_TRUE(alphabet.isWellFormedUTF8());

    // 0xC3 needs a continuation byte after it, and "(" is not one.
    EXPECT_FALSE(ValueAlphabet::of({"ok", "\xC3("}).isWellFormedUTF8());
    EXPECT_FALSE(ValueAlphabet::ofBytes("\xC3", "a").isWellFormedUTF8());
    const auto digits = ValueAlphabet::ofBytes("0123456789-", "0123456789");
    EXPECT_TRUE(digits.mayHold('-'));
    EXPECT_FALSE(digits.mayStartWith('-'));
}

TEST(ValueAlphabet, AValueThatMayBeEmptyLetsTheNextOneStart) {
    const auto name = ValueAlphabet::of({"ava."});
    const auto optional = ValueAlphabet::of({"", "+"});
    const auto domain = ValueAlphabet::of({"=example.com"});

    const auto email = name.followedBy(domain);
    EXPECT_TRUE(email.mayStartWith('a'));
    EXPECT_FALSE(email.mayStartWith('='));
    EXPECT_TRUE(email.mayHold('='));

    const auto joined = optional.followedBy(domain);
    EXPECT_TRUE(joined.mayStartWith('+'));
    EXPECT_TRUE(joined.mayStartWith('='));
    // Both optional parts can be empty, so "=" can still come first.
    EXPECT_TRUE(optional.followedBy(optional).followedBy(domain).mayStartWith('='));

    EXPECT_FALSE(name.followedBy(ValueAlphabet::of({"\xFF"})).isWellFormedUTF8());
}
