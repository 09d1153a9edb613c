/*
 * Tests the locale data and the values generated from it, from the shipped files up to whole
 * records. The helpers build a GenerationContext, ask for a value by provider id and turn dates
 * into day numbers, so that the tests can compare results across fields. Seeded contexts make a
 * run repeatable, and a few loops leave the seed out to cover that path too. The checks run from
 * data depth and the fallback on bad files, through e-mail spelling and IBANs, to the coherence of
 * a record and the ranges of dates, prices and zone offsets.
 */
#include "engine/LocalizedMockCatalog.h"

#include "CatalogFixture.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/Log.h"
#include "engine/Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <unordered_set>

using namespace pelto;

namespace {

// Seed, locale, record and field are the inputs a test varies; the defaults give field 0 of record
// 0 in US English.
GenerationContext seeded(std::uint64_t seed, SupportedLocale locale = SupportedLocale::englishUS,
                         std::int64_t record = 0, std::int64_t field = 0) {
    GenerationContext context;
    context.locale = locale;
    context.seed = seed;
    context.recordIndex = record;
    context.fieldIndex = field;
    return context;
}

// A generator registered for the id is preferred; without one, the id is produced from the
// locale's data.
std::string value(std::string_view id, const GenerationContext& context) {
    if (auto generator = LocalizedMockCatalog::generatedGenerator(id)) {
        return (*generator)(context);
    }
    return LocalizedMockCatalog::generateLocalized(id, context);
}

// The standard IBAN check: move the first four characters to the end, turn
// letters into numbers, and the remainder on division by 97 must be 1.
bool passesMod97(const std::string& iban) {
    // Needs at least four characters, since substr(4) throws on a shorter string. "GB82WEST"
    // becomes "WESTGB82".
    const std::string rearranged = iban.substr(4) + iban.substr(0, 4);
    int remainder = 0;
    for (char c : rearranged) {
        if (c >= 'A' && c <= 'Z') {
            // A becomes 10 and Z becomes 35. A letter therefore fills two decimal places, which is
            // why the remainder is multiplied by 100 here and by 10 for a digit.
            const int code = c - 'A' + 10;
            // Reducing at each step keeps the number small: the largest intermediate value is 96 *
            // 100 + 35 = 9635, while the full IBAN would overflow any built-in integer.
            remainder = (remainder * 100 + code) % 97;
        } else {
            remainder = (remainder * 10 + (c - '0')) % 97;
        }
    }
    return remainder == 1;
}

// Returns a pointer into the profile's own list, or null for an unknown name. The first match is
// enough because the depth test requires city names to be unique within a profile.
const LocaleCity* cityNamed(const LocaleProfile& profile, const std::string& name) {
    for (const auto& city : profile.cities) {
        if (city.name == name) {
            return &city;
        }
    }
    return nullptr;
}

// Converts the leading YYYY-MM-DD into days since 1970-01-01, so "1970-01-02" gives 1. Anything
// after the tenth character is ignored, so timestamps work too and count by their written local
// day.
std::int64_t dayOf(const std::string& iso) {
    using namespace std::chrono;
    const int y = std::stoi(iso.substr(0, 4));
    const unsigned m = static_cast<unsigned>(std::stoi(iso.substr(5, 2)));
    const unsigned d = static_cast<unsigned>(std::stoi(iso.substr(8, 2)));
    const year_month_day date{year{y}, month{m}, day{d}};
    // Catches dates that match the pattern but do not exist, such as 2023-02-30.
    EXPECT_TRUE(date.ok()) << iso;
    return sys_days{date}.time_since_epoch().count();
}

// Records per locale in the depth test, and so also the exact number of distinct e-mails and user
// names it expects.
constexpr std::int64_t records = 100000;

} // namespace

