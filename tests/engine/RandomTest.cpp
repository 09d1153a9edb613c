#include "engine/Random.h"

#include "engine/GenerationContext.h"
#include "engine/LocalizedMockCatalog.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace pelto;

namespace {

GenerationContext seeded(std::uint64_t seed, std::int64_t record = 0, std::int64_t field = 0,
                         SupportedLocale locale = SupportedLocale::englishUS) {
    GenerationContext context;
    context.locale = locale;
    context.seed = seed;
    context.recordIndex = record;
    context.fieldIndex = field;
    return context;
}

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
    const WorkedValue table[] = {
        {"integer", "integer", seeded(42), "28"},
        {"integer at record 3 field 1", "integer", seeded(42, 3, 1), "469"},
        {"uuid", "uuid", seeded(42), "ACF9002B-5A7F-381E-3A07-0C4EE131EBE4"},
        {"fullName en-US", "fullName", seeded(42, 0, 0, en), "Noah Carter"},
        {"fullName tr-TR", "fullName", seeded(42, 0, 0, tr), "Deniz Kaya"},
        {"phone en-US", "phoneNumber", seeded(42, 0, 0, en), "+1 (455) 645-4283"},
        {"phone tr-TR", "phoneNumber", seeded(42, 0, 0, tr), "+90 535 464 17 16"},
        {"phone de-DE", "phoneNumber", seeded(42, 0, 0, de), "+49 163 2443283"},
        {"postal en-US", "postalCode", seeded(42, 0, 0, en), "57236"},
        {"postal tr-TR", "postalCode", seeded(42, 0, 0, tr), "39236"},
        {"iban en-US", "iban", seeded(42, 0, 0, en), "GB04109854323223018967"},
        {"iban tr-TR", "iban", seeded(42, 0, 0, tr), "TR561098543232230189674554"},
        {"iban de-DE", "iban", seeded(42, 0, 0, de), "DE22109854323223018967"},
        {"dateISO", "dateISO", seeded(42), "2026-06-29"},
        {"price", "price", seeded(42), "106.96"},
        {"boolean", "boolean", seeded(42), "true"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(generated(row.provider, row.context), row.expected) << row.name;
    }
    EXPECT_EQ(stableHash(seeded(42), "integer"), 10328018884131247407ULL);
    // Seed 0 folds nothing into the basis: the plain FNV-1a hash of "0:0:integer".
    EXPECT_EQ(stableHash(seeded(0), "integer"), 6848040526360845333ULL);
}

TEST(StableHash, EveryCellAndKeyHasItsOwnStream) {
    const auto base = stableHash(seeded(7, 2, 5), "integer");
    EXPECT_EQ(stableHash(seeded(7, 2, 5), "integer"), base);
    EXPECT_NE(stableHash(seeded(7, 2, 6), "integer"), base);
    EXPECT_NE(stableHash(seeded(7, 3, 5), "integer"), base);
    EXPECT_NE(stableHash(seeded(8, 2, 5), "integer"), base);
    EXPECT_NE(stableHash(seeded(7, 2, 5), "integer2"), base);
    // Negative indexes hash with a minus sign: "-3:-1:k" differs from "3:1:k".
    EXPECT_NE(stableHash(seeded(7, -3, -1), "k"), stableHash(seeded(7, 3, 1), "k"));
    EXPECT_EQ(stableHashAppend(stableHashPrefix(seeded(7, -3, -1)), "k"),
              stableHash(seeded(7, -3, -1), "k"));
}

TEST(StableHash, NegativeIndexRendersWithMinusSign) {
    // FNV-1a of "-3:1:x" computed by hand from the definition.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (char c : std::string("-3:1:x")) {
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    EXPECT_EQ(stableHash(seeded(0, -3, 1), "x"), h);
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

TEST(Primitives, UnseededUuidIsVersion4) {
    const auto text = randomUUID(GenerationContext{}, "k").uppercaseString();
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
}

TEST(Primitives, RangesStayInBoundsIncludingFullWidth) {
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    struct Range {
        std::int64_t lower, upper;
    };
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
    // The full 64-bit range returns the hash itself.
    EXPECT_EQ(static_cast<std::uint64_t>(randomInt(seeded(42), "integer", min, max)),
              10328018884131247407ULL);
}

TEST(Primitives, UnseededDrawsAreUniform) {
    // 60,000 draws over 6 buckets: each bucket within 5% of its expectation.
    int counts[6] = {};
    for (int i = 0; i < 60000; ++i) {
        ++counts[randomInt(GenerationContext{}, "", 0, 5)];
    }
    for (int count : counts) {
        EXPECT_NEAR(count, 10000, 500);
    }
    for (int i = 0; i < 1000; ++i) {
        const double fraction = randomFraction(GenerationContext{}, "");
        EXPECT_GE(fraction, 0.0);
        EXPECT_LT(fraction, 1.0);
    }
}

TEST(DefaultGenerationContext, ReadsStoredLocaleAndFallsBackToEnglish) {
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
    EXPECT_EQ(defaultGenerationContext(MemorySettingsStore{}).locale, SupportedLocale::englishUS);
}
