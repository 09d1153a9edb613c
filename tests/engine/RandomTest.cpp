/*
 * Holds seeded draws to fixed literal values and to an FNV-1a hash recomputed inside the tests, so
 * that a change in hashing, mixing or draw order fails here. The helper seeded builds a context
 * for one cell, and generated turns a provider id and that context into text; the worked table and
 * the stream test go through both. The hash tests take several routes to one value, such as prefix
 * plus key, precomputed key and stored cell hash, and require them to agree. The rest check
 * bounds, spread, unseeded draws and the context read from settings.
 */
#include "engine/Random.h"

#include "engine/GenerationContext.h"
#include "engine/LocalizedMockCatalog.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <set>
#include <thread>
#include <vector>

using namespace pelto;

namespace {

// The seed is set even when it is 0; GenerationContext{} is the unseeded case in these tests.
// cellHash keeps its default, so a test that wants it filled in sets it itself.
GenerationContext seeded(std::uint64_t seed, std::int64_t record = 0, std::int64_t field = 0,
                         SupportedLocale locale = SupportedLocale::englishUS) {
    GenerationContext context;
    context.locale = locale;
    context.seed = seed;
    context.recordIndex = record;
    context.fieldIndex = field;
    return context;
}

// An id without a generated generator gives an empty result here and goes on to generateLocalized,
// so a table row need not say which of the two serves its provider.
std::string generated(std::string_view id, const GenerationContext& context) {
    if (auto generator = LocalizedMockCatalog::generatedGenerator(id)) {
        return (*generator)(context);
    }
    return LocalizedMockCatalog::generateLocalized(id, context);
}

struct WorkedValue {
    const char* name;
    const char* provider;
    GenerationContext context;
    const char* expected;
};

} // namespace