TEST(LocaleData, ShippedProfilesHaveTheirDepth) {
    for (const auto locale : allSupportedLocales) {
        const auto& profile = LocalizedMockCatalog::profile(locale);
        std::size_t female = 0;
        // Counts the names marked 'f'; the size of the other group follows by subtraction, so a
        // profile needs at least 150 of both.
        for (char gender : profile.givenGenders) {
            female += gender == 'f';
        }
        EXPECT_GE(profile.givenNames.size(), 400u) << rawValue(locale);
        EXPECT_GE(female, 150u);
        EXPECT_GE(profile.givenNames.size() - female, 150u);
        EXPECT_GE(profile.familyNames.size(), 400u);
        EXPECT_GE(profile.cities.size(), 150u);
        std::set<std::string> names;
        for (const auto& city : profile.cities) {
            // insert reports false for a name already present. Duplicates would make cityNamed
            // ambiguous, and the coherence test relies on it.
            EXPECT_TRUE(names.insert(city.name).second) << city.name;
            EXPECT_LE(city.postalLow, city.postalHigh) << city.name;
        }
    }
    // The names of the original profiles stay.
    const auto& en = LocalizedMockCatalog::profile(SupportedLocale::englishUS);
    const auto& tr = LocalizedMockCatalog::profile(SupportedLocale::turkish);
    const auto& de = LocalizedMockCatalog::profile(SupportedLocale::german);
    // The tuples hold pointers, so the profiles are not copied for the lookup.
    for (const auto& [profile, given, family, city] :
         {std::tuple{&en, "Ava", "Stone", "Austin"}, std::tuple{&tr, "Ece", "Yılmaz", "İstanbul"},
          std::tuple{&de, "Lukas", "Müller", "München"}}) {
        EXPECT_NE(std::find(profile->givenNames.begin(), profile->givenNames.end(), given),
                  profile->givenNames.end());
        EXPECT_NE(std::find(profile->familyNames.begin(), profile->familyNames.end(), family),
                  profile->familyNames.end());
        EXPECT_NE(cityNamed(*profile, city), nullptr);
    }
}

TEST(LocaleData, MalformedOrMissingDataFallsBackWithOneLogLine) {
    // The broken variants are edits of the real German file, so each one differs from valid data
    // in a single place.
    const std::string shipped = [] {
        std::ifstream file(std::string(PELTO_SOURCE_RESOURCE_DIR) + "/MockData/locale.de-DE.tsv");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }();
    // Replaces the first occurrence. If the text is no longer in the shipped file, find gives npos
    // and replace throws, so a stale row fails instead of testing unchanged data.
    const auto replaced = [&shipped](const std::string& from, const std::string& to) {
        std::string text = shipped;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string german; // empty: no file
        // Only the beginning of the expected message: two rows stop at "(line " because the number
        // depends on the shipped file.
        std::string message;
    } table[] = {
        {"missing file", "", "Built-in mock data resource was not found: locale.de-DE.tsv."},
        {"postal range backwards", replaced("\t10115\t14199\t", "\t14199\t10115\t"),
         "Built-in mock data resource has an unexpected shape: locale.de-DE.tsv (line "},
        {"unknown gender", replaced("Maria\tf", "Maria\tx"),
         "Built-in mock data resource has an unexpected shape: locale.de-DE.tsv (line "},
        {"no family names", replaced("[family]", "[families]"),
         "Built-in mock data resource has an unexpected shape: locale.de-DE.tsv (the section "
         "[family] is missing or empty)."},
    };
    for (const auto& row : table) {
        ResourceFolder folder;
        // The manifest lists a single provider, so the 22 providers expected below cannot be that
        // list; they show that the fallback was used.
        folder.write("providers.manifest.json",
                     R"({"schemaVersion":1,"bundle":"b","providers":[{"id":"city","displayName":)"
                     R"("City","category":"location","kind":"k","searchTokens":[],)"
                     R"("strategy":"generated"}]})");
        folder.copyLocaleData();
        // The other two locales stay intact, which leaves the German file as the one cause of
        // failure. The row without text simply does not write it again.
        std::filesystem::remove(folder.path() / "MockData" / "locale.de-DE.tsv");
        if (!row.german.empty()) {
            folder.write("locale.de-DE.tsv", row.german);
        }
        std::vector<std::string> lines;
        // setLogSink returns the sink it replaces, which is put back further down.
        auto previous = setLogSink([&lines](LogLevel, std::string_view, std::string_view message) {
            lines.emplace_back(message);
        });
        const auto providers = loadBuiltInCatalog(folder.path());
        // Restored before the assertions: a failing ASSERT leaves the function, and the sink would
        // then keep a reference to a dead vector.
        setLogSink(std::move(previous));
        EXPECT_EQ(providers.size(), 22u) << row.name;
        ASSERT_EQ(lines.size(), 1u) << row.name;
        // rfind with position 0 can match only at the start, so a result of 0 means that the line
        // begins with this text.
        EXPECT_EQ(lines[0].rfind("Pelto built-in provider JSON load failed: " + row.message, 0), 0u)
            << row.name << ": " << lines[0];
    }
}

