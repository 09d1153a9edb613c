/*
 * Checks how batch records are generated from field mappings, how they are validated against a
 * contract of field rules, and how repeats among their values are found. Records come from
 * mappings, providers, a locale and a seed; validation then counts required, unique and type
 * checks per field, and syncing fits the rules to a changed set of mappings. The later tests feed
 * the distinct value set large lists with known repeats, one by one or in batches. The tests share
 * no state, and expected numbers are written out so that they can be followed by hand.
 */
#include "batch/BatchDatasetContract.h"

#include "BatchFixtures.h"
#include "batch/DistinctValueSet.h"
#include "batch/OutputFormat.h"
#include "batch/RecordGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <span>
#include <unordered_set>

using namespace pelto;
using namespace pelto::testing;
using K = FieldValueKind;

// The same inputs must give the same records, and a count of zero or less gives none. In the
// fixtures, cellProvider(1) is found under uuidFrom(1001) and writes the record index and the
// mapping position: field d, at position 3 of record 2, reads \"v2.3\" although it uses the same
// provider as a.
TEST(GenerateRecords, IsAPureFunctionOfItsInputs) {
    const std::vector<AnyMockProvider> providers{cellProvider(1, "v")};
    const std::vector<FieldMapping> mappings{
        mapping("a", K::string, uuidFrom(1001)), mapping("b", K::string, std::nullopt),
        mapping("c", K::string, uuidFrom(4242)), mapping("d", K::string, uuidFrom(1001))};
    EXPECT_TRUE(generateRecords(mappings, providers, 0, SupportedLocale::englishUS, 1).empty());
    EXPECT_TRUE(generateRecords(mappings, providers, -3, SupportedLocale::englishUS, 1).empty());
    const auto records = generateRecords(mappings, providers, 3, SupportedLocale::englishUS, 1);
    ASSERT_EQ(records.size(), 3u);
    // The context carries the record index and the mapping's position; no provider or an
    // unknown provider gives the empty text.
    EXPECT_EQ(records[2].values, (std::map<std::string, std::string>{
                                     {"a", "v2.0"}, {"b", ""}, {"c", ""}, {"d", "v2.3"}}));
    EXPECT_EQ(records, generateRecords(mappings, providers, 3, SupportedLocale::englishUS, 1));

    // Seeded built-in style generation: the seed reaches the provider.
    const std::vector<AnyMockProvider> seeded{provider(2, "seed", [](const GenerationContext& c) {
        // Dereferences the seed without a check, so the generator has to set it. The result
        // \"77de\" shows seed and locale arriving together.
        return std::to_string(*c.seed) + (c.locale == SupportedLocale::german ? "de" : "en");
    })};
    const auto german = generateRecords({mapping("s", K::string, uuidFrom(1002))}, seeded, 1,
                                        SupportedLocale::german, 77);
    EXPECT_EQ(german[0].values.at("s"), "77de");
}

// Two mappings named x at positions 0 and 1 would give \"v4.0\" and \"v4.1\" on their own. The
// second takes the value of the first, so the list with one value per mapping agrees with the
// record, whose map can hold a name just once.
TEST(GenerateRecords, RepeatedNamesKeepTheFirstValueEverywhere) {
    const std::vector<AnyMockProvider> providers{cellProvider(1, "v")};
    const std::vector<FieldMapping> mappings{mapping("x", K::string, uuidFrom(1001)),
                                             mapping("x", K::string, uuidFrom(1001))};
    const RecordGenerator generator(mappings, providers, SupportedLocale::englishUS, 1);
    RecordValues values;
    generator.generate(4, values);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], "v4.0");
    EXPECT_EQ(values[1], "v4.0");
    EXPECT_EQ(generator.record(4).values.at("x"), "v4.0");
}

