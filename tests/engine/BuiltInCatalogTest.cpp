/*
 * Checks how the built-in value providers are loaded from a JSON manifest and its dataset files,
 * and what values they then make. Two loaders are exercised: loadBuiltInProviders hands a failure
 * back as an error, while loadBuiltInCatalog logs it and answers with a fallback set of 22
 * providers. The shipped resources are checked for ids, names and value shapes; the other tests
 * write small manifests into their own ResourceFolder, so each states its whole input. Values are
 * drawn with fixed seeds, which makes exact comparisons repeatable. LogCapture must be in place
 * before the load whose log lines a test counts.
 */
#include "CatalogFixture.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/Log.h"
#include "engine/ValueShape.h"

#include <gtest/gtest.h>

#include <set>

using namespace pelto;

namespace {

// Sets only the locale and the seed; the other fields keep their defaults, so a test that walks
// through records sets recordIndex itself.
GenerationContext seeded(std::uint64_t seed, SupportedLocale locale = SupportedLocale::englishUS) {
    GenerationContext context;
    context.locale = locale;
    context.seed = seed;
    return context;
}

// Captures log lines for the life of the object.
class LogCapture {
public:
    // The sink holds a pointer to this object, so the object has to stay where it was built until
    // its destructor runs. The message arrives as a view and is copied into a string, because the
    // view need not outlive the call.
    LogCapture() {
        previous_ = setLogSink([this](LogLevel, std::string_view, std::string_view message) {
            lines.emplace_back(message);
        });
    }
    // Puts the earlier sink back while the lines member still exists, since members are destroyed
    // after the destructor body. Captures therefore have to end in the reverse order of their
    // creation, which scoped locals do.
    ~LogCapture() { setLogSink(std::move(previous_)); }
    std::vector<std::string> lines;

private:
    LogSink previous_;
};

// The id doubles as the display name. The extra text is pasted in raw before the closing brace, so
// it must start with a comma, as in ,"strategy":"template"; nothing is escaped.
std::string entry(const std::string& id, const std::string& extra = {}) {
    return R"({"id":")" + id + R"(","displayName":")" + id +
           R"(","category":"text","kind":"k","searchTokens":["t"])" + extra + "}";
}

// Takes entries already joined by commas. An empty string gives "providers":[], which is a valid
// manifest.
std::string manifest(const std::string& entries) {
    return R"({"schemaVersion":1,"bundle":"test","providers":[)" + entries + "]}";
}

const std::string namesFiles = R"({"values":["Müller"]})";

} // namespace

TEST(BuiltInCatalog, ShippedManifestLoadsAllStableIDs) {
    const auto loaded = loadBuiltInProviders(PELTO_SOURCE_RESOURCE_DIR);
    // The error is read only when the assertion fails, as the streamed message is not evaluated on
    // success.
    ASSERT_TRUE(loaded) << loaded.error().description();
    ASSERT_EQ(loaded->size(), stableProviderIDs().size());
    std::set<Uuid> ids;
    for (const auto& provider : *loaded) {
        ids.insert(provider.id);
        EXPECT_TRUE(provider.isLocked);
        EXPECT_FALSE(provider.generate(seeded(3)).empty()) << provider.displayName;
        EXPECT_FALSE(provider.generate(GenerationContext{}).empty()) << provider.displayName;
    }
    // A set drops duplicates, so equal sizes mean that no two providers share an id.
    EXPECT_EQ(ids.size(), loaded->size());
    // Other parts find built-ins by these display names.
    std::set<std::string> names;
    for (const auto& provider : *loaded) {
        names.insert(provider.displayName);
    }
    // Compares in one direction only: each fallback name must exist among the shipped providers,
    // while shipped names beyond those are accepted.
    for (const auto& fallback : fallbackProviders()) {
        EXPECT_TRUE(names.count(fallback.displayName)) << fallback.displayName;
    }
}