TEST(WorkedValues, ReproduceExactly) {
    const auto en = SupportedLocale::englishUS;
    const auto tr = SupportedLocale::turkish;
    const auto de = SupportedLocale::german;
    // A changed literal means that an existing seed now yields other data. Rows for one record
    // also agree with each other: with seed 42 in en-US, Lori Hutchinson gives
    // lori.hutchinson1687, Asheville goes with North Carolina, and +1 (828) 397-8410 and
    // +18283978410 are the same digits. The number 1687 stays the same in the Turkish and German
    // emails, where the name and domain change.
    const WorkedValue table[] = {
        {"integer", "integer", seeded(42), "759"},
        {"integer at record 3 field 1", "integer", seeded(42, 3, 1), "749"},
        {"integer with seed 0", "integer", seeded(0), "400"},
        {"uuid", "uuid", seeded(42), "106F57AD-2BBF-4811-9308-3CDF632A40BC"},
        // Person and place fields draw from the record: the same values in any field.
        {"fullName en-US", "fullName", seeded(42, 0, 0, en), "Lori Hutchinson"},
        {"fullName tr-TR", "fullName", seeded(42, 0, 0, tr), "Özlem Gündüz"},
        {"fullName de-DE", "fullName", seeded(42, 0, 0, de), "Christoph Stadler"},
        {"fullName in another field", "fullName", seeded(42, 0, 5, de), "Christoph Stadler"},
        {"email en-US", "email", seeded(42, 0, 0, en), "lori.hutchinson1687@inbox.example"},
        {"email tr-TR", "email", seeded(42, 0, 0, tr), "ozlem.gunduz1687@posta.example"},
        {"email de-DE", "email", seeded(42, 0, 0, de), "christoph.stadler1687@post.example"},
        {"username", "username", seeded(42, 0, 0, en), "lhutchinson5613"},
        {"birthDate", "birthDate", seeded(42, 0, 0, en), "1970-07-01"},
        {"age", "age", seeded(42, 0, 0, en), "56"},
        {"city en-US", "city", seeded(42, 0, 0, en), "Asheville"},
        {"region en-US", "region", seeded(42, 0, 0, en), "North Carolina"},
        {"streetAddress en-US", "streetAddress", seeded(42, 0, 0, en), "7459 Laurel Avenue"},
        {"streetAddress tr-TR", "streetAddress", seeded(42, 0, 0, tr), "Meşe Bulvarı No: 13"},
        {"streetAddress de-DE", "streetAddress", seeded(42, 0, 0, de), "Südallee 13"},
        {"phone en-US", "phoneNumber", seeded(42, 0, 0, en), "+1 (828) 397-8410"},
        {"phone tr-TR", "phoneNumber", seeded(42, 0, 0, tr), "+90 541 238 66 87"},
        {"phone de-DE", "phoneNumber", seeded(42, 0, 0, de), "+49 178 2386687"},
        {"phone E.164", "phoneE164", seeded(42, 0, 0, en), "+18283978410"},
        {"postal en-US", "postalCode", seeded(42, 0, 0, en), "28815"},
        {"postal tr-TR", "postalCode", seeded(42, 0, 0, tr), "09800"},
        {"companyName de-DE", "companyName", seeded(42, 0, 0, de), "Späth Systeme GmbH"},
        {"iban en-US", "iban", seeded(42, 0, 0, en), "GB62OEQO72146708523396"},
        {"iban tr-TR", "iban", seeded(42, 0, 0, tr), "TR114143107214670852339638"},
        {"iban de-DE", "iban", seeded(42, 0, 0, de), "DE50767198967214670852"},
        {"createdAt", "createdAt", seeded(42, 0, 0, en), "2025-06-30T03:04:30-04:00"},
        {"startDate", "startDate", seeded(42, 0, 0, en), "2025-02-07"},
        {"endDate", "endDate", seeded(42, 0, 0, en), "2025-04-11"},
        {"ipv4", "ipv4", seeded(42), "126.164.100.226"},
        {"macAddress", "macAddress", seeded(42), "6e:9d:dd:28:10:9e"},
        {"creditCardNumber", "creditCardNumber", seeded(42), "5105105646844936"},
        {"ean13", "ean13", seeded(42), "7854487305027"},
        {"isbn13", "isbn13", seeded(42), "9789301769342"},
        {"ssn", "ssn", seeded(42), "958-06-5974"},
        {"germanTaxID", "germanTaxID", seeded(42), "24138905160"},
        {"turkishIdentityNumber", "turkishIdentityNumber", seeded(42), "18542085812"},
        {"dateISO", "dateISO", seeded(42), "2021-05-02"},
        {"price", "price", seeded(42), "144.66"},
        {"boolean", "boolean", seeded(42), "false"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(generated(row.provider, row.context), row.expected) << row.name;
    }
    EXPECT_EQ(stableHash(seeded(42), "integer"), 10328018884131247407ULL);
    // Seed 0 folds nothing into the basis: the plain FNV-1a hash of "0:0:integer".
    EXPECT_EQ(stableHash(seeded(0), "integer"), 6848040526360845333ULL);
}

// The first comparisons change one part of the cell (7, 2, 5) or the key at a time, so a part left
// out of the hash would show as an equal pair.
TEST(StableHash, EveryCellAndKeyHasItsOwnStream) {
    const auto base = stableHash(seeded(7, 2, 5), "integer");
    EXPECT_EQ(stableHash(seeded(7, 2, 5), "integer"), base);
    EXPECT_NE(stableHash(seeded(7, 2, 6), "integer"), base);
    EXPECT_NE(stableHash(seeded(7, 3, 5), "integer"), base);
    EXPECT_NE(stableHash(seeded(8, 2, 5), "integer"), base);
    EXPECT_NE(stableHash(seeded(7, 2, 5), "integer2"), base);
    // Negative indexes hash with a minus sign: "-3:-1:k" differs from "3:1:k".
    EXPECT_NE(stableHash(seeded(7, -3, -1), "k"), stableHash(seeded(7, 3, 1), "k"));
    // FNV-1a works byte by byte, so its state after "-3:-1:" can be carried on with "k" and must
    // end where hashing the whole text ends.
    EXPECT_EQ(stableHashAppend(stableHashPrefix(seeded(7, -3, -1)), "k"),
              stableHash(seeded(7, -3, -1), "k"));
}

TEST(StableHash, TableKeysAndPrecomputedCellsHashAsTheTextDoes) {
    const std::string longKey(300, 'k');
    // The accented key has UTF-8 bytes above 0x7F, which give a wrong hash if a signed char is
    // widened without a cast to unsigned char first.
    const std::string keys[] = {"", "a", "fullName.first", "ğüş.ünïcode", longKey};
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    // These edges pair low bytes of 00 and FF with upper bits that are clear, partly set or full:
    // 0xFF, 0x100, ~0, and ~0 - 0xFF, which is 0xFFFFFFFFFFFFFF00.
    std::vector<std::uint64_t> hashes{0, 1, 0xFF, 0x100, ~0ULL, ~0ULL - 0xFF};
    for (int i = 0; i < 2000; ++i) {
        h = mixHash(h + static_cast<std::uint64_t>(i));
        hashes.push_back(h);
    }
    for (const auto& text : keys) {
        const StableKey key(text);
        // Twice: the first pass fills the table, the second reads it.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto hash : hashes) {
                // ASSERT stops at the first mismatch; five keys, two passes and 2,006 hashes could
                // otherwise print 20,060 failures.
                ASSERT_EQ(key.appendedTo(hash), stableHashAppend(hash, text))
                    << text << ' ' << hash;
            }
        }
    }
    // Threads filling one table at once all see the right values.
    const StableKey shared("email.domain");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // The threads walk the hashes in the same order on a key not used before, so they are
        // likely to reach the same unfilled entries together. Captures are references: hashes,
        // shared and wrong must outlive the threads.
        threads.emplace_back([&] {
            for (const auto hash : hashes) {
                wrong += shared.appendedTo(hash) != stableHashAppend(hash, "email.domain") ? 1 : 0;
            }
        });
    }
    for (auto& thread : threads) {
        // Joining comes before the read of wrong, and a std::thread destroyed while still joinable
        // would end the process.
        thread.join();
    }
    EXPECT_EQ(wrong, 0);

    // A context that carries its cell's hash draws what one without it draws.
    for (const std::int64_t record : {0L, 9L, 10L, 123456L, -7L}) {
        for (const std::int64_t field : {0L, 3L, 12L}) {
            auto context = seeded(42, record, field);
            // Taken before cellHash is set; afterwards both sides would come from the stored hash.
            const auto expected = stableHash(context, "city");
            context.cellHash = stableCellHash(stableRecordHash(42, record), field);
            EXPECT_EQ(stableHash(context, "city"), expected);
            EXPECT_EQ(stableHash(context, shared), stableHash(seeded(42, record, field), shared));
        }
    }
}

