/*
 * Checks how custom definitions become working providers: error texts, order of validation,
 * generated values, limits on composites and references between definitions. Tests decode JSON
 * from the fixture builders or fill in a CustomMockDefinition directly, pass it to
 * makeCustomProvider() with the table its references are looked up in, and then generate values,
 * mostly from fixed seeds. For a composite that uses another custom provider, the test has to add
 * the accepted one to the table first; resolveCustomProvider() does that step itself, working from
 * a list of candidates.
 */
#include "engine/CustomMockProvider.h"

#include "CustomMockFixture.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/Random.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <set>

using namespace pelto;
using Kind = CustomValidationError::Kind;

namespace {

// A set seed makes generation repeatable, which lets tests compare exact values. A default
// GenerationContext has no seed and gives fresh ones.
GenerationContext seeded(std::uint64_t seed, std::int64_t record = 0) {
    GenerationContext context;
    context.seed = seed;
    context.recordIndex = record;
    return context;
}

CustomMockDefinition decode(const std::string& json) {
    auto decoded = decodeCustomMockDefinition(nlohmann::json::parse(json));
    EXPECT_TRUE(decoded) << json << ": " << (decoded ? "" : decoded.error());
    // EXPECT_TRUE does not leave the function, so after a failed decode the caller goes on with an
    // empty definition and the test is already marked as failed.
    return decoded ? *decoded : CustomMockDefinition{};
}

const ProviderTable& builtInTable() {
    // Built on first use and shared by the tests; those that add entries work on a copy.
    static const ProviderTable table = providerTable(builtInProviders());
    return table;
}

// All the values a provider gives for seeds 0..count-1.
std::set<std::string> valuesOver(const AnyMockProvider& provider, int count) {
    // Comparing the set with the expected one checks both directions: no other value turns up, and
    // each expected value turns up for at least one seed.
    std::set<std::string> values;
    for (int seed = 0; seed < count; ++seed) {
        values.insert(provider.generate(seeded(static_cast<std::uint64_t>(seed))));
    }
    return values;
}

} // namespace

TEST(CustomValidationError, Descriptions) {
    // Parsed from lower case, while the message in the first row must show the id in upper case.
    const Uuid id = *Uuid::parse("a0000000-0000-4000-8000-00000000000b");
    const struct {
        CustomValidationError error;
        const char* description;
    } rows[] = {
        {CustomValidationError::missingReference(id),
         "Referenced provider is missing: A0000000-0000-4000-8000-00000000000B."},
        {{Kind::missingDisplayName, {}}, "Display name is required."},
        {{Kind::missingStaticValues, {}}, "Static list mocks require at least one value."},
        {{Kind::missingTemplate, {}}, "Template mocks require a template."},
        {{Kind::missingNumberRange, {}}, "Number range mocks require minimum and maximum values."},
        {{Kind::invalidNumberRange, {}}, "Number range minimum cannot be greater than maximum."},
        {{Kind::emptyComposite, {}}, "Composite providers require at least one non-empty segment."},
        {{Kind::dependencyCycle, {}}, "Composite provider dependencies contain a cycle."},
        {{Kind::compositeTooDeep, {}},
         "Composite providers can be nested at most 100 levels deep."},
        {{Kind::compositeTooLarge, {}},
         "Composite providers can expand to at most 10000 segments."},
        {{Kind::compositeTooLong, {}},
         "Composite providers can expand to at most 1048576 bytes of text."},
        {{Kind::dependenciesTooComplex, {}},
         "Composite provider dependencies are too complex to resolve."},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.error.description(), row.description);
    }
}