// What each built-in states about its values holds for the values it makes, in every locale.
TEST(BuiltInCatalog, ValuesFitTheirStatedShapes) {
    const auto loaded = loadBuiltInProviders(PELTO_SOURCE_RESOURCE_DIR);
    ASSERT_TRUE(loaded);
    // Lengths are compared in code points, not bytes: UTF-8 continuation bytes have the form
    // 10xxxxxx and are not counted. "é" is the two bytes C3 A9, of which only C3 counts, giving 1.
    const auto characters = [](const std::string& text) {
        std::int64_t count = 0;
        for (unsigned char c : text) {
            count += (c & 0xC0) != 0x80;
        }
        return count;
    };
    for (const auto& provider : *loaded) {
        const auto shape = builtInValueShape(provider.id);
        ASSERT_TRUE(shape) << provider.displayName;
        // Distinct counts are those of the locale with the fewest values.
        std::size_t fewest = SIZE_MAX;
        for (const auto locale : allSupportedLocales) {
            std::set<std::string> distinct;
            // The seed stays at 11 and only the record index moves, so the variety measured here
            // comes from the record index.
            for (std::int64_t record = 0; record < 3000; ++record) {
                GenerationContext context = seeded(11, locale);
                context.recordIndex = record;
                const auto text = provider.generate(context);
                const auto length = characters(text);
                ASSERT_GE(length, shape->minLength) << provider.displayName << ": " << text;
                ASSERT_LE(length, shape->maxLength) << provider.displayName << ": " << text;
                // A shape that states a minimum must state a maximum too, since both are
                // dereferenced here. Its texts must also begin with a number, or std::stod throws.
                if (shape->minimum) {
                    const double number = std::stod(text);
                    ASSERT_GE(number, *shape->minimum) << provider.displayName << ": " << text;
                    ASSERT_LE(number, *shape->maximum) << provider.displayName << ": " << text;
                }
                distinct.insert(text);
            }
            fewest = std::min(fewest, distinct.size());
        }
        // The stated count is tested as an upper bound for the poorest locale: if the locales gave
        // 40 and 55 distinct texts, a stated 40 or more passes and 39 fails. Equality is not asked
        // for, because 3000 draws need not reach every possible value.
        if (shape->distinctValues) {
            EXPECT_LE(static_cast<std::int64_t>(fewest), *shape->distinctValues)
                << provider.displayName;
        }
    }
}

TEST(BuiltInCatalog, FaultsFallBackWithOneLogLine) {
    const std::string valid = entry("role", R"(,"datasetFiles":["companies.json"])");
    // C3 opens a two-byte sequence, but 28 is no continuation byte. Counted from 1, the opening
    // {"values":["ab takes bytes 1 to 14, C3 is byte 15 and the offending 28 is byte 16, the
    // position the message must name.
    const std::string invalidUtf8 = "{\"values\":[\"ab\xC3\x28\"]}";
    // All 200000 elements have the wrong type, yet the expected message names values[0] alone:
    // reading reports the first fault, not one per element.
    std::string hugeWrongTypes = R"({"values":[)";
    for (int i = 0; i < 200000; ++i) {
        hugeWrongTypes += i == 0 ? "1" : ",1";
    }
    hugeWrongTypes += "]}";
    // Byte positions count from 1. The text {"schemaVersion":1, is 19 bytes long, so running out
    // of input is reported at byte 20. The NUL row has its NUL at that same position and passes
    // the length 21 explicitly; without it the string would end before the NUL and repeat the bad
    // JSON row.
    const struct {
        const char* name;
        std::string manifest;
        // Empty means that companies.json is not written at all, rather than written with no
        // content.
        std::string companies;
        // Holds only the part after the prefix that loadBuiltInCatalog puts before each of these
        // errors.
        std::string message;
    } table[] = {
        {"unknown id", manifest(valid + "," + entry("avatar")), R"({"values":["A"]})",
         "Built-in provider has no stable UUID mapping: avatar."},
        {"dataset of empty texts", manifest(valid), R"({"values":["",""]})",
         "Built-in mock data dataset is empty: companies.json."},
        {"no dataset files", manifest(entry("role")), "",
         "Built-in provider has no dataset file: role."},
        {"missing template", manifest(entry("url", R"(,"strategy":"template")")), "",
         "Built-in template provider has no template: url."},
        {"empty template", manifest(entry("url", R"(,"strategy":"template","template":"")")), "",
         "Built-in template provider has no template: url."},
        {"unsupported generated", manifest(entry("status", R"(,"strategy":"generated")")), "",
         "Built-in generated provider is unsupported: status."},
        {"missing dataset file", manifest(entry("role", R"(,"datasetFiles":["nope.json"])")), "",
         "Built-in mock data resource was not found: nope.json."},
        {"repeated id", manifest(valid + "," + valid), R"({"values":["A"]})",
         "Built-in provider id is repeated: role."},
        {"bad JSON manifest", "{\"schemaVersion\":1,", "",
         "Built-in mock data resource is not valid JSON: providers.manifest.json (at byte 20)."},
        {"invalid UTF-8 in dataset", manifest(valid), invalidUtf8,
         "Built-in mock data resource is not valid JSON: companies.json (at byte 16)."},
        {"NUL byte in manifest", std::string("{\"schemaVersion\":1,\0}", 21), "",
         "Built-in mock data resource is not valid JSON: providers.manifest.json (at byte 20)."},
        {"wrong type of category",
         manifest(R"({"id":"uuid","displayName":"U","category":3,"kind":"k","searchTokens":[]})"),
         "",
         "Built-in mock data resource has an unexpected shape: providers.manifest.json "
         "(providers[0]: \"category\" must be text)."},
        {"unknown category",
         manifest(
             R"({"id":"uuid","displayName":"U","category":"misc","kind":"k","searchTokens":[]})"),
         "",
         "Built-in mock data resource has an unexpected shape: providers.manifest.json "
         "(providers[0]: unknown category \"misc\")."},
        {"unknown strategy", manifest(entry("uuid", R"(,"strategy":"magic")")), "",
         "Built-in mock data resource has an unexpected shape: providers.manifest.json "
         "(providers[0]: unknown strategy \"magic\")."},
        {"huge array of wrong types", manifest(valid), hugeWrongTypes,
         "Built-in mock data resource has an unexpected shape: companies.json "
         "(\"values[0]\" must be text)."},
        {"manifest is an array", "[]", "",
         "Built-in mock data resource has an unexpected shape: providers.manifest.json (the "
         "manifest must be an object)."},
        {"schemaVersion not an integer", R"({"schemaVersion":"1","bundle":"b","providers":[]})", "",
         "Built-in mock data resource has an unexpected shape: providers.manifest.json "
         "(\"schemaVersion\" must be an integer)."},
    };
    for (const auto& row : table) {
        ResourceFolder folder;
        folder.write("providers.manifest.json", row.manifest);
        // Both name lists exist in each row, so their absence can never be the fault that gets
        // logged.
        folder.write("first_names.json", namesFiles);
        folder.write("last_names.json", namesFiles);
        if (!row.companies.empty()) {
            folder.write("companies.json", row.companies);
        }
        LogCapture log;
        const auto providers = loadBuiltInCatalog(folder.path());
        // One fault discards the whole manifest. The unknown id row also holds a sound "role"
        // entry, yet the result is the 22 fallbacks and not that single provider.
        EXPECT_EQ(providers.size(), 22u) << row.name;
        // Has to stop the test on a mismatch, because the next check reads lines[0].
        ASSERT_EQ(log.lines.size(), 1u) << row.name;
        EXPECT_EQ(log.lines[0], "Pelto built-in provider JSON load failed: " + row.message)
            << row.name;
    }
}