// The same name can need different spellings: "Müller" is "mueller" in German and "muller" in US
// English. Spaces, hyphens and apostrophes are dropped while digits stay, so "Žofie 2nd" becomes
// "zofie2nd", and an empty name stays empty.
TEST(EmailLocalPart, TransliteratesToAsciiLettersAndDigits) {
    const struct {
        const char* name;
        SupportedLocale locale;
        const char* expected;
    } table[] = {
        {"Yılmaz", SupportedLocale::turkish, "yilmaz"},
        {"Çetin", SupportedLocale::turkish, "cetin"},
        {"İstanbul", SupportedLocale::turkish, "istanbul"},
        {"Müller", SupportedLocale::german, "mueller"},
        {"Groß", SupportedLocale::german, "gross"},
        {"Jäger", SupportedLocale::german, "jaeger"},
        {"Müller", SupportedLocale::englishUS, "muller"},
        {"Anna-Lena O'Brien", SupportedLocale::englishUS, "annalenaobrien"},
        {"Žofie 2nd", SupportedLocale::englishUS, "zofie2nd"},
        {"Страх", SupportedLocale::englishUS, "strah"},
        {"", SupportedLocale::englishUS, ""},
    };
    for (const auto& row : table) {
        EXPECT_EQ(emailLocalPart(row.name, row.locale), row.expected) << row.name;
    }
    // Without a locale, the common rules: Müller has no German spelling.
    EXPECT_EQ(emailLocalPart("Müller"), "muller");
    EXPECT_EQ(emailLocalPart("Yılmaz"), "yilmaz");
}

TEST(Iban, FollowsEachCountrysStructureAndPassesTheCheck) {
    const struct {
        SupportedLocale locale;
        const char* country;
        std::size_t length;
        std::size_t letters; // bank-code letters after the check digits
    } locales[] = {{SupportedLocale::englishUS, "GB", 22, 4},
                   {SupportedLocale::turkish, "TR", 26, 0},
                   {SupportedLocale::german, "DE", 22, 0}};
    for (const auto& row : locales) {
        for (std::uint64_t seed = 0; seed < 2000; ++seed) {
            // The record number also moves, cycling through 0 to 12, so the check is not tied to
            // one record.
            const auto iban = value("iban", seeded(seed * 7919, row.locale, seed % 13));
            ASSERT_EQ(iban.size(), row.length) << iban;
            ASSERT_EQ(iban.substr(0, 2), row.country);
            ASSERT_TRUE(passesMod97(iban)) << iban;
            // Starts after the country code and check digits. For GB, positions 4 to 7 must be
            // capitals and no later one may be; TR and DE have no capitals from here on.
            for (std::size_t i = 4; i < iban.size(); ++i) {
                const bool letter = i < 4 + row.letters;
                ASSERT_EQ(std::isupper(static_cast<unsigned char>(iban[i])) != 0, letter) << iban;
            }
            if (row.locale == SupportedLocale::turkish) {
                // In a Turkish IBAN, index 4 to 8 holds the five-digit bank code, so the reserved
                // digit follows at index 9.
                ASSERT_EQ(iban[9], '0') << iban; // the reserved digit
            }
        }
        // Without a seed the values change from run to run, so here only the checksum is verified,
        // on 200 draws per locale.
        GenerationContext unseeded;
        unseeded.locale = row.locale;
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(passesMod97(value("iban", unseeded)));
        }
    }
}

