/*
 * Checks that generated values obey the declarations of their fields: type, range, length,
 * uniqueness, nulls and nested shape. Apart from the one on cutting text, the tests describe
 * fields with declared and wrap them in a Batch, which picks a provider or the declaration as the
 * source of each field and derives the contract's rules. They then examine that choice, the rows
 * of a generator made from the batch, the rendered output or the notes on the contract. Values are
 * read by column position, which follows the order in which the fields are declared.
 */
#include "batch/DeclaredValues.h"

#include "batch/BatchOutput.h"
#include "batch/RecordGenerator.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "intake/FieldMapping.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <sstream>

namespace pelto {
namespace {

// A field as a reader fills it from a declaration.
ParsedField declared(std::string name, FieldValueKind kind,
                     const std::function<void(FieldDeclaration&)>& declare) {
    // The callback edits the declaration in place after the field is created, so a caller states
    // only the properties that matter and the others keep their defaults. An empty callback would
    // throw when called.
    ParsedField field = ParsedField::create(std::move(name), kind, std::nullopt, 0.9);
    declare(field.declaration);
    return field;
}

// Holds everything a generator is made from. The contract stays open to change: a test can edit a
// rule after construction, as long as it does so before it calls generator().
struct Batch {
    std::vector<ParsedField> fields;
    std::vector<FieldMapping> mappings;
    BatchDatasetContract contract;

