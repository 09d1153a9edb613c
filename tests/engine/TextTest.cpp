/*
 * Compares lower-casing, upper-casing, case folding, UTF-8 validation and UTF-8 repair with tables
 * of literal byte strings. Each row gives an input beside its expected outputs, and a mismatch
 * prints the input so that the row can be found. The two tests share no state and can run in
 * either order.
 */
#include "engine/Text.h"

#include <gtest/gtest.h>

using namespace pelto;

TEST(Text, CaseMapping) {
    struct Row {
        const char* text;
        const char* lower;
        const char* upper;
        const char* folded;
    };
    const Row table[] = {
        {"Email-ID", "email-id", "EMAIL-ID", "email-id"},
        {"Stra\xC3\x9F", "stra\xC3\x9F", "STRASS", "stra\xC3\x9F"}, // folding keeps the sharp s
        {"\xC4\xB1nt", "\xC4\xB1nt", "INT", "\xC4\xB1nt"},          // dotless i upper-cases to I
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},
        {"\xE2\x84\xAA", "k", "\xE2\x84\xAA", "k"}, // Kelvin sign
        {"", "", "", ""},
    };
    for (const auto& row : table) {
        EXPECT_EQ(lowercased(row.text), row.lower) << row.text;
        EXPECT_EQ(uppercased(row.text), row.upper) << row.text;
        EXPECT_EQ(caseFolded(row.text), row.folded) << row.text;
    }
}

TEST(Text, UTF8Repair) {
    // The pairs hold std::string, not character pointers, so the row with an embedded NUL keeps
    // all 8 of its bytes.
    const std::pair<std::string, std::string> table[] = {
        {"plain ASCII text, longer than eight bytes", "plain ASCII text, longer than eight bytes"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
        {"a\xFFz", "a\xEF\xBF\xBDz"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong slash
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {"\xE2\x82", "\xEF\xBF\xBD"},                             // truncated sequence, one U+FFFD
        {"12345678\xF4\x90\x80\x80", "12345678\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [text, repaired] : table) {
        // Validity needs no column of its own: a text is valid exactly when repair leaves it
        // unchanged. The row a, FF, z is repaired to different bytes, so it must be reported
        // invalid.
        EXPECT_EQ(isValidUTF8(text), text == repaired) << text;
        EXPECT_EQ(validUTF8(text), repaired) << text;
    }
}