// Integers may have a sign but no spaces, and must fit 64 bits, so 9223372036854775807 passes and
// one more fails. Decimals also take inf, nan, hex floats and a bare leading or trailing point.
// Booleans are true, false, 0 or 1 in any letter case. An empty text fails for every kind tried
// with it.
TEST(ValueMatchesKind, Table) {
    const struct {
        const char* value;
        K kind;
        bool fits;
    } table[] = {
        {"+5", K::integer, true},
        {"-0", K::integer, true},
        {"5.0", K::integer, false},
        {"", K::integer, false},
        {" 5", K::integer, false},
        {"5 ", K::integer, false},
        {"-", K::integer, false},
        {"9223372036854775807", K::integer, true},
        {"-9223372036854775808", K::integer, true},
        {"9223372036854775808", K::integer, false},
        {"1e3", K::decimal, true},
        {"inf", K::decimal, true},
        {"-.5", K::decimal, true},
        {"5.", K::decimal, true},
        {"nan", K::decimal, true},
        {"0x1p3", K::decimal, true},
        {" 1.5", K::decimal, false},
        {"1.5 ", K::decimal, false},
        {"", K::decimal, false},
        {"1,5", K::decimal, false},
        {"TRUE", K::boolean, true},
        {"False", K::boolean, true},
        {"0", K::boolean, true},
        {"1", K::boolean, true},
        {"fAlSe", K::boolean, true},
        {"yes", K::boolean, false},
        {"tru", K::boolean, false},
        {"true ", K::boolean, false},
        {"falsy", K::boolean, false},
        {"2", K::boolean, false},
        {"t\x12ue", K::boolean, false},
        {"", K::boolean, false},
        {"anything", K::date, true},
        {"", K::date, false},
        {"x", K::dateTime, true},
        {"x", K::unknown, true},
        {"x", K::string, true},
        {"", K::string, false},
    };
    for (const auto& row : table) {
        EXPECT_EQ(valueMatchesKind(row.value, row.kind), row.fits) << row.value;
    }
    // The explicit length 3 keeps the zero byte inside the view; a parser that stopped at it would
    // read \"1\" and accept. The literal is split because \\0 followed directly by 2 would be read
    // as one octal escape.
    EXPECT_FALSE(valueMatchesKind(std::string_view("1\0"
                                                   "2",
                                                   3),
                                  K::decimal));
}

TEST(ValidateContract, CountsRequiredUniqueAndTypes) {
    // The field manual has no rule and counts as required but not unique. With id and email that
    // makes three required fields, two unique ones and four type checks.
    const std::vector<FieldMapping> mappings{
        mapping("id", K::integer, uuidFrom(1)), mapping("company", K::string, uuidFrom(2)),
        mapping("email", K::string, std::nullopt), mapping("manual", K::string, uuidFrom(3))};
    const std::vector<BatchFieldRule> rules{
        {"id", true, false}, {"company", false, true}, {"email", true, false}};
    // Leaves email out on purpose and always fills manual, so between the cases only id and
    // company change.
    const auto record = [](std::string id, std::string company) {
        return GeneratedRecord{{{"id", id}, {"company", company}, {"manual", "m"}}};
    };
    // email is missing from every record: it reads as "" and fails Required and Types,
    // and passes Unique only while there is a single record.
    EXPECT_EQ(validateContract({record("1", "")}, mappings, rules),
              (BatchContractValidation{2, 3, 2, 2, 2, 4}));
    // Both ids are \"1\" and both emails read as empty, so neither unique field passes. Types
    // stays at 2 of 4: id and manual fit, email fails, and company fails through its one empty
    // value, although its rule lets it be null.
    EXPECT_EQ(validateContract({record("1", "A"), record("1", "")}, mappings, rules),
              (BatchContractValidation{2, 3, 0, 2, 2, 4}));
    // The ids now differ, so id passes Unique and email still does not. Types is again 2, for
    // another reason: company fits this time, while \"x\" is no integer.
    EXPECT_EQ(validateContract({record("1", "A"), record("x", "B")}, mappings, rules),
              (BatchContractValidation{2, 3, 1, 2, 2, 4}));
    // No records: everything passes, the counts equal the totals.
    const auto empty = validateContract({}, mappings, rules);
    EXPECT_EQ(empty, (BatchContractValidation{3, 3, 2, 2, 4, 4}));
    EXPECT_TRUE(empty.passes());
    // A default validation has all counts at zero, and passing means that the counts equal their
    // totals, so it passes too.
    EXPECT_TRUE(BatchContractValidation{}.passes());
}