    explicit Batch(std::vector<ParsedField> declaredFields)
        : fields(std::move(declaredFields)) {
        // The order matters: mappings are suggested from the fields, and the rules are then
        // derived from the mappings.
        mappings = suggestMappings(fields, {}, builtInProviders());
        syncFieldRules(contract, mappings);
    }
    // The default seed is fixed, so a failure on some row can be met again on the next run.
    RecordGenerator generator(std::uint64_t seed = 42) const {
        return RecordGenerator(mappings, builtInProviders(), SupportedLocale::englishUS, seed,
                               contract.fieldRules);
    }
    // The name must belong to a declared field, as the result of the search is dereferenced
    // directly. If two fields shared a name, the first would be returned.
    const FieldMapping& mapping(std::string_view name) const {
        return *std::find_if(mappings.begin(), mappings.end(),
                             [&](const FieldMapping& m) { return m.field.name == name; });
    }
};

// What a reader makes of columns whose names would propose providers that do not fit.
std::vector<ParsedField> postgresColumns() {
    using K = FieldValueKind;
    using D = DeclaredKind;
    return {
        declared("film_id", K::integer,
                 [](auto& d) {
                     d.kind = D::integer;
                     // Two bytes hold at most 32,767, which caps the number of distinct positive
                     // keys; the distinctness test counts on this.
                     d.integerBytes = 2;
                     d.isPrimaryKey = true;
                 }),
        declared("email_valid", K::boolean,
                 [](auto& d) {
                     // The name contains email but the type is boolean, so the type has to win
                     // over the name.
                     d.kind = D::boolean;
                     d.isNullable = false;
                 }),
        declared("num_created_nodes", K::integer,
                 [](auto& d) {
                     d.kind = D::integer;
                     d.integerBytes = 4;
                 }),
        declared("rate", K::decimal,
                 [](auto& d) {
                     d.kind = D::decimal;
                     // Four digits in all with two after the point leave two before it, hence
                     // 99.99 as the largest value.
                     d.precision = 4;
                     d.scale = 2;
                 }),
        declared("code", K::string,
                 [](auto& d) {
                     d.kind = D::text;
                     d.maxLength = 3;
                     d.isUnique = true;
                 }),
        declared("title", K::string,
                 [](auto& d) {
                     d.kind = D::text;
                     d.maxLength = 5;
                 }),
        declared("status", K::string,
                 [](auto& d) {
                     d.kind = D::text;
                     // These three texts are the only values allowed, whatever the name status
                     // might suggest.
                     d.enumValues = {"pending", "paid", "shipped"};
                 }),
        declared("address", K::string, [](auto& d) { d.kind = D::ipAddress; }),
        declared("created_at", K::dateTime,
                 [](auto& d) {
                     d.kind = D::dateTime;
                     d.hasTimeZone = true;
                 }),
        declared("starts", K::string, [](auto& d) { d.kind = D::time; }),
        declared("item_count", K::integer,
                 [](auto& d) {
                     d.kind = D::integer;
                     // The bounds allow 50 values, 1 to 50, both ends included.
                     d.minimum = 1;
                     d.maximum = 50;
                 }),
        declared("payload", K::unknown, [](auto& d) { d.kind = D::json; }),
        declared("digest", K::string, [](auto& d) { d.kind = D::binary; }),
        declared("tags", K::unknown,
                 [](auto& d) {
                     d.kind = D::array;
                     // The declaration of the elements is held as an entry of items, and it
                     // carries the array's own name.
                     d.items.push_back(
                         declared("tags", K::integer, [](auto& e) { e.kind = D::integer; }));
                 }),
        declared("email", K::string,
                 [](auto& d) {
                     d.kind = D::text;
                     d.maxLength = 100;
                     d.isUnique = true;
                 }),
        declared("contact_email", K::string,
                 [](auto& d) {
                     d.kind = D::text;
                     // No length limit here: the format is what a proposed provider has to
                     // satisfy.
                     d.format = "email";
                 }),
        declared("website", K::string,
                 [](auto& d) {
                     d.kind = D::text;
                     // Name and format disagree on purpose of the check: the name points to a URL,
                     // the format to a date, and the format decides.
                     d.format = "date";
                 }),
        declared("amount", K::decimal,
                 [](auto& d) {
                     d.kind = D::decimal;
                     // Ten digits with two after the point leave eight before it, so prices up to
                     // 500 fit here though they do not fit rate.
                     d.precision = 10;
                     d.scale = 2;
                 }),
    };
}

TEST(DeclaredValues, NamesProposeOnlyProvidersWhoseValuesFit) {
    const Batch batch(postgresColumns());
    struct Row {
        const char* field;
        std::optional<std::string> provider; // none: made from the declaration
        // Rows that name no provider leave this member out and so expect the declaration rule.
        MappingRule rule = MappingRule::declaration;
    };
    const Row table[] = {
        {"film_id", std::nullopt}, // UUID is not an integer, Integer's 999 values no key
        {"email_valid", "Boolean", MappingRule::kind}, // the kind's provider, not Email
        {"num_created_nodes", "Integer", MappingRule::kind},
        {"rate", std::nullopt},    // Price reaches 500: DECIMAL(4,2) stops at 99.99
        {"code", std::nullopt},    // no name proposal fits three characters
        {"title", std::nullopt},   // Short Sentence is longer than five characters
        {"status", std::nullopt},  // an enumeration is never a provider's
        {"address", std::nullopt}, // Street Address is no IP address
        {"created_at", "Created At", MappingRule::name}, // a date-time with the zone's offset
        {"item_count", std::nullopt},          // Integer reaches 999, the bounds stop at 50
        {"email", "Email", MappingRule::name}, // unique texts get the record's number
        {"amount", "Price", MappingRule::name},
        {"contact_email", "Email", MappingRule::name}, // a provider of the format
        {"website", std::nullopt},                     // URL makes no dates
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.field);
        const auto& mapping = batch.mapping(row.field);
        // Two optionals are equal when both are empty or both hold the same text, so one
        // comparison covers both kinds of row.
        EXPECT_EQ(mapping.providerDisplayName, row.provider);
        EXPECT_EQ(mapping.rule, row.rule) << rawValue(mapping.rule);
        // A field made from its declaration must carry a confidence above zero too, not just one
        // with a provider.
        EXPECT_GT(mapping.confidence, 0);
    }
}

TEST(DeclaredValues, EveryValueFitsItsDeclarationAndKeysAreDistinct) {
    const Batch batch(postgresColumns());
    const auto generator = batch.generator();
    // One set for each column; its size at the end is the number of different values the column
    // produced.
    std::vector<std::set<std::string>> seen(generator.columnCount());
    RecordValues values;
    for (std::int64_t r = 0; r < 2000; ++r) {
        generator.generate(r, values);
        for (std::size_t c = 0; c < values.size(); ++c) {
            const auto& field = batch.mappings[c].field;
            ASSERT_TRUE(valueFitsDeclaration(values[c], field)) << field.name << " = " << values[c];
            // The text is copied into the set because values is filled again for the next row.
            seen[c].insert(std::string(values[c]));
        }
    }
    for (std::size_t c = 0; c < generator.columnCount(); ++c) {
        const auto& field = batch.mappings[c].field;
        SCOPED_TRACE(field.name);
        if (field.name == "film_id" || field.name == "email") {
            EXPECT_EQ(seen[c].size(), 2000u);
            // A sequence over SMALLINT, and e-mails with a number of each record's own.
            EXPECT_TRUE(generator.columnIsDistinct(c, 0, 2000));
            // 40,000 rows are more than the 32,767 keys of film_id, so that column can no longer
            // promise distinct values, while email still can. One comparison expects false for the
            // first and true for the second.
            EXPECT_EQ(generator.columnIsDistinct(c, 0, 40000), field.name == "email")
                << "SMALLINT holds 32,767";
        }
        if (field.name == "code") {
            // Three characters of base 36 hold 46,656 distinct codes.
            EXPECT_EQ(seen[c].size(), 2000u);
        }
        if (field.name == "status") {
            // A set is sorted and free of duplicates, so this asks that each of the three texts
            // occurred and no other did, in whatever order.
            EXPECT_EQ(seen[c], (std::set<std::string>{"paid", "pending", "shipped"}));
        }
        if (field.name == "item_count") {
            // With 2,000 rows over 50 possible values, each one is expected to turn up, the two
            // bounds among them.
            EXPECT_EQ(seen[c].size(), 50u);
        }
    }
    const auto& created = batch.mapping("created_at");
    EXPECT_FALSE(valueFitsDeclaration("2024-02-03", created.field)) << "a bare date";
    // The column has a time zone, and a date-time with an explicit offset satisfies it.
    EXPECT_TRUE(valueFitsDeclaration("2024-02-03T04:05:06+02:00", created.field));
    // 269.19 has three digits before the point where there is room for two. In the next line the
    // sign of -99.99 takes up no digit.
    EXPECT_FALSE(valueFitsDeclaration("269.19", batch.mapping("rate").field));
    EXPECT_TRUE(valueFitsDeclaration("-99.99", batch.mapping("rate").field));
    EXPECT_FALSE(valueFitsDeclaration("40000", batch.mapping("film_id").field)) << "SMALLINT";
}

TEST(DeclaredValues, KeysCountFromTheFirstRowSoShardsStayDistinct) {
    const Batch batch(postgresColumns());
    const auto generator = batch.generator();
    RecordValues values;
    generator.generate(0, values);
    EXPECT_EQ(values[0], "1");
    // Row 41 is asked for right after row 0 and still gives 42, so the key is the row index plus
    // one and not a count of calls. Shards that cover separate row ranges can therefore not
    // produce the same key.
    generator.generate(41, values);
    EXPECT_EQ(values[0], "42");
}

TEST(DeclaredValues, LengthsAreCutAtCharacterBoundaries) {
    std::string text = "ab\xC3\xBC\xC3\xBC"; // "abüü"
    // The limit counts characters, not bytes. Three characters are a, b and the first two-byte
    // letter, four bytes in all; cutting after three bytes would split that letter and leave
    // ill-formed UTF-8.
    cutToLength(text, 0, 3);
    EXPECT_EQ(text, "ab\xC3\xBC");
    EXPECT_EQ(characterCount(text), 3);
    std::string prefixed = "xx\xE2\x82\xAC\xE2\x82\xAC";
    // The second argument marks where the limited part begins: xx stays and is not counted, and
    // the limit of 1 keeps one three-byte euro sign of the two after it.
    cutToLength(prefixed, 2, 1);
    EXPECT_EQ(prefixed, "xx\xE2\x82\xAC");
}

// A nullable field's share of nulls, and each format's null next to its empty text.
TEST(DeclaredValues, NullsAreWrittenAsEachFormatsNull) {
    Batch batch({declared("note", FieldValueKind::string,
                          [](auto& d) {
                              d.kind = DeclaredKind::text;
                              d.isNullable = true;
                          }),
                 declared("n", FieldValueKind::integer, [](auto& d) {
                     d.kind = DeclaredKind::integer;
                     d.isNullable = false;
                 })});
    // The rule's flag comes from the declaration. The test stops here if it is missing, as a share
    // of nulls would then mean nothing.
    ASSERT_TRUE(batch.contract.fieldRules[0].isNullable);
    // Set before the generator is made, which reads the rules at that point.
    batch.contract.fieldRules[0].nullPercent = 30;
    const auto generator = batch.generator(7);
    RecordValues values;
    int nulls = 0;
    for (std::int64_t r = 0; r < 10000; ++r) {
        generator.generate(r, values);
        nulls += values.isNull(0) ? 1 : 0;
        // The second column is not nullable, so the share of nulls given to its neighbour must not
        // reach it.
        ASSERT_FALSE(values.isNull(1));
    }
    // 30 per cent of 10,000 rows is 3,000. The standard deviation is about 46, so a margin of 200
    // leaves room for chance yet would catch a share of 27 per cent.
    EXPECT_NEAR(nulls, 3000, 200);

    const auto render = [&](OutputFormat format) {
        StringSink sink;
        writeOutput(sink, format, std::string("notes"), generator, 40);
        return sink.take();
    };
    const auto json = nlohmann::json::parse(render(OutputFormat::json));
    int jsonNulls = 0;
    for (const auto& record : json) {
        jsonNulls += record["note"].is_null() ? 1 : 0;
        EXPECT_TRUE(record["n"].is_number_integer()) << record.dump();
    }
    // About 12 of the 40 records should have a null, so finding none would mean that nulls were
    // lost on the way to JSON.
    EXPECT_GT(jsonNulls, 0);
    const std::string csv = render(OutputFormat::csv);
    // The pattern starts at the line feed because note is the first column: a null there makes the
    // line begin with the comma.
    EXPECT_NE(csv.find("\n,"), std::string::npos) << csv; // a null: nothing before the comma
    const std::string ts = render(OutputFormat::typescript);
    // The declared type must admit null as well, or the null entries looked for next would not
    // compile under strict checks.
    EXPECT_NE(ts.find("note: string | null;"), std::string::npos) << ts;
    EXPECT_NE(ts.find("note: null,"), std::string::npos);
}

// Nested records keep their shape and their members' JSON types, and members are mapped by
// name as fields are.
TEST(DeclaredValues, NestedObjectsAndArraysKeepTheirShape) {
    using K = FieldValueKind;
    using D = DeclaredKind;
    const Batch batch({declared("owner", K::unknown, [](auto& d) {
        d.kind = D::object;
        d.fields.push_back(declared("email", K::string, [](auto& e) { e.kind = D::text; }));
        d.fields.push_back(declared("id", K::integer, [](auto& e) { e.kind = D::integer; }));
        d.fields.push_back(declared("admin", K::boolean, [](auto& e) { e.kind = D::boolean; }));
        // An array inside an object: the shape has to hold at the second level as well.
        d.fields.push_back(declared("topics", K::unknown, [](auto& e) {
            e.kind = D::array;
            e.items.push_back(declared("topics", K::string, [](auto& i) { i.kind = D::text; }));
        }));
    })});
    StringSink sink;
    writeOutput(sink, OutputFormat::jsonLines, std::nullopt, batch.generator(), 20);
    std::istringstream lines(sink.take());
    std::set<std::string> emails;
    // JSON Lines puts one complete record on each line, so every line is parsed on its own.
    for (std::string line; std::getline(lines, line);) {
        const auto owner = nlohmann::json::parse(line).at("owner");
        ASSERT_TRUE(owner.is_object()) << line;
        // The member is declared as plain text, so an @ shows that its name led to a provider of
        // addresses.
        EXPECT_NE(owner.at("email").get<std::string>().find('@'), std::string::npos) << line;
        EXPECT_TRUE(owner.at("id").is_number_integer()) << line;
        EXPECT_TRUE(owner.at("admin").is_boolean()) << line;
        ASSERT_TRUE(owner.at("topics").is_array()) << line;
        for (const auto& topic : owner.at("topics")) {
            EXPECT_TRUE(topic.is_string()) << line;
        }
        emails.insert(owner.at("email").get<std::string>());
    }
    // A member drawn once and repeated would give a single address for all 20 records. The low
    // bound leaves room for chance repeats.
    EXPECT_GT(emails.size(), 3u) << "members differ from record to record";
}

// A limit shorter than some addresses keeps the provider: letters of the name go, the number
// and the domain stay, so every value is an address of its own record.
TEST(DeclaredValues, AddressesAndNamesAreShortenedToTheirLimit) {
    using K = FieldValueKind;
    const Batch batch({declared("email", K::string,
                                [](auto& d) {
                                    d.kind = DeclaredKind::text;
                                    d.maxLength = 34;
                                    d.isUnique = true;
                                }),
                       declared("last_name", K::string, [](auto& d) {
                           d.kind = DeclaredKind::text;
                           d.maxLength = 9;
                       })});
    // The limit must not push either field back to its declaration: the provider stays and its
    // values are shortened.
    EXPECT_EQ(batch.mapping("email").providerDisplayName, "Email");
    EXPECT_EQ(batch.mapping("last_name").providerDisplayName, "Last Name");
    const auto generator = batch.generator();
    std::set<std::string> emails;
    RecordValues values;
    for (std::int64_t r = 0; r < 5000; ++r) {
        generator.generate(r, values);
        const std::string email(values[0]);
        ASSERT_LE(characterCount(email), 34) << email;
        ASSERT_NE(email.find('@'), std::string::npos) << email;
        ASSERT_LE(characterCount(values[1]), 9) << values[1];
        emails.insert(email);
    }
    // As many addresses as rows: had shortening cut into the record's number, two long names could
    // have ended up equal.
    EXPECT_EQ(emails.size(), 5000u);
}

TEST(DeclaredValues, NotesSayByNameWhyUniqueRowsCannotBe) {
    Batch batch({declared("level", FieldValueKind::integer,
                          [](auto& d) {
                              d.kind = DeclaredKind::integer;
                              // One signed byte counts up to 127, so 127 distinct keys are
                              // available when counting starts at 1.
                              d.integerBytes = 1;
                              d.isPrimaryKey = true;
                          }),
                 declared("state", FieldValueKind::string, [](auto& d) {
                     d.kind = DeclaredKind::text;
                     // An enumeration has as many distinct values as entries, here two, however
                     // many rows are asked for.
                     d.enumValues = {"on", "off"};
                     d.isUnique = true;
                 })});
    const auto notes = contractNotes(batch.mappings, batch.contract.fieldRules, 1000);
    // Stops the test on a wrong count, because the next lines read both entries by index.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "level has 127 distinct values; 1000 unique rows were asked for.");
    EXPECT_EQ(notes[1], "state has 2 distinct values; 1000 unique rows were asked for.");
    // For 100 rows the 127 keys of level are enough, so only the note on state remains.
    EXPECT_TRUE(contractNotes(batch.mappings, batch.contract.fieldRules, 100).size() == 1);
}

} // namespace
} // namespace pelto
