// Runs the built `pelto` binary the way scripts use it.
#include "PeltoProcess.h"
#include "batch/BatchOutput.h"
#include "batch/SourceExample.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/RegistryLoader.h"
#include "intake/ClipboardParser.h"
#include "intake/FieldMapping.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace pelto;
using namespace pelto::testing;

namespace {

// Each test writes its inputs under a Home, starts the binary through run, and checks the exit
// status, standard output and standard error it returns. Expected results come from fixed strings
// or, for batch, from the library's own parser, mapper and renderers run in the test process on
// the same text. Case rows drive the gen table and the batch failure table, but the two loops
// treat an empty member differently. Runs in one test share a Home, so a file written there also
// affects the later runs of that test.
struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;     // expected standard output (exact), unless empty
    std::string errPart; // a part of standard error, unless empty
};

} // namespace

// The expected strings are literal results for fixed seeds, so a change to the random sequence,
// the locale data or the formatting shows up here. Such a change also alters what a given seed
// produces for scripts.
TEST(CommandLine, GenPrintsWorkedValues) {
    const Home home;
    // Two limits are tested just past their edge. 18446744073709551616 is 2^64, one more than an
    // unsigned 64-bit seed can hold. 9223372036854775807 is the largest signed 64-bit value, so
    // with -n 2 the first value still has an index, but the second would need 2^63.
    const Case table[] = {
        {"integer", {"gen", "integer", "--seed", "42"}, 0, "759\n", ""},
        {"integer at row 3 field 1",
         {"gen", "integer", "--seed", "42", "--row", "3", "--field", "1"},
         0,
         "749\n",
         ""},
        {"attached values",
         {"gen", "integer", "--seed=42", "--row=3", "--field=1"},
         0,
         "749\n",
         ""},
        {"uuid", {"gen", "uuid", "--seed", "42"}, 0, "106F57AD-2BBF-4811-9308-3CDF632A40BC\n", ""},
        {"display name, any case",
         {"gen", "FULL NAME", "--seed", "42"},
         0,
         "Lori Hutchinson\n",
         ""},
        {"Turkish name",
         {"gen", "fullName", "--seed", "42", "--locale", "tr-TR"},
         0,
         "Özlem Gündüz\n",
         ""},
        {"phone en-US", {"gen", "phoneNumber", "--seed", "42"}, 0, "+1 (828) 397-8410\n", ""},
        {"phone tr-TR",
         {"gen", "Phone Number", "--seed", "42", "--locale", "tr-TR"},
         0,
         "+90 541 238 66 87\n",
         ""},
        {"phone de-DE",
         {"gen", "phoneNumber", "--seed", "42", "--locale", "de-DE"},
         0,
         "+49 178 2386687\n",
         ""},
        {"postal", {"gen", "postalCode", "--seed", "42", "--locale", "tr-TR"}, 0, "09800\n", ""},
        {"iban",
         {"gen", "iban", "--seed", "42", "--locale", "tr-TR"},
         0,
         "TR114143107214670852339638\n",
         ""},
        {"built-in UUID",
         {"gen", "10000000-0000-4000-8000-00000000000c", "--seed", "42"},
         0,
         "759\n",
         ""},
        {"dateISO", {"gen", "dateISO", "--seed", "42"}, 0, "2021-05-02\n", ""},
        {"price and boolean", {"gen", "price", "--seed", "42"}, 0, "144.66\n", ""},
        {"several values",
         {"gen", "integer", "--seed", "42", "-n", "2", "--row", "2", "--field", "1"},
         0,
         "",
         ""},
        {"no values", {"gen", "email", "-n", "0"}, 0, "", ""},
        {"unknown provider",
         {"gen", "emial"},
         2,
         "",
         "pelto: unknown provider \"emial\" (did you mean \"Email\"?)"},
        {"unknown provider with matches",
         {"gen", "name"},
         2,
         "",
         "did you mean \"Currency Name\", \"First Name\" or \"Full Name\"?"},
        {"unknown locale",
         {"gen", "email", "--locale", "fr-FR"},
         2,
         "",
         "unknown locale \"fr-FR\""},
        {"bad count",
         {"gen", "email", "-n", "-1"},
         2,
         "",
         "-n expects a whole number of 0 or more"},
        {"seed beyond 64 bits",
         {"gen", "email", "--seed", "18446744073709551616"},
         2,
         "",
         "--seed expects"},
        {"missing provider", {"gen"}, 2, "", "gen needs a provider"},
        {"index overflow",
         {"gen", "integer", "-n", "2", "--row", "9223372036854775807"},
         2,
         "",
         "largest record index"},
        {"unknown command", {"generate"}, 2, "", "unknown command \"generate\""},
        {"unknown option", {"gen", "email", "--colour"}, 2, "", "unknown option --colour for gen"},
    };
    // An empty out or errPart means that the stream is not compared, not that it must be empty.
    // The "several values" row therefore checks only the status here, and its output is examined
    // after the loop.
    for (const auto& row : table) {
        const auto result = run(home, row.arguments);
        EXPECT_EQ(result.status, row.status) << row.name << "\n" << result.err;
        if (!row.out.empty()) {
            EXPECT_EQ(result.out, row.out) << row.name;
        }
        if (!row.errPart.empty()) {
            EXPECT_NE(result.err.find(row.errPart), std::string::npos) << row.name << "\n"
                                                                       << result.err;
        }
    }
    // Value i uses record R+i: the second value of rows 2.. is the value of row 3.
    EXPECT_EQ(
        run(home, {"gen", "integer", "--seed", "42", "-n", "2", "--row", "2", "--field", "1"})
            .out.substr(run(home, {"gen", "integer", "--seed", "42", "--row", "2", "--field", "1"})
                            .out.size()),
        "749\n");
    // Without --seed there is no fixed text to compare with, so only the presence of output is
    // checked.
    EXPECT_EQ(run(home, {"gen", "email", "-n", "5"}).out.size() > 0, true);
}

