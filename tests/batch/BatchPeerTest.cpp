/*
 * Feeds record generators to checkWithPeers, with awkward names and values in two tests and the
 * built-in source examples in the third. A check takes a label, a CREATE TABLE text, a table name,
 * a pointer to the generator and a row count. The generator has to stay alive while a check uses
 * it, and the table's columns have to match the mappings in name and order. The typeScript vector
 * is passed through the checks of a test and handed to expectTypeScriptCompiles once, after the
 * last of them.
 */
#include "BatchFixtures.h"
#include "PeerCheck.h"
#include "batch/RecordGenerator.h"
#include "batch/SourceExample.h"
#include "engine/RegistryLoader.h"
#include "intake/ClipboardParser.h"

#include <gtest/gtest.h>

#include <memory>

using namespace pelto;
using namespace pelto::testing;
using K = FieldValueKind;

TEST(BatchPeers, HostileSchemaReadsBackEverywhere) {
    // Names and values that break naive quoting: quotes and apostrophes, reserved
    // words, a dotted table name, non-ASCII, control characters, formula starters.
    const std::vector<std::string> hostileValues{
        "O'Brien \"the elder\"", "=HYPERLINK(\"x\")", "-12",
        "line\nbreak\r\n",       "tab\tand\\slash/",  "Çiğdem Öztürk 東京",
        "\x01\x1f control",      "bad \xC3\x28 byte", "",
        "'; DROP TABLE t; --"};
    // The mappings below refer to these providers by number: provider 2, the integers, is
    // uuidFrom(1002), provider 1 is uuidFrom(1001). Changing a number here without its mapping
    // breaks the pairing.
    std::vector<AnyMockProvider> providers{
        provider(1, "hostile",
                 [hostileValues](const GenerationContext& c) {
                     // Adding the field index shifts the list by one per column, so one record
                     // mixes different values. Record 3, field 1 gives index 4, the text with tab
                     // and slash. With ten values and 25 records, a text column meets the whole
                     // list at least twice.
                     return hostileValues[static_cast<std::size_t>(c.recordIndex + c.fieldIndex) %
                                          hostileValues.size()];
                 }),
        provider(2, "integer",
                 [](const GenerationContext& c) { return std::to_string(c.recordIndex * 7 - 3); }),
        provider(3, "decimal",
                 [](const GenerationContext& c) { return std::to_string(c.recordIndex) + ".25"; }),
        provider(4, "boolean",
                 [](const GenerationContext& c) {
                     return c.recordIndex % 2 == 0 ? std::string("true") : std::string("false");
                 }),
    };
    // The unknown and date fields also take provider 1, so the writers meet text that does not fit
    // the declared kind, such as a date column holding a line break.
    const std::vector<FieldMapping> mappings{
        mapping("id", K::integer, uuidFrom(1002)),
        mapping("select", K::string, uuidFrom(1001)),
        mapping("O'Brien \"quoted\" name", K::string, uuidFrom(1001)),
        mapping("naïve café", K::string, uuidFrom(1001)),
        mapping("order", K::unknown, uuidFrom(1001)),
        mapping("price", K::decimal, uuidFrom(1003)),
        mapping("active", K::boolean, uuidFrom(1004)),
        mapping("1st-choice", K::date, uuidFrom(1001)),
    };
    // Written by hand in the order of the mappings. A quotation mark inside an identifier is
    // doubled, and the dot in "app.users" belongs to one quoted name, not to a schema and a table.
    const std::string createTable =
        "CREATE TABLE \"app.users\" (\"id\" INTEGER, \"select\" TEXT, "
        "\"O'Brien \"\"quoted\"\" name\" TEXT, \"naïve café\" TEXT, \"order\" TEXT, "
        "\"price\" DECIMAL(10, 2), \"active\" BOOLEAN, \"1st-choice\" DATE);";
    const RecordGenerator generator(mappings, providers, SupportedLocale::turkish, 5);

    TempDir dir;
    std::vector<std::filesystem::path> typeScript;
    checkWithPeers({"hostile", createTable, std::string("app.users"), &generator, 25}, dir,
                   typeScript);
    expectTypeScriptCompiles(typeScript);
}