TEST(StableHash, NegativeIndexRendersWithMinusSign) {
    // FNV-1a of "-3:1:x" computed by hand from the definition.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (char c : std::string("-3:1:x")) {
        // The order is xor first, then multiply. Swapping the two steps gives a different hash,
        // FNV-1.
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    EXPECT_EQ(stableHash(seeded(0, -3, 1), "x"), h);
}

TEST(StableHash, RecordHashesFollowTheDefinitionInAnyOrder) {
    const auto byDefinition = [](std::uint64_t seed, std::int64_t record) {
        std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;
        for (char c : std::to_string(record) + ":") {
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        }
        return h;
    };
    // Runs across tens, hundreds and a million, with the seed and the order changing in
    // between: the hash of the digits before the last one is reused only where it fits.
    std::vector<std::int64_t> records;
    for (std::int64_t r = -12; r < 230; ++r) {
        records.push_back(r);
    }
    for (std::int64_t r = 999'990; r < 1'000'030; ++r) {
        records.push_back(r);
    }
    // 55 and 45 share their last digit but not the digit before it, 5, 50 and 500 each begin the
    // next, and the last value is the largest int64, with 19 digits.
    records.insert(records.end(), {55, 45, 54, 5, 50, 500, 9'223'372'036'854'775'807});
    for (const std::uint64_t seed : {0ULL, 42ULL, ~0ULL}) {
        for (const auto record : records) {
            ASSERT_EQ(stableRecordHash(seed, record), byDefinition(seed, record))
                << seed << ' ' << record;
            // A call with another seed follows each record, so a digit hash kept from the previous
            // call belongs to the wrong seed next time and must not be reused. For ~0, seed + 1
            // wraps to 0.
            ASSERT_EQ(stableRecordHash(seed + 1, record), byDefinition(seed + 1, record));
        }
    }
}