TEST(MakeCustomProvider, ValidationInOrder) {
    using fixture::definition;
    using fixture::literal;
    using fixture::segments;
    const std::string a = fixture::id(1);
    // Most rows break a single rule; "name checked before values" breaks two and must report the
    // name. The blank name is made of JSON escapes that decode to a line break, a tab and the wide
    // space U+2003 between plain spaces, so trimming has to know more than ASCII spaces. Lists and
    // composites that hold just empty texts count as having no content.
    const struct {
        const char* name;
        std::string json;
        Kind expected;
    } rows[] = {
        {"blank name, otherwise valid", definition(a, " \\n\\t\\u2003 ", "uuid"),
         Kind::missingDisplayName},
        {"name checked before values", definition(a, "", "staticList"), Kind::missingDisplayName},
        {"static list without values", definition(a, "L", "staticList"), Kind::missingStaticValues},
        {"static list of empty texts", definition(a, "L", "staticList", R"(,"values":["",""])"),
         Kind::missingStaticValues},
        {"template absent", definition(a, "T", "template"), Kind::missingTemplate},
        {"template empty", definition(a, "T", "template", R"(,"template":"")"),
         Kind::missingTemplate},
        {"range without maximum", definition(a, "N", "numberRange", R"(,"minimum":1)"),
         Kind::missingNumberRange},
        {"range reversed", definition(a, "N", "numberRange", R"(,"minimum":10,"maximum":2)"),
         Kind::invalidNumberRange},
        {"composite without segments", definition(a, "C", "composite"), Kind::emptyComposite},
        {"composite with no segment", definition(a, "C", "composite", segments({})),
         Kind::emptyComposite},
        {"composite of empty literals",
         definition(a, "C", "composite", segments({literal(""), literal("")})),
         Kind::emptyComposite},
        {"composite with a missing reference",
         definition(a, "C", "composite",
                    segments({literal("x"), fixture::reference(fixture::id(99))})),
         Kind::missingProviderReference},
    };
    for (const auto& row : rows) {
        const auto built = makeCustomProvider(decode(row.json), builtInTable());
        // Stops the test if the definition was accepted, since there would be no error to read on
        // the next line.
        ASSERT_FALSE(built) << row.name;
        EXPECT_EQ(built.error().kind, row.expected) << row.name;
    }
}

TEST(MakeCustomProvider, BuildsEachGeneratorType) {
    using fixture::definition;
    const std::string a = fixture::id(1);

    // The name must lose its outer spaces and the line break but keep the space inside. Of the
    // three values the empty one is dropped, while the single space is a real value and stays.
    const auto list = makeCustomProvider(
        decode(definition(a, "  Spaced Name \\n", "staticList", R"(,"values":["","a"," "])")),
        builtInTable());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->provider.displayName, "Spaced Name");
    EXPECT_FALSE(list->provider.isLocked);
    EXPECT_EQ(list->provider.id, *Uuid::parse(a));
    // With two values left, 64 seeds are plenty for both to appear.
    EXPECT_EQ(valuesOver(list->provider, 64), (std::set<std::string>{"a", " "}));

    // The placeholder is matched exactly: upper-case letters or single braces leave the text as it
    // is.
    const auto plain = makeCustomProvider(
        decode(definition(a, "T", "template", R"(,"template":"ID-{{UUID}}-{uuid}")")),
        builtInTable());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->provider.generate(seeded(1)), "ID-{{UUID}}-{uuid}");

    // Both placeholders must receive the same UUID within one generated value. The \/ is a JSON
    // escape for a plain slash.
    const auto twice = makeCustomProvider(
        decode(definition(a, "T", "template", R"(,"template":"{{uuid}}\/{{uuid}}!")")),
        builtInTable());
    ASSERT_TRUE(twice);
    const std::string uuid = randomUUID(seeded(7), a).uppercaseString();
    EXPECT_EQ(twice->provider.generate(seeded(7)), uuid + "/" + uuid + "!");

    // Equal bounds are a valid range of one value; just a minimum above the maximum is refused.
    const auto same = makeCustomProvider(
        decode(definition(a, "N", "numberRange", R"(,"minimum":-5,"maximum":-5)")), builtInTable());
    ASSERT_TRUE(same);
    EXPECT_EQ(valuesOver(same->provider, 16), (std::set<std::string>{"-5"}));
}

TEST(MakeCustomProvider, SeededValuesAreKeyedByTheUpperCaseID) {
    using fixture::definition;
    // Both spellings parse to the same Uuid. The seeded hash is keyed by text, so it has to use
    // one fixed spelling, or a definition would give other values depending on how its file writes
    // the id.
    const std::string lower = "a0000000-0000-4000-8000-0000000000ff";
    const std::string upper = "A0000000-0000-4000-8000-0000000000FF";
    // An empty table is enough here, because a uuid definition refers to no other provider.
    const auto fromLower = makeCustomProvider(decode(definition(lower, "U", "uuid")), {});
    const auto fromUpper = makeCustomProvider(decode(definition(upper, "U", "uuid")), {});
    const auto other = makeCustomProvider(decode(definition(fixture::id(2), "U", "uuid")), {});
    ASSERT_TRUE(fromLower && fromUpper && other);
    for (std::int64_t record = 0; record < 5; ++record) {
        const auto context = seeded(42, record);
        const std::string value = fromLower->provider.generate(context);
        EXPECT_EQ(value, randomUUID(context, upper).uppercaseString());
        EXPECT_EQ(value, fromUpper->provider.generate(context));
        EXPECT_EQ(value, fromLower->provider.generate(context)) << "replays identically";
        EXPECT_NE(value, other->provider.generate(context)) << "equal contents, other id";
        // In the 36-character form, index 14 is the version digit and index 19 the variant digit,
        // which is 8, 9, A or B for this kind of UUID.
        EXPECT_EQ(value[14], '4') << value;
        EXPECT_NE(std::string("89AB").find(value[19]), std::string::npos) << value;
    }
    const auto list = makeCustomProvider(
        decode(definition(upper, "L", "staticList", R"(,"values":["x","y","z"])")), {});
    const std::vector<std::string> values{"x", "y", "z"};
    EXPECT_EQ(list->provider.generate(seeded(9)), randomElement(seeded(9), upper, values));

    // Unseeded: fresh version-4 identifiers in upper case.
    const std::string fresh = fromUpper->provider.generate(GenerationContext{});
    EXPECT_EQ(fresh.size(), 36u);
    EXPECT_EQ(fresh[14], '4');
    // Parsing ignores case and uppercaseString() restores it, so the round trip matches just when
    // the generated text was in upper case.
    EXPECT_EQ(fresh, Uuid::parse(fresh)->uppercaseString());
}