// The expected bytes are built in this process by the same steps the command has to take: parse,
// suggest mappings, generate, write. Seed, locale, row count and format must agree on both sides,
// or the comparison means nothing.
TEST(CommandLine, BatchMatchesTheWindowRenderersByteForByte) {
    const Home home;
    RegistryLoader loader;
    // Nothing in this test creates none.json, so the loader finds no custom mocks there and the
    // registry does not depend on the files of whoever runs the test.
    loader.customMocksURLOverride = home.path("none.json");
    const auto providers = loader.load().providers;
    for (auto example : allSourceExamples) {
        const std::string source(sourceText(example));
        home.write("source.txt", source);
        const auto schema = ClipboardParser().parse(source);
        const auto mappings = suggestMappings(schema.fields, {}, providers);
        // The German locale and seed 99 are the counterparts of --locale de-DE and --seed 99 in
        // the run below; change them together.
        const RecordGenerator generator(mappings, providers, SupportedLocale::german, 99);
        for (auto format : allOutputFormats) {
            std::string name(rawValue(format));
            for (auto& c : name) {
                // The cast to unsigned char is needed because std::tolower is undefined for
                // negative values other than EOF, which a plain char can hold.
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            // Zero rows leaves only what a format writes around its records, one row needs no
            // separator between records, and 1000 rows repeats the separators many times.
            for (std::int64_t rows : {0, 1, 1000}) {
                StringSink expected;
                WriteOptions options;
                // The SQL options come from the parsed schema, so they have to be rebuilt for each
                // example.
                options.sql = sqlWriteOptions(schema);
                writeOutput(expected, format, schema.tableName, generator, rows, options);
                const auto result = run(home, {"batch", home.path("source.txt").string(), "--rows",
                                               std::to_string(rows), "--format", name, "--seed",
                                               "99", "--locale", "de-DE"});
                // A failed run ends the whole test at once, while a difference in bytes is
                // recorded and the remaining combinations still run.
                ASSERT_EQ(result.status, 0) << result.err;
                EXPECT_EQ(result.out, expected.text())
                    << rawValue(example) << " " << name << " " << rows;
            }
        }
    }
}

TEST(CommandLine, BatchOptionsAndFailures) {
    const Home home;
    home.write("users.sql", std::string(sourceText(SourceExample::sql)));
    const std::string users = home.path("users.sql").string();
    // --set: the email column takes UUIDs; the summary goes to standard error.
    auto result = run(home, {"batch", users, "--rows", "3", "--format", "csv", "--set",
                             "email=uuid", "--seed", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto firstLineEnd = result.out.find('\n');
    // Takes the text between the first two line breaks, which is the first record after the
    // header. For "h\nrow1\nrow2" the breaks are at 1 and 6, so the substring starts at 2 and is 6
    // - 1 - 1 = 4 long: "row1".
    const auto firstRow = result.out.substr(
        firstLineEnd + 1, result.out.find('\n', firstLineEnd + 1) - firstLineEnd - 1);
    // The email is the third column, so it starts after the second comma: in "a,b,c" the commas
    // are at 1 and 3 and the field starts at 4. A hyphenated UUID has 36 characters. This counts
    // commas without regard to quoting, so the id and full name in this row must not contain one.
    const auto email = firstRow.substr(firstRow.find(',', firstRow.find(',') + 1) + 1, 36);
    EXPECT_TRUE(Uuid::parse(email).has_value()) << firstRow;
    EXPECT_EQ(result.err, "Validation passed\nRequired 5/5\nUnique 1/1\nTypes 6/6\n");
    // Clearing a provider fails Required and Types; --strict makes that status 3.
    result = run(home, {"batch", users, "--set", "email=", "--strict"});
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("Review contract failures\nRequired 4/5"), std::string::npos)
        << result.err;
    result = run(home, {"batch", users, "--set", "email=", "--nullable", "email"});
    EXPECT_EQ(result.status, 0);
    // A nullable email leaves the required set instead of failing in it, so the total itself drops
    // from 5 to 4, where the run above reported 4/5.
    EXPECT_NE(result.err.find("Required 4/4"), std::string::npos) << result.err;
    // Standard input, and --output written only when complete.
    result = run(
        home,
        {"batch", "-", "--rows", "2", "--output", home.path("out.json").string(), "--seed", "5"},
        std::string(sourceText(SourceExample::typescript)));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.empty());
    std::ifstream written(home.path("out.json"));
    // No --format was given, so this also fixes JSON as the default: the whole file must parse as
    // one value with two elements, which two separate JSON lines would not.
    EXPECT_EQ(nlohmann::json::parse(written).size(), 2u);

    // The "ID" row shows that field names are matched by case, unlike provider names, where gen
    // accepts "FULL NAME".
    const Case failures[] = {
        {"no fields",
         {"batch", "-"},
         2,
         "",
         "pelto: Paste JSON or CREATE TABLE text to build a batch schema."},
        {"missing file", {"batch", home.path("nope.sql").string()}, 2, "", "cannot read"},
        {"a folder", {"batch", home.path("").string()}, 2, "", "it is a folder"},
        {"unknown field",
         {"batch", users, "--set", "mail=email"},
         2,
         "",
         "no field named \"mail\" (fields: id, full_name, email, company, active, created_at)"},
        {"unknown unique field",
         {"batch", users, "--unique", "ID"},
         2,
         "",
         "no field named \"ID\""},
        {"bad set", {"batch", users, "--set", "email"}, 2, "", "--set expects FIELD=PROVIDER"},
        {"bad format",
         {"batch", users, "--format", "xml"},
         2,
         "",
         "--format expects json, jsonl, csv, sql or typescript"},
        {"output folder missing",
         {"batch", users, "-o", home.path("no/such/file.json").string()},
         2,
         "",
         "Unable to write " + home.path("no/such/file.json").string() + ": the folder " +
             home.path("no/such").string() + " does not exist."},
    };
    for (const auto& row : failures) {
        // Every row gets this input, but only the row with "-" names standard input as its source.
        // The space after \x02 ends the escape; without it the b of "binary" would be read as
        // another hex digit.
        const auto failed = run(home, row.arguments, "\x01\x02 binary \xFF\xFE garbage");
        EXPECT_EQ(failed.status, row.status) << row.name << "\n" << failed.err;
        EXPECT_NE(failed.err.find(row.errPart), std::string::npos) << row.name << "\n"
                                                                   << failed.err;
        // Unlike in the gen table, standard output must be empty for each row, so a script that
        // pipes the result receives no partial data after a failure.
        EXPECT_TRUE(failed.out.empty()) << row.name;
    }
}

TEST(CommandLine, BrokenPipeEndsCleanly) {
    const Home home;
    home.write("users.sql", std::string(sourceText(SourceExample::sql)));
    // head exits after 100 bytes, long before 100000000 rows are written. With pipefail the
    // pipeline reports a failure of the binary too: death by SIGPIPE would give 128 + 13 = 141,
    // whereas without the option only the status of head would count.
    const std::string command = "set -o pipefail; " + std::string(PELTO_BINARY) + " batch " +
                                home.path("users.sql").string() +
                                " --rows 100000000 --format csv | head -c 100 > /dev/null";
    // This bypasses run, so the data folder is set by hand. bash is named because the shell used
    // by std::system may not know pipefail. The command sits inside single quotes with unquoted
    // paths, so the paths must contain neither quotes nor spaces.
    const auto status = std::system(
        ("XDG_DATA_HOME=" + home.path("data").string() + " bash -c '" + command + "'").c_str());
    // std::system returns a wait status, not an exit code, so the code has to be extracted first.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Each field's declaration, nested fields and items included; a type cut from a file
// resolves the types of that file it names.
TEST(CommandLine, InspectShowsDeclarations) {
    const Home home;
    home.write("types.ts", "type Currency = 'EUR' | 'USD';\n"
                           "interface Money {\n  amount: number;\n  currency: Currency;\n}\n"
                           "interface Order {\n  lines?: Money[];\n}\n");
    // Only Order is selected, yet its declaration must still reach Money and, through it,
    // Currency, which lie outside the selected text.
    auto result =
        run(home, {"inspect", home.path("types.ts").string(), "--table", "Order", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    auto inspected = nlohmann::json::parse(result.out);
    // Stops the test before the indexing below could reach into an empty array.
    ASSERT_EQ(inspected["fields"].size(), 1u);
    const auto& lines = inspected["fields"][0]["declaration"];
    EXPECT_EQ(lines["kind"], "array");
    EXPECT_EQ(lines["isOptional"], true);
    const auto& money = lines["items"][0]["declaration"];
    EXPECT_EQ(money["typeReference"], "Money");
    EXPECT_EQ(money["fields"][1]["name"], "currency");
    // The currency field names only an alias, so these values appear only if the alias was
    // followed to its union.
    EXPECT_EQ(money["fields"][1]["declaration"]["enumValues"],
              nlohmann::json::array({"EUR", "USD"}));

    result = run(home, {"inspect", "-", "--json"},
                 R"({"type": "object", "required": ["n"], "properties": {"n": {"type":
                     "integer", "minimum": 1, "maximum": 50}}})");
    ASSERT_EQ(result.status, 0) << result.err;
    // This replaces the tree that lines and money refer to, so neither may be used from here on.
    inspected = nlohmann::json::parse(result.out);
    const auto& n = inspected["fields"][0]["declaration"];
    EXPECT_EQ(n["kind"], "integer");
    EXPECT_EQ(n["minimum"], 1);
    EXPECT_EQ(n["maximum"], 50);
    EXPECT_EQ(n["isNullable"], false);
    // The key must be present with a null value, not left out: n is const, and nlohmann::json does
    // not define reading a missing key through a const object.
    EXPECT_EQ(n["format"], nullptr);
}

TEST(CommandLine, InspectProvidersHelpAndVersion) {
    const Home home;
    home.write("users.sql", std::string(sourceText(SourceExample::sql)));
    auto result = run(home, {"inspect", home.path("users.sql").string(), "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto inspected = nlohmann::json::parse(result.out);
    EXPECT_EQ(inspected["inputKind"], "sqlCreateTable");
    EXPECT_EQ(inspected["tableName"], "users");
    ASSERT_EQ(inspected["fields"].size(), 6u);
    EXPECT_EQ(inspected["fields"][0]["name"], "id");
    EXPECT_EQ(inspected["fields"][0]["sourceType"], "UUID");
    EXPECT_EQ(inspected["fields"][0]["provider"], "UUID");
    // Exact comparison works because the printed decimal and the literal both convert to the same
    // nearest double.
    EXPECT_EQ(inspected["fields"][0]["mappingConfidence"], 0.95);
    EXPECT_EQ(inspected["fields"][4]["valueKind"], "boolean");
    // Text without a schema is a valid answer for inspect, with status 0, while batch ends with
    // status 2 when it finds no fields.
    result = run(home, {"inspect", "-"}, "hello");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Input: plain text"), std::string::npos);
    result = run(home, {"inspect", home.path("users.sql").string()});
    EXPECT_NE(result.out.find("Table: users"), std::string::npos);

    // A custom file with a broken entry: its message goes to standard error on every command.
    home.write(
        "data/Pelto/custom_mocks.json",
        R"({"version":2,"mocks":[7,{"id":"AAAAAAAA-0000-4000-8000-000000000001","displayName":"Ticket","category":"custom","generatorType":"template","template":"T-{{uuid}}","searchTokens":[]}]})");
    result = run(home, {"providers", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto providers = nlohmann::json::parse(result.out);
    // The entry 7 is skipped and the valid one after it is kept, hence one more than the built-in
    // count. The output parses as JSON because the message about the skipped entry stays out of
    // standard output.
    EXPECT_EQ(providers.size(), builtInProviders().size() + 1);
    EXPECT_NE(result.err.find("Custom mock at index 0 could not be decoded"), std::string::npos)
        << result.err;
    // The custom mock is found by its display name "Ticket" in another case. Its template starts
    // with the literal "T-", so the prefix can be checked without knowing the UUID that follows.
    result = run(home, {"gen", "ticket", "--seed", "1"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("T-")) << result.out;
    result = run(home, {"providers", "--samples"});
    EXPECT_NE(result.out.find("custom"), std::string::npos);
    EXPECT_NE(result.out.find("phoneNumber"), std::string::npos);

    // The custom file with the broken entry is still in place, so these runs also show that it
    // does not make help or version fail.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"--help"},
                                                                       {"gen", "--help"},
                                                                       {"batch", "--help"},
                                                                       {"help", "inspect"},
                                                                       {"recipes", "--help"},
                                                                       {"--version"}}) {
        result = run(home, arguments);
        EXPECT_EQ(result.status, 0) << arguments[0];
        EXPECT_FALSE(result.out.empty()) << arguments[0];
        // Examples use the Linux clipboard tools.
        EXPECT_EQ(result.out.find("pbpaste"), std::string::npos) << arguments[0];
    }
    result = run(home, {"batch", "--help"});
    for (const char* part : {"xclip -o -selection clipboard | pelto batch -", "wl-paste |",
                             "--table NAME", "--recipe NAME", "FIFO", "not text"}) {
        EXPECT_NE(result.out.find(part), std::string::npos) << part;
    }
}