TEST(Primitives, SeedZeroIsDeterministicAndAbsentSeedIsNot) {
    const auto zero = seeded(0);
    EXPECT_EQ(randomUUID(zero, "k"), randomUUID(zero, "k"));
    GenerationContext unseeded;
    std::set<Uuid> seen;
    for (int i = 0; i < 100; ++i) {
        seen.insert(randomUUID(unseeded, "k"));
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Primitives, UuidsAreVersion4SeededOrNot) {
    std::vector<GenerationContext> contexts{GenerationContext{}};
    for (std::uint64_t seed = 0; seed < 500; ++seed) {
        contexts.push_back(seeded(seed, static_cast<std::int64_t>(seed % 7)));
    }
    for (const auto& context : contexts) {
        const auto text = randomUUID(context, "k").uppercaseString();
        // In 8-4-4-4-12 text the version digit sits at 8 + 1 + 4 + 1 = 14 and the variant digit
        // five places on, at 19. The variant's two top bits are 10, which leaves 8, 9, A or B.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
    }
}

// Seeded draws of neighbouring records, fields and keys must not move together: the hash is
// mixed before any draw reads its low bits.
TEST(SeededStream, LooksRandomAcrossRecordsFieldsAndKeys) {
    constexpr int records = 20000;
    const auto en = SupportedLocale::englishUS;
    struct Case {
        const char* name;
        std::function<std::string(int record)> observe;
        // An exact count, so both a value that does not turn up and an unexpected extra one fail.
        std::size_t expectedDistinct;
    };
    const Case cases[] = {
        {"every en-US city", [&](int r) { return generated("city", seeded(42, r, 0, en)); },
         LocalizedMockCatalog::profile(en).cities.size()},
        {"every tr-TR city",
         [&](int r) { return generated("city", seeded(42, r, 0, SupportedLocale::turkish)); },
         LocalizedMockCatalog::profile(SupportedLocale::turkish).cities.size()},
        {"every de-DE city",
         [&](int r) { return generated("city", seeded(42, r, 0, SupportedLocale::german)); },
         LocalizedMockCatalog::profile(SupportedLocale::german).cities.size()},
        {"all parity patterns of six account digits of an IBAN",
         [&](int r) {
             const std::string iban = generated("iban", seeded(42, r, 0, SupportedLocale::german));
             std::string parities;
             // Indexes 12 to 17 are the first six account digits of a German IBAN, after DE, two
             // check digits and eight bank digits. For DE50767198967214670852 they are 721467,
             // which gives the pattern 101001.
             for (std::size_t i = 12; i < 18; ++i) {
                 parities.push_back(static_cast<char>('0' + (iban[i] - '0') % 2));
             }
             return parities;
         },
         64},
        {"a boolean and a gender in one record are independent",
         [&](int r) {
             return generated("gender", seeded(42, r, 0, en)) + "/" +
                    generated("boolean", seeded(42, r, 1, en));
         },
         4},
    };
    for (const auto& row : cases) {
        std::set<std::string> seen;
        for (int r = 0; r < records; ++r) {
            seen.insert(row.observe(r));
        }
        EXPECT_EQ(seen.size(), row.expectedDistinct) << row.name;
    }

    int equalNeighbours = 0;
    for (int r = 0; r + 1 < records; ++r) {
        equalNeighbours +=
            generated("boolean", seeded(42, r)) == generated("boolean", seeded(42, r + 1));
    }
    // Of 19,999 pairs about half should be equal, with a standard deviation near 0.0035, so the
    // limits are over eight deviations away. An unmixed FNV-1a low bit would miss them by far: the
    // multiplier is odd, so that bit is the parity of the input's low bits and flips between
    // records 4 and 5.
    const double share = static_cast<double>(equalNeighbours) / (records - 1);
    EXPECT_GT(share, 0.47) << "consecutive seeded booleans";
    EXPECT_LT(share, 0.53) << "consecutive seeded booleans";
}

TEST(Primitives, RangesStayInBoundsIncludingFullWidth) {
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    struct Range {
        std::int64_t lower, upper;
    };
    // The wide rows strain the arithmetic: 0 minus min does not fit int64, 0 to max holds 2^63
    // values, and min to max holds 2^64, a count that wraps to 0 in 64 bits. {5, 5} leaves a
    // single possible value.
    const Range ranges[] = {{5, 5}, {-3, 3}, {min, 0}, {0, max}, {min, max}, {max - 1, max}};
    for (const auto& range : ranges) {
        for (int i = 0; i < 200; ++i) {
            for (const auto& context : {seeded(9, i, 0), GenerationContext{}}) {
                const auto value = randomInt(context, "n", range.lower, range.upper);
                EXPECT_GE(value, range.lower);
                EXPECT_LE(value, range.upper);
            }
        }
    }
    // The full 64-bit range returns the mixed hash itself.
    EXPECT_EQ(static_cast<std::uint64_t>(randomInt(seeded(42), "integer", min, max)),
              mixHash(10328018884131247407ULL));
}

TEST(Primitives, UnseededDrawsAreUniform) {
    // 60,000 draws over 6 buckets: each bucket within 5% of its expectation.
    int counts[6] = {};
    for (int i = 0; i < 60000; ++i) {
        ++counts[randomInt(GenerationContext{}, "", 0, 5)];
    }
    for (int count : counts) {
        // The standard deviation of a bucket is about 91, so 500 leaves over five deviations for
        // these unseeded draws, which differ from run to run.
        EXPECT_NEAR(count, 10000, 500);
    }
    for (int i = 0; i < 1000; ++i) {
        const double fraction = randomFraction(GenerationContext{}, "");
        EXPECT_GE(fraction, 0.0);
        EXPECT_LT(fraction, 1.0);
    }
}

TEST(DefaultGenerationContext, ReadsStoredLocaleAndFallsBackToEnglish) {
    // The stored text must match exactly: de_DE with an underscore and DE-de in other letter case
    // both fall back to English, as does fr-FR, which has no match here.
    const struct {
        const char* stored;
        SupportedLocale expected;
    } table[] = {
        {"de-DE", SupportedLocale::german},    {"tr-TR", SupportedLocale::turkish},
        {"en-US", SupportedLocale::englishUS}, {"", SupportedLocale::englishUS},
        {"de_DE", SupportedLocale::englishUS}, {"fr-FR", SupportedLocale::englishUS},
        {"DE-de", SupportedLocale::englishUS},
    };
    for (const auto& row : table) {
        MemorySettingsStore settings;
        settings.setString(generationLocaleKey, row.stored);
        const auto context = defaultGenerationContext(settings);
        EXPECT_EQ(context.locale, row.expected) << row.stored;
        EXPECT_FALSE(context.seed.has_value());
        EXPECT_EQ(context.recordIndex, 0);
        EXPECT_EQ(context.fieldIndex, 0);
    }
    // With no locale stored at all, the result is English too.
    EXPECT_EQ(defaultGenerationContext(MemorySettingsStore{}).locale, SupportedLocale::englishUS);
}
