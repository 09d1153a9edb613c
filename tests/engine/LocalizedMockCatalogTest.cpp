/*
 * Checks the text that the mock catalog generates for a seed, a record and a locale: IBAN
 * checksums, folded e-mail names, list positions across locales, and the ranges of dates, prices
 * and postal codes. Provider tests build a context with `seeded`, or leave the seed unset for a
 * random draw, and pass it to `value`, which picks the generator for the id. Sweeping many seeds
 * makes the range and checksum tests cover many outcomes, while a failing seed can be run again.
 */
#include "engine/LocalizedMockCatalog.h"

#include "engine/Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

using namespace pelto;

namespace {

GenerationContext seeded(std::uint64_t seed, SupportedLocale locale = SupportedLocale::englishUS,
                         std::int64_t record = 0) {
    GenerationContext context;
    context.locale = locale;
    context.seed = seed;
    context.recordIndex = record;
    return context;
}

// Tries the computed generators first and falls back to the localized lists. An id that neither
// knows comes back as empty text, which the "nope" check below relies on.
std::string value(std::string_view id, const GenerationContext& context) {
    if (auto generator = LocalizedMockCatalog::generatedGenerator(id)) {
        return (*generator)(context);
    }
    return LocalizedMockCatalog::generateLocalized(id, context);
}

// The standard IBAN check: move the first four characters to the end, turn
// letters into numbers, and the remainder on division by 97 must be 1.
bool passesMod97(const std::string& iban) {
    // `substr(4)` throws for text shorter than four characters, so callers pass a full IBAN.
    const std::string rearranged = iban.substr(4) + iban.substr(0, 4);
    int remainder = 0;
    for (char c : rearranged) {
        if (c >= 'A' && c <= 'Z') {
            // A letter counts as two decimal digits, A as 10 up to Z as 35, so the running
            // remainder shifts by 100 here and by 10 for a digit. Reducing at each step keeps it
            // below 97; the 24-digit number behind a 22-character GB IBAN would not fit in 64
            // bits.
            const int code = c - 'A' + 10;
            remainder = (remainder * 100 + code) % 97;
        } else {
            remainder = (remainder * 10 + (c - '0')) % 97;
        }
    }
    return remainder == 1;
}

} // namespace

TEST(Iban, PassesTheCheckInEveryLocaleSeededAndUnseeded) {
    const struct {
        SupportedLocale locale;
        const char* country;
        std::size_t length;
    } locales[] = {{SupportedLocale::englishUS, "GB", 22},
                   {SupportedLocale::turkish, "TR", 26},
                   {SupportedLocale::german, "DE", 22}};
    for (const auto& row : locales) {
        for (std::uint64_t seed = 0; seed < 2000; ++seed) {
            // The multiplier spreads the seeds out, and the remainder by 13 also varies the record
            // from 0 to 12.
            const auto iban = value("iban", seeded(seed * 7919, row.locale, seed % 13));
            ASSERT_EQ(iban.size(), row.length) << iban;
            ASSERT_EQ(iban.substr(0, 2), row.country);
            ASSERT_TRUE(passesMod97(iban)) << iban;
        }
        // With no seed set each call draws afresh, so the checksum must hold for arbitrary digits.
        GenerationContext unseeded;
        unseeded.locale = row.locale;
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(passesMod97(value("iban", unseeded)));
        }
    }
}

TEST(Iban, SameCellGivesSameAccountDigitsInEveryLocale) {
    for (std::uint64_t seed : {1ULL, 42ULL, 99999ULL}) {
        const auto gb = value("iban", seeded(seed, SupportedLocale::englishUS));
        const auto de = value("iban", seeded(seed, SupportedLocale::german));
        const auto tr = value("iban", seeded(seed, SupportedLocale::turkish));
        EXPECT_EQ(gb.substr(4), de.substr(4));
        // The Turkish number has 22 digits after the prefix, 18 of them shared. Seed 42 gives
        // 826071213259690611 for GB and DE, and the same digits followed by 3564 for TR. The check
        // digits differ because the country letters enter the checksum.
        EXPECT_EQ(tr.substr(4, 18), gb.substr(4));
    }
}

