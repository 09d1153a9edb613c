#include "BatchFixtures.h"
#include "PeerCheck.h"
#include "batch/RecordGenerator.h"

#include <gtest/gtest.h>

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
    std::vector<AnyMockProvider> providers{
        provider(1, "hostile",
                 [hostileValues](const GenerationContext& c) {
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