// New fields get rules from their names: id and names ending in _id become unique, and the company
// names nullable, whatever the case. \"identity\" shows that merely starting with id is not
// enough.
TEST(SyncFieldRules, DefaultsAndCarriedRules) {
    const struct {
        const char* name;
        bool unique;
        bool nullable;
    } defaults[] = {
        {"id", true, false},         {"full_name", false, false},   {"email", false, false},
        {"company", false, true},    {"created_at", false, false},  {"USER_ID", true, false},
        {"account_id", true, false}, {"company_name", false, true}, {"Company", false, true},
        {"identity", false, false},
    };
    std::vector<FieldMapping> mappings;
    for (const auto& row : defaults) {
        mappings.push_back(mapping(row.name, K::string, std::nullopt));
    }
    // The rule \"dropped\" belongs to no mapping. It has to disappear, which the size check below
    // proves, while the seed is left untouched.
    BatchDatasetContract contract{42, {{"dropped", true, true}}};
    syncFieldRules(contract, mappings);
    EXPECT_EQ(contract.seed, 42u);
    ASSERT_EQ(contract.fieldRules.size(), std::size(defaults));
    for (std::size_t i = 0; i < std::size(defaults); ++i) {
        EXPECT_EQ(contract.fieldRules[i],
                  (BatchFieldRule{defaults[i].name, defaults[i].unique, defaults[i].nullable}));
    }

    // A rule made for "Email" survives under its stored name when the field becomes "email";
    // exact-name validation then no longer finds it.
    BatchDatasetContract renamed{1, {{"Email", true, true}}};
    const std::vector<FieldMapping> lower{mapping("email", K::string, uuidFrom(1))};
    syncFieldRules(renamed, lower);
    EXPECT_EQ(renamed.fieldRules, (std::vector<BatchFieldRule>{{"Email", true, true}}));
    const auto validation =
        validateContract({GeneratedRecord{{{"email", ""}}}}, lower, renamed.fieldRules);
    // Syncing matches names without regard to case, but validation looks for \"email\" exactly and
    // finds no rule. The field therefore counts as required and not unique, although the stored
    // rule says nullable and unique.
    EXPECT_EQ(validation.requiredTotal, 1);
    EXPECT_EQ(validation.uniqueTotal, 0);
}