TEST(EmailLocalPart, FoldsToAsciiLettersAndDigits) {
    // Dotless ı is dropped while İ becomes i, and a name with no foldable letter gives empty text.
    // The invalid-byte literal is split in two because a, b and c are hex digits and would
    // otherwise extend the \xFE escape.
    const struct {
        const char* name;
        const char* expected;
    } table[] = {
        {"Yılmaz", "ylmaz"},
        {"Çetin", "cetin"},
        {"Müller", "muller"},
        {"Anna-Lena O'Brien", "annalenaobrien"},
        {"İstanbul", "istanbul"},
        {"Žofie 2nd", "zofie2nd"},
        {"Страх", ""},
        {"", ""},
        {"\xFF\xFE"
         "abc",
         "abc"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(emailLocalPart(row.name), row.expected) << row.name;
    }
}

TEST(LocalizedProviders, EmailUsesFoldedNamesAndProfileDomain) {
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        const auto email = value("email", seeded(seed, SupportedLocale::turkish));
        const auto at = email.find('@');
        ASSERT_NE(at, std::string::npos);
        for (unsigned char c : email.substr(0, at)) {
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '.') << email;
        }
        const auto& domains = LocalizedMockCatalog::profile(SupportedLocale::turkish).domains;
        EXPECT_NE(std::find(domains.begin(), domains.end(), email.substr(at + 1)), domains.end());
    }
}

TEST(LocalizedProviders, ChangingLocaleKeepsListPositions) {
    const char* ids[] = {"firstName", "lastName", "city", "streetAddress", "domain"};
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        for (const char* id : ids) {
            const auto english = value(id, seeded(seed, SupportedLocale::englishUS));
            const auto german = value(id, seeded(seed, SupportedLocale::german));
            const auto& en = LocalizedMockCatalog::profile(SupportedLocale::englishUS);
            const auto& de = LocalizedMockCatalog::profile(SupportedLocale::german);
            // Returns the index of the value in the first of the five lists that holds it, or -1
            // when none does.
            const auto position = [&](const LocalizedMockCatalog::Profile& p,
                                      const std::string& v) {
                for (const auto* list :
                     {&p.firstNames, &p.lastNames, &p.cities, &p.addresses, &p.domains}) {
                    if (auto it = std::find(list->begin(), list->end(), v); it != list->end()) {
                        return it - list->begin();
                    }
                }
                return std::ptrdiff_t{-1};
            };
            EXPECT_EQ(position(en, english), position(de, german)) << id;
            // Two values missing from their lists would both give -1 and compare equal, so the
            // position must also be a real one.
            EXPECT_GE(position(en, english), 0) << id;
        }
    }
    EXPECT_EQ(value("country", seeded(1, SupportedLocale::german)), "Deutschland");
    EXPECT_EQ(value("country", seeded(1, SupportedLocale::turkish)), "Türkiye");
    EXPECT_EQ(value("nope", seeded(1)), "");
}

TEST(GeneratedProviders, DatesPricesAndPostalCodesStayInRange) {
    bool sawLeadingZero = false;
    for (std::uint64_t seed = 0; seed < 3000; ++seed) {
        const auto date = value("dateISO", seeded(seed));
        // Zero-padded ISO dates sort as text in calendar order, so plain string comparison is
        // enough. The five-character postal codes below are compared the same way.
        ASSERT_GE(date, "2020-01-01");
        ASSERT_LE(date, "2029-12-31");
        const double price = std::stod(value("price", seeded(seed)));
        ASSERT_GE(price, 5.0);
        ASSERT_LE(price, 500.0);
        for (auto locale : allSupportedLocales) {
            const auto postal = value("postalCode", seeded(seed, locale));
            ASSERT_EQ(postal.size(), 5u) << postal;
            ASSERT_GE(postal, "01000");
            ASSERT_LE(postal, locale == SupportedLocale::turkish ? "81999" : "99999");
            // Remembers whether a code below 10000 ever came up, which shows that such codes keep
            // their leading zero.
            sawLeadingZero = sawLeadingZero || postal[0] == '0';
        }
    }
    EXPECT_TRUE(sawLeadingZero);

    // Unseeded: today's date in UTC.
    const auto today = std::chrono::year_month_day{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    char expected[16];
    std::snprintf(expected, sizeof(expected), "%04d-%02u-%02u", static_cast<int>(today.year()),
                  static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
    EXPECT_EQ(value("dateISO", GenerationContext{}), expected);
}