TEST(BuiltInCatalog, MissingManifestFallsBack) {
    ResourceFolder folder;
    LogCapture log;
    EXPECT_EQ(loadBuiltInCatalog(folder.path()).size(), 22u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Pelto built-in provider JSON load failed: Built-in mock data "
                            "resource was not found: providers.manifest.json.");
}

// A readable manifest without providers is no failure: the result stays empty, with neither
// fallbacks nor a log line. Only an error brings in the fallbacks.
TEST(BuiltInCatalog, EmptyProvidersArrayIsAnEmptyCatalogue) {
    ResourceFolder folder;
    folder.write("providers.manifest.json", manifest(""));
    LogCapture log;
    EXPECT_TRUE(loadBuiltInCatalog(folder.path()).empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST(BuiltInCatalog, StrategiesBehaveAsDescribed) {
    ResourceFolder folder;
    folder.write(
        "providers.manifest.json",
        manifest(
            entry("role", R"(,"datasetFiles":["roles.json"])") + "," +
            entry("email", R"(,"strategy":"template","template":"{firstName}@x")") + "," +
            entry("url", R"(,"strategy":"template","template":"{firstName}.{lastName}-{Team}")") +
            "," + entry("paragraph", R"(,"strategy":"fullName","datasetFiles":["people.json"])")));
    folder.write("roles.json", R"({"values":["", " ", "admin"]})");
    folder.write("first_names.json", R"({"values":["Müller"]})");
    folder.write("last_names.json", R"({"values":["Çetin"]})");
    folder.write("people.json", R"({"firstNames":["Ada"],"lastNames":["Byron"]})");
    folder.copyLocaleData();
    const auto loaded = loadBuiltInProviders(folder.path());
    ASSERT_TRUE(loaded) << loaded.error().description();
    // The indexes below rely on providers coming back in manifest order: role, email, url,
    // paragraph.
    ASSERT_EQ(loaded->size(), 4u);

    // No strategy means "dataset"; empty texts are dropped, a lone space stays.
    std::set<std::string> roles;
    // With set equality, both remaining texts must turn up within these 100 fixed seeds, and the
    // dropped empty one must not.
    for (std::uint64_t seed = 0; seed < 100; ++seed) {
        roles.insert((*loaded)[0].generate(seeded(seed)));
    }
    EXPECT_EQ(roles, (std::set<std::string>{" ", "admin"}));
    // A locale-driven id ignores its strategy and template.
    EXPECT_EQ((*loaded)[1].generate(seeded(42)), "lori.hutchinson1687@inbox.example");
    // Unknown placeholders stay, lower-cased with the rest.
    EXPECT_EQ((*loaded)[2].generate(seeded(1)), "muller.cetin-{team}");
    // The fullName strategy takes both lists from one dataset file and joins the picks with a
    // space, keeping their capitals, unlike the template result above.
    EXPECT_EQ((*loaded)[3].generate(seeded(1)), "Ada Byron");
    EXPECT_EQ((*loaded)[0].id, *stableProviderID("role"));
}

TEST(BuiltInCatalog, EveryWayOfWritingADatasetReadsTheSame) {
    // Plain lists take a quick path; escapes, other members, a byte-order mark and other spacing
    // take the full JSON reader. Both give the same texts.
    const std::vector<std::string> forms{
        R"({"values":["a b","é"]})",
        "\n\t{ \"values\" :\r\n[ \"a b\" ,\"é\" ] }\n",
        R"({"values":["a\u0020b","\u00e9"]})",
        R"({"note":"x","values":["a b","é"]})",
        R"({"values":["a b","é"],"values":["a b","é"]})",
        "\xEF\xBB\xBF{\"values\":[\"a b\",\"é\"]}",
    };
    for (const std::string& form : forms) {
        ResourceFolder folder;
        folder.write("providers.manifest.json",
                     manifest(entry("role", R"(,"datasetFiles":["roles.json"])")));
        folder.write("roles.json", form);
        const auto loaded = loadBuiltInProviders(folder.path());
        ASSERT_TRUE(loaded) << form << ": " << loaded.error().description();
        // Compares which texts turn up, regardless of order or frequency.
        std::set<std::string> values;
        for (std::uint64_t seed = 0; seed < 100; ++seed) {
            values.insert((*loaded)[0].generate(seeded(seed)));
        }
        EXPECT_EQ(values, (std::set<std::string>{"a b", "é"})) << form;
    }
}

TEST(BuiltInCatalog, NonAsciiTemplateIsLowerCasedAsAWhole) {
    ResourceFolder folder;
    folder.write("providers.manifest.json",
                 manifest(entry("url", R"(,"strategy":"template","template":"ÄRGER/{lastName}")")));
    folder.write("first_names.json", R"({"values":["A"]})");
    folder.write("last_names.json", R"({"values":["Ölz"]})");
    const auto loaded = loadBuiltInProviders(folder.path());
    ASSERT_TRUE(loaded);
    // Names lose their accents before they are filled in, but the template's own text does not:
    // Ölz becomes olz, while ÄRGER is only lower-cased to ärger. Lower-casing must therefore
    // handle more than ASCII.
    EXPECT_EQ((*loaded)[0].generate(seeded(1)), "ärger/olz");
}

TEST(ResolveResource, SearchesMockDataThenResourcesThenTopLevel) {
    ResourceFolder folder;
    // An output stream creates no directories, so the nested folder has to exist before
    // nested.json is written into it.
    std::filesystem::create_directories(folder.path() / "Resources" / "MockData");
    std::ofstream(folder.path() / "top.json") << "{}";
    std::ofstream(folder.path() / "Resources" / "MockData" / "nested.json") << "{}";
    folder.write("nested.json", "{}");
    // The name exists in two places, and the copy under MockData must win over the one under
    // Resources/MockData. The next check uses a name found only at the top level, so the search
    // has to go on to the last place.
    EXPECT_EQ(*resolveResource(folder.path(), "nested.json"),
              folder.path() / "MockData" / "nested.json");
    EXPECT_EQ(*resolveResource(folder.path(), "top.json"), folder.path() / "top.json");
    const auto missing = resolveResource(folder.path(), "none.json");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description(),
              "Built-in mock data resource was not found: none.json.");
}