// Keeps the characters Unicode counts as numbers, up to 20 of them, so the 25-digit text is cut to
// its first 20. An invalid UTF-8 byte is dropped without taking the 9 after it along; that literal
// is split because the hex escape would otherwise swallow the 9.
TEST(SeedText, NormalizesToUnicodeNumbers) {
    const struct {
        const char* text;
        const char* normalized;
    } table[] = {
        {"12a-34", "1234"},
        {"1234567890123456789012345", "12345678901234567890"},
        {"abc", ""},
        {"٣٤", "٣٤"}, // Arabic-Indic digits are numbers too
        {"½x7", "½7"},
        {"\xFF"
         "9",
         "9"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(normalizeSeedText(row.text), row.normalized) << row.text;
    }
    const auto seed = defaultSeed();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The default seed is the local year followed by four more digits, so dividing by 10000 leaves
    // the year. tm_year counts from 1900.
    EXPECT_EQ(seed / 10000, static_cast<std::uint64_t>(local.tm_year + 1900));
}

TEST(Summaries, QualityAndGuarantee) {
    auto low = mapping("b", K::string, uuidFrom(2), 0.5);
    const std::vector<FieldMapping> three{mapping("a", K::string, uuidFrom(1), 0.9), low,
                                          mapping("c", K::string, std::nullopt)};
    // Confidence 0.9 counts as high and 0.5 as medium, and the mapping without a provider is
    // unmapped.
    EXPECT_EQ(qualitySummary(three, 3), "3 fields | 1 high confidence | 1 medium | 1 unmapped");
    // The high part is written even when it is zero, while the medium and unmapped parts are left
    // out when there are none.
    EXPECT_EQ(qualitySummary({three[1]}, 1), "1 fields | 0 high confidence | 1 medium");
    // The number of fields is the second argument and not the size of the list, so one mapping can
    // be reported as 2 fields. With no mappings at all, the count is ignored and the waiting text
    // is shown.
    EXPECT_EQ(qualitySummary({three[0]}, 2), "2 fields | 1 high confidence");
    EXPECT_EQ(qualitySummary({}, 4), "Waiting for schema");
    EXPECT_EQ(outputGuarantee("", OutputFormat::sql), "No output");
    EXPECT_EQ(outputGuarantee("x", OutputFormat::json), "Valid pretty JSON");
    EXPECT_EQ(outputGuarantee("x", OutputFormat::csv), "Escaped CSV");
    EXPECT_EQ(outputGuarantee("x", OutputFormat::sql), "Escaped SQL for its dialect");
    EXPECT_EQ(outputGuarantee("x", OutputFormat::typescript), "Type + factory + records");
    // The lookup is exact: the lower-case \"json\" finds nothing.
    EXPECT_EQ(outputFormatFromRawValue("json"), std::nullopt);
    EXPECT_EQ(outputFormatFromRawValue("TypeScript"), OutputFormat::typescript);
}

namespace {

// An empty span gives an empty batch, which the last test uses to feed no further texts.
DistinctValueSet::Batch batchOf(std::span<const std::string> texts) {
    DistinctValueSet::Batch batch;
    for (const auto& text : texts) {
        batch.push(text);
    }
    return batch;
}

} // namespace

TEST(DistinctValueSet, FindsARepeatOfAnyTextAndNoneAmongDistinctOnes) {
    // Texts of many lengths, including the empty one and two longer than an arena block, and
    // UUID texts; all distinct ones pass, and a repeat of any one of them fails, fed one by
    // one or in runs.
    std::vector<std::string> texts;
    // No text repeats here: the number comes round again after 90,000 steps, but by then the run
    // of x has changed, as 90,000 leaves 5 when divided by 41. So i = 0 gives \"0\" and i = 90,000
    // gives \"xxxxx0\".
    for (int i = 0; i < 120'000; ++i) {
        texts.push_back(std::string(static_cast<std::size_t>(i % 41), 'x') +
                        std::to_string(i % 90'000));
    }
    // UUID texts are kept packed: upper and lower case, mixed case and near-misses stay apart.
    for (const char* uuid :
         {"0A1B2C3D-4E5F-6789-ABCD-EF0123456789", "0a1b2c3d-4e5f-6789-abcd-ef0123456789",
          "0A1b2C3D-4E5F-6789-ABCD-EF0123456789", "0A1B2C3D-4E5F-6789-ABCD-EF012345678G",
          "0A1B2C3D-4E5F-6789-ABCD-EF0123456789 ", "0A1B2C3D04E5F-6789-ABCD-EF0123456789",
          "01234567-8901-2345-6789-012345678901", "0A1B2C3D-4E5F-6789-ABCD-EF0123456789"}) {
        texts.push_back(uuid);
    }
    // Every digit position with each character just outside the hex ranges, or a letter of the
    // other case.
    const std::string base = "0A1B2C3D-4E5F-6789-ABCD-EF0123456789";
    for (std::size_t at = 0; at < base.size(); ++at) {
        // A dash put in place of a dash would leave the base text unchanged, so the separators are
        // skipped.
        if (base[at] == '-') {
            continue;
        }
        for (const char c : {'/', ':', '@', 'G', '`', 'g', 'a', 'f', '\xC3', '\0', '-'}) {
            std::string nearMiss = base;
            nearMiss[at] = c;
            texts.push_back(nearMiss);
            // Added twice, so that the full list also holds repeats of texts that only look like
            // UUIDs.
            texts.push_back(nearMiss);
        }
    }
    // The last group is i itself, which keeps these texts distinct, while the first group starts
    // over after 30,000 and so brings texts that differ only towards their end. Odd numbers are
    // written in upper case and even ones in lower case.
    for (int i = 0; i < 50'000; ++i) {
        char uuid[37];
        std::snprintf(uuid, sizeof uuid,
                      i % 2 ? "%08X-0000-4000-8000-%012X" : "%08x-0000-4000-8000-%012x", i % 30'000,
                      i);
        texts.push_back(uuid);
    }
    texts.push_back("");
    texts.push_back(std::string(239, 'm'));
    texts.push_back(std::string(240, 'm'));
    texts.push_back(std::string(300'000, 'L'));
    texts.push_back(std::string(3 << 20, 'L'));
    texts.push_back(std::string(3 << 20, 'L'));
    texts.push_back(std::string(240, 'm'));
    texts.push_back("");
    std::vector<std::string> distinct;
    // A standard set decides what counts as distinct, independently of the class under test. The
    // order of first appearance is kept, which the offset of 110,000 further down relies on.
    for (std::unordered_set<std::string> seen; const auto& text : texts) {
        if (seen.insert(text).second) {
            distinct.push_back(text);
        }
    }
    // Makes sure the full list does hold repeats; otherwise expecting one from it below would be
    // wrong.
    ASSERT_LT(distinct.size(), texts.size());
    // Feeds the parts one after the other, in runs of up to 1,000 or one by one.
    const auto repeats = [](std::initializer_list<std::span<const std::string>> parts,
                            bool inRuns) {
        DistinctValueSet set;
        // Reserves either nothing or less than the more than 170,000 distinct texts, so in both
        // cases the set has to take more than it was told to expect.
        set.reserve(inRuns ? 100'000 : 0);
        for (const auto part : parts) {
            for (std::size_t at = 0; at < part.size(); at += 1000) {
                // The last run may be shorter than 1,000, and subspan() must not be asked for more
                // than is left. A new part starts a new run, so a repeat given as its own part
                // arrives in another batch than the original.
                const auto run = part.subspan(at, std::min<std::size_t>(1000, part.size() - at));
                if (inRuns) {
                    set.addAll(batchOf(run));
                } else {
                    for (const auto& text : run) {
                        set.add(text);
                    }
                }
            }
        }
        return set.hasRepeat();
    };
    for (const bool inRuns : {false, true}) {
        EXPECT_TRUE(repeats({texts}, inRuns));
        EXPECT_FALSE(repeats({distinct}, inRuns));
        // A repeat of one text of each kind, right after it or last of all, among the last
        // 10,000 short texts and all others.
        const auto all = std::span<const std::string>(distinct).subspan(110'000);
        // Each entry is a prefix that picks the first matching text. \"xx2\" exists in the
        // remaining part because the last 10,000 short texts carry the numbers 20,000 to 29,999.
        for (const std::string_view kind :
             {"", "xx2", "mmm", "LLL", "0A1B2C3D-4E5F-6789-ABCD-EF0123456789",
              "0a1b2c3d-4e5f-6789-abcd-ef0123456789", "0A1b2C3D", "00000000-0000-4000-8000-",
              "00000001-0000-4000-8000-"}) {
            const auto found = std::find_if(all.begin(), all.end(), [&](const auto& t) {
                // Every text starts with the empty prefix, so the empty text needs its own test.
                return kind.empty() ? t.empty() : t.starts_with(kind);
            });
            ASSERT_NE(found, all.end()) << kind;
            const auto through = static_cast<std::size_t>(found - all.begin()) + 1;
            const auto again = all.subspan(through - 1, 1);
            // Puts the repeat directly after its original, with the remaining texts following, so
            // a repeat once found must not be forgotten. The next line puts it at the very end.
            EXPECT_TRUE(repeats({all.first(through), again, all.subspan(through)}, inRuns)) << kind;
            EXPECT_TRUE(repeats({all, again}, inRuns)) << kind;
        }
    }
    DistinctValueSet cleared;
    cleared.add("x");
    cleared.add("x");
    EXPECT_TRUE(cleared.hasRepeat());
    cleared.clear();
    // After clear() both the finding and the stored \"x\" must be gone; had the text stayed
    // behind, adding it once more would count as a repeat.
    cleared.add("x");
    EXPECT_FALSE(cleared.hasRepeat());
}

TEST(DistinctValueSet, FindsARepeatedUuidWhereverItIsKept) {
    // Twice the UUIDs the set was sized for: kept in every bucket and past each bucket's room,
    // and checked on two threads.
    std::vector<std::string> uuids;
    // The first group alone keeps these apart: multiplying by an odd number and wrapping at 32
    // bits maps different i to different values, and it also spreads them over the whole range.
    for (int i = 0; i < 100'000; ++i) {
        char uuid[37];
        std::snprintf(uuid, sizeof uuid, "%08x-%04x-4%03x-8000-%012llx", i * 2654435761u,
                      i % 65'536, i % 4096, static_cast<unsigned long long>(i) * 40503u);
        uuids.push_back(uuid);
    }
    const auto repeats = [&uuids](std::span<const std::string> again) {
        DistinctValueSet set;
        set.reserve(uuids.size() / 2);
        for (std::size_t at = 0; at < uuids.size(); at += 1000) {
            // The size is a multiple of 1,000, so each run is full and subspan() stays in range.
            set.addAll(batchOf(std::span(uuids).subspan(at, 1000)));
        }
        set.addAll(batchOf(again));
        return set.hasRepeat();
    };
    // The control case: with nothing added again there must be no repeat, so the findings below
    // come from the one extra text.
    EXPECT_FALSE(repeats({}));
    // A step of 4,001 moves the tried text one place further within its run of 1,000 each time,
    // giving 25 originals from index 0 to 96,024.
    for (std::size_t at = 0; at < uuids.size(); at += 4'001) {
        EXPECT_TRUE(repeats(std::span(uuids).subspan(at, 1))) << uuids[at];
    }
}