// The distinct values of 10^5 seeded records, one field each, per locale.
TEST(CatalogueDepth, ManyDistinctValuesAndUniqueEmails) {
    for (const auto locale : allSupportedLocales) {
        // Declared inside the loop, so that one locale's values cannot make up for too few in
        // another.
        std::map<std::string, std::unordered_set<std::string>> seen;
        for (std::int64_t record = 0; record < records; ++record) {
            for (const char* id : {"fullName", "email", "city", "companyName", "username"}) {
                // Seed and field stay fixed at 42 and 3; the record number alone has to produce
                // the variety.
                seen[id].insert(value(id, seeded(42, locale, record, 3)));
            }
        }
        // Two records may share a full name, so half of the 100000 is enough here, whereas e-mails
        // and user names must not repeat at all.
        EXPECT_GE(seen["fullName"].size(), 50000u) << rawValue(locale);
        // By construction: every record's e-mail and user name carry a number of their own.
        EXPECT_EQ(seen["email"].size(), static_cast<std::size_t>(records)) << rawValue(locale);
        EXPECT_EQ(seen["username"].size(), static_cast<std::size_t>(records));
        EXPECT_GE(seen["city"].size(), 150u);
        EXPECT_GE(seen["companyName"].size(), 10000u);
    }
}

// One person and one place per record, whatever the field; date pairs in order.
TEST(CatalogueCoherence, ARecordDescribesOnePersonAtOnePlace) {
    for (const auto locale : allSupportedLocales) {
        const auto& profile = LocalizedMockCatalog::profile(locale);
        // A fixed day number on the same scale as dayOf, so the seeded limits do not move with the
        // clock.
        const auto today = seededToday;
        for (std::int64_t record = 0; record < 5000; ++record) {
            // Each id is asked for with a different field index. Values that still agree show that
            // the person and the place depend on seed, locale and record, not on the position of
            // the field.
            const auto at = [&](std::string_view id, std::int64_t field) {
                return value(id, seeded(9, locale, record, field));
            };
            const auto first = at("firstName", 0);
            const auto last = at("lastName", 1);
            ASSERT_EQ(at("fullName", 2), first + " " + last);
            const auto email = at("email", 3);
            const auto given = emailLocalPart(first, locale);
            const auto family = emailLocalPart(last, locale);
            const auto local = email.substr(0, email.find('@'));
            std::string letters;
            // Keeps the letters of the local part and drops its number and separators, so that it
            // can be compared with the names.
            for (char c : local) {
                if (c >= 'a' && c <= 'z') {
                    letters.push_back(c);
                }
            }
            // Three orders are accepted. For Lukas Müller in German they are "lukasmueller",
            // "muellerlukas" and "lmueller". Both parts are plain ASCII after emailLocalPart, so
            // the first byte is a whole letter.
            ASSERT_TRUE(letters == given + family || letters == family + given ||
                        letters == given.substr(0, 1) + family)
                << email << " for " << first << " " << last;

            const auto city = cityNamed(profile, at("city", 4));
            // Must be a fatal check, because the pointer is dereferenced in the lines that follow.
            ASSERT_NE(city, nullptr);
            ASSERT_EQ(at("region", 5), city->region);
            ASSERT_EQ(at("regionCode", 6), city->regionCode);
            const auto postal = std::stoi(at("postalCode", 7));
            ASSERT_GE(postal, city->postalLow) << city->name;
            ASSERT_LE(postal, city->postalHigh) << city->name;
            // stoi drops leading zeros, so the range check alone would accept a shortened code:
            // "02101" and "2101" both read as 2101.
            ASSERT_EQ(at("postalCode", 7).size(), 5u);
            ASSERT_EQ(at("country", 8), profile.country);
            // The point may lie up to 0.05 degrees from the city's own coordinates, since records
            // need not share one exact spot.
            ASSERT_LE(std::abs(std::stod(at("latitude", 9)) - city->latitude), 0.05);
            ASSERT_LE(std::abs(std::stod(at("longitude", 10)) - city->longitude), 0.05);
            ASSERT_EQ(at("timeZone", 11), city->timeZone);
            ASSERT_NE(at("fullAddress", 12).find(city->name), std::string::npos);

            const auto born = dayOf(at("birthDate", 13));
            const int age = std::stoi(at("age", 14));
            ASSERT_LE(born, today);
            ASSERT_GE(age, 18);
            ASSERT_LE(age, 90);
            const auto hired = dayOf(at("hireDate", 15));
            ASSERT_GT(hired, born);
            ASSERT_LE(hired, today);
            // These three pairs are strict: a period that begins and ends on the same day fails.
            ASSERT_LT(dayOf(at("startDate", 16)), dayOf(at("endDate", 17)));
            ASSERT_LT(dayOf(at("issueDate", 18)), dayOf(at("dueDate", 19)));
            ASSERT_LT(dayOf(at("validFrom", 20)), dayOf(at("validTo", 21)));
            const auto created = at("createdAt", 22);
            const auto updated = at("updatedAt", 23);
            const auto deleted = at("deletedAt", 24);
            // Equality is allowed because dayOf discards the time of day, so two events on one day
            // look the same here.
            ASSERT_LE(dayOf(created), dayOf(updated)) << created << " " << updated;
            ASSERT_LE(dayOf(updated), dayOf(deleted)) << updated << " " << deleted;
            ASSERT_LE(dayOf(deleted), today);
        }
    }
}