TEST(MakeCustomProvider, NumberRangesUpToTheFullWidth) {
    const std::string key = fixture::id(3);
    // These rows sit where 64-bit arithmetic overflows. The full range holds 2^64 values, one more
    // than an unsigned 64-bit count can express, so maximum - minimum + 1 would wrap to 0. From
    // INT64_MIN to 0 the difference is 2^63, too big for a signed result. The narrow rows at
    // either end would expose a step past the limits.
    const struct {
        std::int64_t minimum;
        std::int64_t maximum;
    } rows[] = {
        {INT64_MIN, INT64_MAX},     {INT64_MIN, 0}, {-1, INT64_MAX}, {INT64_MIN, INT64_MIN + 1},
        {INT64_MAX - 2, INT64_MAX}, {0, 999},
    };
    for (const auto& row : rows) {
        CustomMockDefinition definition;
        definition.id = *Uuid::parse(key);
        definition.displayName = "Range";
        definition.generatorType = CustomGeneratorType::numberRange;
        definition.minimum = row.minimum;
        definition.maximum = row.maximum;
        const auto built = makeCustomProvider(definition, {});
        ASSERT_TRUE(built);
        for (int seed = 0; seed < 200; ++seed) {
            // The unseeded context gives random values, so bounds are the one thing that can be
            // checked for both kinds.
            for (const auto& context :
                 {seeded(static_cast<std::uint64_t>(seed)), GenerationContext{}}) {
                // stoll throws when the text is not a number or does not fit 64 bits, which also
                // fails the test.
                const std::int64_t value = std::stoll(built->provider.generate(context));
                EXPECT_GE(value, row.minimum);
                EXPECT_LE(value, row.maximum);
            }
        }
    }
    // The full range returns the seeded hash itself.
    CustomMockDefinition full;
    full.id = *Uuid::parse(key);
    full.displayName = "Full";
    full.generatorType = CustomGeneratorType::numberRange;
    full.minimum = INT64_MIN;
    full.maximum = INT64_MAX;
    // The cast keeps the 64 bits of the hash, so a hash with its top bit set is expected as a
    // negative number.
    EXPECT_EQ(makeCustomProvider(full, {})->provider.generate(seeded(5)),
              std::to_string(static_cast<std::int64_t>(seededHash(seeded(5), key))));
}

TEST(MakeCustomProvider, CompositesJoinTheirParts) {
    using fixture::definition;
    using fixture::literal;
    using fixture::reference;
    using fixture::segments;
    const std::string a = fixture::id(1);
    const auto names = makeCustomProvider(
        decode(definition(a, "Twice", "composite",
                          segments({reference(fixture::firstNameID), literal(" & "),
                                    reference(fixture::firstNameID)}))),
        builtInTable());
    ASSERT_TRUE(names);
    // Referring to built-ins directly gives depth 1. A reference to a built-in counts as one
    // segment and so does the literal: 1 + 1 + 1 = 3.
    EXPECT_EQ(names->extent.depth, 1);
    EXPECT_EQ(names->extent.segments, 3u);
    const auto firstName = builtInTable().at(*Uuid::parse(fixture::firstNameID)).provider;
    for (int seed = 0; seed < 10; ++seed) {
        const auto context = seeded(static_cast<std::uint64_t>(seed));
        // The composite hands its own context to the parts, so both references repeat the name the
        // built-in gives for that context.
        const std::string name = firstName.generate(context);
        EXPECT_EQ(names->provider.generate(context), name + " & " + name);
    }

    const auto only = makeCustomProvider(
        decode(definition(a, "Only", "composite", segments({reference(fixture::emailID)}))),
        builtInTable());
    ASSERT_TRUE(only) << "one reference is enough";
    EXPECT_NE(only->provider.generate(seeded(1)).find('@'), std::string::npos);
}