TEST(BatchPeers, WorkspaceExamplesReadBackEverywhere) {
    RegistryLoader loader;
    // Set before load() to a path that should not exist, so the providers do not depend on a
    // custom mocks file of whoever runs the test.
    loader.customMocksURLOverride = "/nonexistent/custom_mocks.json";
    const auto providers = loader.load().providers;
    TempDir dir;
    std::vector<std::filesystem::path> typeScript;
    // Owns the generators until the end of the test. The checks get raw pointers, and these stay
    // valid when the vector grows, because the generators themselves do not move.
    std::vector<std::unique_ptr<RecordGenerator>> generators;
    for (auto example : allSourceExamples) {
        const std::string source(sourceText(example));
        const auto schema = ClipboardParser().parse(source);
        const auto mappings = suggestMappings(schema.fields, {}, providers);
        // Without this stop, the loop below would build a CREATE TABLE with no columns.
        ASSERT_FALSE(mappings.empty());
        // The SQL example is its own table; the others get a table of text columns.
        std::string createTable = source;
        if (example != SourceExample::sql) {
            createTable = "CREATE TABLE \"mock_table\" (";
            for (std::size_t i = 0; i < mappings.size(); ++i) {
                createTable +=
                    (i == 0 ? "" : ", ") + quoteIdentifier(mappings[i].field.name) + " TEXT";
            }
            createTable += ");";
        }
        generators.push_back(std::make_unique<RecordGenerator>(mappings, providers,
                                                               SupportedLocale::german, 20261214));
        checkWithPeers({std::string(rawValue(example)), createTable, schema.tableName,
                        generators.back().get(), 50},
                       dir, typeScript);
    }
    expectTypeScriptCompiles(typeScript);
}

// Values from a user's own providers that break naive writers: quotation marks, reverse
// solidi, line breaks, NUL and every other control character, line and paragraph separators,
// formula starters; and ill-formed UTF-8 (which a custom file cannot hold, so it comes from
// a provider of its own).
TEST(BatchPeers, HostileProviderValuesStayWellFormed) {
    // A std::string with its own length, so the NUL that the loop adds first does not end it. It
    // ends up with 33 bytes: 0x00 to 0x1F and 0x7F.
    std::string controls;
    for (int c = 0; c < 0x20; ++c) {
        controls.push_back(static_cast<char>(c));
    }
    controls.push_back('\x7F');
    const std::vector<std::string> values{"\"quoted\" and 'quoted'",
                                          "back\\slash\\",
                                          "C:\\new\\table",
                                          "line\nfeed",
                                          "carriage\rreturn",
                                          "crlf\r\n",
                                          controls,
                                          std::string("nul\0byte", 8),
                                          "\xE2\x80\xA8 separators \xE2\x80\xA9",
                                          "=1+1",
                                          "+1",
                                          "-1",
                                          "@SUM(A1)",
                                          "=cmd|' /C calc'!A0",
                                          "a,b",
                                          "</script>",
                                          "${x}`y`"};
    // Going through a JSON array lets dump() do the escaping. By default dump() throws on
    // ill-formed UTF-8, so the values above must be valid UTF-8.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& value : values) {
        list.push_back(value);
    }
    const std::string file =
        R"({"version": 2, "mocks": [{"id": "AAAAAAAA-0000-4000-8000-000000000001", )"
        R"("displayName": "Hostile", "category": "custom", "generatorType": "staticList", )"
        R"("searchTokens": [], "values": )" +
        list.dump() + "}]}";
    auto decoded = decodeCustomProviders(file, {});
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->providers.size(), 1u);
    // A copy, so the ill-formed provider can be added beside the decoded one while decoded still
    // supplies the id used below.
    std::vector<AnyMockProvider> providers = decoded->providers;
    providers.push_back(provider(1, "ill-formed", [](const GenerationContext& c) {
        // Five ways to be ill-formed: a byte that cannot occur, a lead byte without its
        // continuation, an encoded surrogate, a code point above U+10FFFF and a sequence cut
        // short. Chosen by record alone, they come round 12 times in 60 records.
        static const std::string bad[] = {"\xFF", "a\xC3\x28z", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                          "cut \xE2\x82"};
        return bad[static_cast<std::size_t>(c.recordIndex) % std::size(bad)];
    }));
    const Uuid hostile = decoded->providers.front().id;
    const std::vector<FieldMapping> mappings{
        mapping("text", K::string, hostile),
        mapping("other", K::unknown, hostile),
        mapping("date", K::date, hostile),
        mapping("bytes", K::string, uuidFrom(1001)),
        mapping(std::string("name\0with nul", 13), K::string, uuidFrom(1001)),
    };
    // The NUL in the last field's name stands here as EF BF BD, the UTF-8 form of U+FFFD, which is
    // how the column is expected to be named in SQL. The explicit length 13 in the mapping keeps
    // the part after the NUL.
    const std::string createTable =
        "CREATE TABLE \"hostile\" (\"text\" TEXT, \"other\" TEXT, "
        "\"date\" TEXT, \"bytes\" TEXT, \"name\xEF\xBF\xBDwith nul\" TEXT);";
    const RecordGenerator generator(mappings, providers, SupportedLocale::englishUS, 3);

    TempDir dir;
    std::vector<std::filesystem::path> typeScript;
    checkWithPeers({"hostile-values", createTable, std::string("hostile"), &generator, 60}, dir,
                   typeScript);
    expectTypeScriptCompiles(typeScript);
}