TEST(CatalogueCoherence, PersonAndPlaceDifferBetweenRecordsAndSeeds) {
    std::set<std::string> people;
    std::set<std::string> places;
    for (std::int64_t record = 0; record < 200; ++record) {
        people.insert(value("fullName", seeded(5, SupportedLocale::german, record)));
        places.insert(value("streetAddress", seeded(5, SupportedLocale::german, record)));
    }
    // A few chance repeats are tolerated: up to 10 of the 200 records may share a name or an
    // address.
    EXPECT_GE(people.size(), 190u);
    EXPECT_GE(places.size(), 190u);
    EXPECT_NE(value("fullName", seeded(5)), value("fullName", seeded(6)));
}

TEST(GeneratedProviders, DatesAndPricesStayInRange) {
    for (std::uint64_t seed = 0; seed < 3000; ++seed) {
        const auto date = value("dateISO", seeded(seed));
        // Dates written as YYYY-MM-DD sort as text in calendar order, so plain string comparison
        // checks the range.
        ASSERT_GE(date, "2020-01-01");
        ASSERT_LE(date, "2029-12-31");
        const double price = std::stod(value("price", seeded(seed)));
        ASSERT_GE(price, 5.0);
        ASSERT_LE(price, 500.0);
        // Today itself counts as neither past nor future.
        ASSERT_LT(dayOf(value("pastDate", seeded(seed))), seededToday);
        ASSERT_GT(dayOf(value("futureDate", seeded(seed))), seededToday);
    }

    // Unseeded: today's date in UTC.
    const auto today = std::chrono::year_month_day{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    char expected[16];
    // Month and day are padded to two digits, as in 2024-03-07; without the padding the text would
    // not match in the first nine months.
    std::snprintf(expected, sizeof(expected), "%04d-%02u-%02u", static_cast<int>(today.year()),
                  static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
    EXPECT_EQ(value("dateISO", GenerationContext{}), expected);
}

TEST(GeneratedProviders, DateTimesCarryTheZoneOffsetOfTheirDay) {
    // Berlin switches on the last Sundays of March and October, New York on the second Sunday
    // of March and the first of November, Istanbul never.
    std::set<std::string> offsets[3];
    for (std::int64_t record = 0; record < 2000; ++record) {
        // The index stands for US English, Turkish and German in this order; the expectations
        // below depend on the order of allSupportedLocales.
        for (std::size_t i = 0; i < 3; ++i) {
            const auto text = value("createdAt", seeded(1, allSupportedLocales[i], record));
            // 19 characters of date and time plus 6 of offset, as in 2024-03-05T10:20:30+01:00.
            // The offset therefore starts at index 19.
            ASSERT_EQ(text.size(), 25u) << text;
            ASSERT_EQ(text[10], 'T');
            offsets[i].insert(text.substr(19));
        }
    }
    EXPECT_EQ(offsets[1], (std::set<std::string>{"+03:00"}));
    // Exact sets: Germany must show both its winter and its summer offset and no third one, while
    // Turkey has a single offset all year.
    EXPECT_EQ(offsets[2], (std::set<std::string>{"+01:00", "+02:00"}));
    // The United States spans several zones, so this asks only that some offsets occur: -04:00 is
    // Eastern summer time and -08:00 Pacific winter time.
    EXPECT_TRUE(offsets[0].count("-05:00") && offsets[0].count("-04:00") &&
                offsets[0].count("-08:00"));
}