TEST(MakeCustomProvider, CompositeNestingAndSizeAreCapped) {
    // A chain of composites, each using the previous one twice (plus a literal): the
    // value doubles at every level, so the size limit stops it long before the depth one.
    ProviderTable table = builtInTable();
    Uuid previous = *Uuid::parse(fixture::firstNameID);
    std::optional<CustomValidationError> stopped;
    int level = 0;
    // The bound of 40 ends the loop if no limit ever applies; the assertion on stopped then fails.
    // The break skips the increment, so level stays at the refused one.
    for (; level < 40 && !stopped; ++level) {
        CustomMockDefinition definition;
        definition.id = *Uuid::parse(fixture::id(100 + level));
        definition.displayName = "Level";
        definition.generatorType = CustomGeneratorType::composite;
        definition.segments = {CompositeSegment::providerReference(previous),
                               CompositeSegment::literal("-"),
                               CompositeSegment::providerReference(previous)};
        auto built = makeCustomProvider(definition, table);
        if (!built) {
            stopped = built.error();
            break;
        }
        // The next level refers to this one by id and would fail as a missing reference if it were
        // not in the table.
        table.emplace(definition.id, *built);
        previous = definition.id;
    }
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->kind, Kind::compositeTooLarge);
    // Level 0 has 3 segments, and each further level doubles the count and adds 1: 7, 15 and so
    // on. Level 11 has 8191, within the limit of 10000, and level 12 would have 16383.
    EXPECT_EQ(level, 12) << "level n expands to 2^(n+2) - 1 segments";

    // A single chain reaches the depth limit.
    table = builtInTable();
    previous = *Uuid::parse(fixture::firstNameID);
    // One reference per composite keeps the segment count at 1, so depth is the limit that
    // applies. Counting from 1 makes level equal the expected depth, and the last round goes one
    // past the limit.
    for (level = 1; level <= maximumCompositeDepth + 1; ++level) {
        CustomMockDefinition definition;
        definition.id = *Uuid::parse(fixture::id(1000 + level));
        definition.displayName = "Chain";
        definition.generatorType = CustomGeneratorType::composite;
        definition.segments = {CompositeSegment::providerReference(previous)};
        auto built = makeCustomProvider(definition, table);
        if (level <= maximumCompositeDepth) {
            ASSERT_TRUE(built) << level;
            EXPECT_EQ(built->extent.depth, level);
            table.emplace(definition.id, *built);
            // Moves on just for accepted composites, so after the loop previous names the deepest
            // one.
            previous = definition.id;
        } else {
            ASSERT_FALSE(built);
            EXPECT_EQ(built.error().kind, Kind::compositeTooDeep);
        }
    }
    // The deepest accepted composite still generates: its value is the first name.
    const auto deepest = table.at(previous).provider;
    const auto firstName = builtInTable().at(*Uuid::parse(fixture::firstNameID)).provider;
    EXPECT_EQ(deepest.generate(seeded(3)), firstName.generate(seeded(3)));
}

// Fault: a custom file of about 1 MB (one long static value, a composite using it 100 times,
// a composite using that one 50 times) made every value of the last composite 5 GB long,
// within the segment limit; generating one ran the app out of memory.
TEST(MakeCustomProvider, CompositeOfLongValuesStopsBeforeItExpands) {
    ProviderTable table = builtInTable();
    // Sets the id and name, so that callers fill in just what matters to them, and puts an
    // accepted provider in the table, where later definitions can refer to it by number.
    const auto add = [&table](int n, CustomMockDefinition definition) {
        definition.id = *Uuid::parse(fixture::id(n));
        definition.displayName = "Long " + std::to_string(n);
        auto built = makeCustomProvider(definition, table);
        if (built) {
            table.emplace(definition.id, *built);
        }
        return built;
    };
    CustomMockDefinition leaf;
    leaf.generatorType = CustomGeneratorType::staticList;
    leaf.values = std::vector<std::string>{"short", std::string(10'000, 'x')};
    ASSERT_TRUE(add(1, leaf));
    // The length is that of the longest value, 10000 bytes, not that of whichever value a seed
    // picks.
    EXPECT_EQ(table.at(*Uuid::parse(fixture::id(1))).extent.length, 10'000u);

    // A composite with the given number of references to definition n, followed by a two-byte
    // literal.
    const auto usingTimes = [](int n, std::size_t times) {
        CustomMockDefinition composite;
        composite.generatorType = CustomGeneratorType::composite;
        composite.segments = std::vector<CompositeSegment>(
            times, CompositeSegment::providerReference(*Uuid::parse(fixture::id(n))));
        composite.segments->push_back(CompositeSegment::literal("--"));
        return composite;
    };
    const auto hundredTimes = add(2, usingTimes(1, 100));
    ASSERT_TRUE(hundredTimes);
    // 100 × 10000 bytes plus 2 for the literal, still below the limit of 1048576.
    EXPECT_EQ(hundredTimes->extent.length, 1'000'002u);
    // The extent is an upper bound: if the seed picks "short", the value has just 100 × 5 + 2 =
    // 502 bytes.
    EXPECT_LE(hundredTimes->provider.generate(seeded(1)).size(), 1'000'002u);
    // This would come to 50 × 1000002 + 2 = 50000102 bytes. Its segments number 50 × 101 + 1 =
    // 5051, within 10000, so it is the length limit that refuses it, and it does so before any
    // text is generated.
    const auto fiveThousandTimes = add(3, usingTimes(2, 50));
    ASSERT_FALSE(fiveThousandTimes);
    EXPECT_EQ(fiveThousandTimes.error().kind, Kind::compositeTooLong);

    // Templates count a UUID per placeholder, the other types their longest text.
    CustomMockDefinition templated;
    templated.generatorType = CustomGeneratorType::template_;
    // The last placeholder has no closing braces and stays as its 6 characters, giving 36 + 1 + 36
    // + 6 = 79.
    templated.templateText = "{{uuid}}/{{uuid}}{{uuid";
    EXPECT_EQ(add(4, templated)->extent.length, 36u + 1 + 36 + 6);
    CustomMockDefinition range;
    range.generatorType = CustomGeneratorType::numberRange;
    range.minimum = INT64_MIN;
    range.maximum = 0;
    // The longest text here belongs to the minimum: 19 digits and a minus sign. Measuring just the
    // maximum, 0, would give 1.
    EXPECT_EQ(add(5, range)->extent.length, 20u);
    // Built-ins report a length of 0, so they add nothing towards the length limit.
    EXPECT_EQ(builtInTable().at(*Uuid::parse(fixture::firstNameID)).extent.length, 0u);
}

TEST(ResolveCustomProvider, FollowsTheVisitingChain) {
    CustomMockDefinition composite;
    composite.id = *Uuid::parse(fixture::id(1));
    composite.displayName = "C";
    composite.generatorType = CustomGeneratorType::composite;
    composite.segments = {CompositeSegment::providerReference(*Uuid::parse(fixture::id(2)))};
    // Copied from the composite, so the segments have to be cleared below to leave a plain uuid
    // definition.
    CustomMockDefinition leaf = composite;
    leaf.id = *Uuid::parse(fixture::id(2));
    leaf.generatorType = CustomGeneratorType::uuid;
    leaf.segments.reset();

    CustomResolution resolution;
    resolution.providers = builtInTable();
    // A candidate is an index and a pointer to the definition, so both definitions must outlive
    // the resolution. The index identifies the definition in accepted and failures.
    resolution.candidates[composite.id].push_back({0, &composite});
    resolution.candidates[leaf.id].push_back({1, &leaf});

    // With the leaf on the visiting chain, reaching it again is a cycle.
    const auto cycled = resolveCustomProvider(composite.id, {leaf.id}, resolution);
    ASSERT_FALSE(cycled);
    EXPECT_EQ(cycled.error().kind, Kind::dependencyCycle);
    // The cycle is recorded under index 0, the composite, and not under the leaf where the chain
    // closed.
    EXPECT_EQ(resolution.failures.at(0).kind, Kind::dependencyCycle);

    // Uses the same resolution again: the failure recorded above must not block a new attempt with
    // an empty chain. The composite needs the leaf, so both end up accepted.
    const auto resolved = resolveCustomProvider(composite.id, {}, resolution);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolution.accepted.at(composite.id).index, 0u);
    EXPECT_EQ(resolution.accepted.at(leaf.id).index, 1u);
    EXPECT_TRUE(resolution.providers.count(leaf.id));
    // Built-ins resolve at once; unknown ids are missing.
    EXPECT_TRUE(resolveCustomProvider(*Uuid::parse(fixture::emailID), {}, resolution));
    const auto missing = resolveCustomProvider(*Uuid::parse(fixture::id(9)), {}, resolution);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              CustomValidationError::missingReference(*Uuid::parse(fixture::id(9))));
}
