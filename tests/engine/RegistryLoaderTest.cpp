/*
 * Loads custom provider files from a temporary data home and checks the exact messages, the custom
 * providers that survive and the presence of the built-ins. A load result carries providers and
 * messages together, so a problem is asserted as text beside a list that can still be used. The
 * tables send each row through loadFile, which writes one file and loads it; tests about folders,
 * links, overrides or migration keep their own home and must arrange it before load, since a plain
 * load prepares the data folder itself.
 */
#include "engine/RegistryLoader.h"

#include "CustomMockFixture.h"
#include "engine/BuiltInMockProviderLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace pelto;
using fixture::definition;
using fixture::literal;
using fixture::reference;
using fixture::segments;
namespace fs = std::filesystem;

namespace {

// Collation is fixed to C, so the order of the results does not hang on the locale of the machine
// that runs the tests.
RegistryLoader loaderFor(const TempDataHome& home) {
    RegistryLoader loader(home.storage());
    loader.collationLocale = "C";
    return loader;
}

RegistryLoadResult loadFile(const std::string& content) {
    TempDataHome home;
    home.writeCustomFile(content);
    return loaderFor(home).load();
}

// Built-ins come out locked and custom providers do not, so isLocked tells them apart even when
// they share a name. The order of the load is kept, so comparing these names also checks the
// sorting.
std::vector<std::string> customNames(const RegistryLoadResult& result) {
    std::vector<std::string> names;
    for (const auto& provider : result.providers) {
        if (!provider.isLocked) {
            names.push_back(provider.displayName);
        }
    }
    return names;
}

std::size_t lockedCount(const RegistryLoadResult& result) {
    return static_cast<std::size_t>(std::count_if(result.providers.begin(), result.providers.end(),
                                                  [](const auto& p) { return p.isLocked; }));
}

// A sample in sorted order, not the full set: expectEveryBuiltIn passes over names it does not
// find here and checks the total against builtInProviders() instead.
const std::vector<std::string> builtInOrder{
    "Boolean",   "City",           "Company Name", "Country",        "Date ISO",    "Domain Name",
    "Email",     "First Name",     "Full Name",    "IBAN",           "Image URL",   "Integer",
    "Last Name", "Paragraph",      "Phone Number", "Plan Tier",      "Postal Code", "Price",
    "Role",      "Short Sentence", "Status",       "Street Address", "URL",         "UUID",
};

// The built-ins of a load, sorted: all of them, the first 24 in this order among the others.
void expectEveryBuiltIn(const std::vector<std::string>& names, const std::string& context = {}) {
    std::vector<std::string> firstOnes;
    std::size_t builtIns = 0;
    for (const auto& name : names) {
        builtIns += 1;
        if (std::find(builtInOrder.begin(), builtInOrder.end(), name) != builtInOrder.end()) {
            // Names are collected in load order, so the comparison with builtInOrder fails for a
            // missing name, a moved one or a second Email, which would make 25 entries. The total
            // counts each name passed in, so callers must hand over a load without custom
            // providers.
            firstOnes.push_back(name);
        }
    }
    EXPECT_EQ(builtIns, builtInProviders().size()) << context;
    EXPECT_EQ(firstOnes, builtInOrder) << context;
}

std::vector<std::string> allNames(const RegistryLoadResult& result) {
    std::vector<std::string> names;
    for (const auto& provider : result.providers) {
        names.push_back(provider.displayName);
    }
    return names;
}

const std::string a = fixture::id(0xA);
const std::string b = fixture::id(0xB);
const std::string c = fixture::id(0xC);
// No test defines a provider with this id, so a reference to it cannot resolve. It shows up in a
// message as A0000000-0000-4000-8000-00000000DEAD.
const std::string missing = fixture::id(0xDEAD);

} // namespace

TEST(RegistryLoader, NoCustomFileGivesTheSortedBuiltIns) {
    TempDataHome home;
    const auto result = loaderFor(home).load();
    expectEveryBuiltIn(allNames(result));
    EXPECT_TRUE(result.messages.empty());
    EXPECT_TRUE(fs::is_directory(home.dataFolder())) << "loading prepares the data folder";
}

// Each row is one custom file; every dropped entry yields exactly one message.
TEST(RegistryLoader, CustomFileEdgeCases) {
    const std::string emailLower = "10000000-0000-4000-8000-000000000004";
    // The row on letter case uses this id as written and again with a capital A. Both count as the
    // built-in and both messages print the capital, so letter case in the file does not matter.
    // emailLower has no letters at all.
    const std::string emailMixed = "10000000-0000-4000-8000-00000000000a";
    // An entry takes its id by being accepted, not by coming first. In the invalid-then-valid row
    // index 0 fails for its template, index 1 is accepted, and index 2 is turned away as a
    // duplicate of 1. In the valid-then-invalid row the second entry gets the duplicate message
    // alone, and its missing template is not reported.
    const struct {
        const char* name;
        // JSON text inside C++ literals: the \\t in the Padded row reaches the decoder as an
        // escape, so the stored name, and the message that quotes it, end in a real tab.
        std::string file;
        // Decoding messages come first and use the position in the file; later ones use the
        // position among the entries that decoded. For null, Mail, [] and Template, decoding names
        // 0 and 2, and Mail, second in the file, is then index 0. A composite reports the problem
        // of the reference that failed, so Code repeats the message of Bare. When two references
        // fail the later one wins, but a cycle ends the search, as in Self.
        std::vector<std::string> messages;
        std::vector<std::string> customs; // display names, as sorted
    } rows[] = {
        {"undecodable elements keep their positions",
         fixture::file({"3", R"({"displayName":"No ID"})", definition(a, "Valid", "uuid")}),
         {"Custom mock at index 0 could not be decoded: the entry must be a JSON object.",
          "Custom mock at index 1 could not be decoded: \"id\" is missing."},
         {"Valid"}},
        {"built-in ids in either letter case",
         fixture::file({definition(emailLower, "Mail", "uuid"),
                        definition("10000000-0000-4000-8000-00000000000A", "Upper", "uuid"),
                        definition(emailMixed, "Lower", "uuid")}),
         {"Custom mock at index 0 uses built-in provider ID 10000000-0000-4000-8000-000000000004 "
          "and was ignored.",
          "Custom mock at index 1 uses built-in provider ID 10000000-0000-4000-8000-00000000000A "
          "and was ignored.",
          "Custom mock at index 2 uses built-in provider ID 10000000-0000-4000-8000-00000000000A "
          "and was ignored."},
         {}},
        {"indexes count decoded definitions only",
         fixture::file({"null", definition(emailLower, "Mail", "uuid"), "[]",
                        definition(a, "Template", "template")}),
         {"Custom mock at index 0 could not be decoded: the entry must be a JSON object.",
          "Custom mock at index 2 could not be decoded: the entry must be a JSON object.",
          "Custom mock at index 0 uses built-in provider ID 10000000-0000-4000-8000-000000000004 "
          "and was ignored.",
          "Template: Template mocks require a template."},
         {}},
        {"three valid duplicates",
         fixture::file({definition(a, "First", "uuid"), definition(a, "Second", "uuid"),
                        definition(a, "Third", "template", R"(,"template":"x")")}),
         {"Custom mock at index 1 with duplicate ID " + a + " was ignored; index 0 was accepted.",
          "Custom mock at index 2 with duplicate ID " + a + " was ignored; index 0 was accepted."},
         {"First"}},
        {"invalid then valid duplicate",
         fixture::file({definition(a, "Invoice Code", "template"),
                        definition(a, "Invoice Code", "template", R"(,"template":"INV-{{uuid}}")"),
                        definition(a, "Third", "uuid")}),
         {"Invoice Code: Template mocks require a template.",
          "Custom mock at index 2 with duplicate ID " + a + " was ignored; index 1 was accepted."},
         {"Invoice Code"}},
        {"valid then invalid duplicate",
         fixture::file({definition(a, "Good", "uuid"), definition(a, "Bad", "template")}),
         {"Custom mock at index 1 with duplicate ID " + a + " was ignored; index 0 was accepted."},
         {"Good"}},
        {"cycle A to B to A",
         fixture::file({definition(a, "A", "composite", segments({reference(b)})),
                        definition(b, "B", "composite", segments({literal("-"), reference(a)}))}),
         {"A: Composite provider dependencies contain a cycle.",
          "B: Composite provider dependencies contain a cycle."},
         {}},
        {"self-reference stops before later references",
         fixture::file(
             {definition(a, "Self", "composite", segments({reference(a), reference(missing)}))}),
         {"Self: Composite provider dependencies contain a cycle."},
         {}},
        {"composite needing a failing definition",
         fixture::file({definition(a, "Code", "composite", segments({reference(b)})),
                        definition(b, "Bare", "template")}),
         {"Code: Template mocks require a template.", "Bare: Template mocks require a template."},
         {}},
        {"composite referencing an id that exists nowhere",
         fixture::file({definition(a, "Lost", "composite", segments({reference(missing)}))}),
         {"Lost: Referenced provider is missing: A0000000-0000-4000-8000-00000000DEAD."},
         {}},
        {"a later failing reference replaces an earlier one",
         fixture::file(
             {definition(a, "Two", "composite", segments({reference(missing), reference(b)})),
              definition(b, "Range", "numberRange", R"(,"minimum":3,"maximum":1)")}),
         {"Two: Number range minimum cannot be greater than maximum.",
          "Range: Number range minimum cannot be greater than maximum."},
         {}},
        {"forward reference and built-in reference",
         fixture::file(
             {definition(a, "Full", "composite",
                         segments({reference(b), literal("@"), reference(fixture::emailID)})),
              definition(b, "Part", "staticList", R"(,"values":["x"])")}),
         {},
         {"Full", "Part"}},
        {"the name as stored, untrimmed or empty",
         fixture::file({definition(a, "  Padded\\t", "staticList"), definition(b, "", "uuid")}),
         {"  Padded\t: Static list mocks require at least one value.",
          ": Display name is required."},
         {}},
        {"fields of other types are carried and ignored",
         fixture::file({definition(a, "List", "staticList",
                                   R"(,"values":["v"],"template":"t","minimum":9,"maximum":1)"),
                        definition(b, "Id", "uuid", R"(,"values":[],"template":null)")}),
         {},
         {"Id", "List"}},
    };
    for (const auto& row : rows) {
        const auto result = loadFile(row.file);
        EXPECT_EQ(result.messages, row.messages) << row.name;
        EXPECT_EQ(customNames(result), row.customs) << row.name;
        // No built-in is lost or replaced in these rows, not even when an entry carries a
        // built-in's id.
        EXPECT_EQ(lockedCount(result), builtInProviders().size()) << row.name;
    }
}

TEST(RegistryLoader, WrongTypesInEveryKey) {
    const std::string bad = "Custom mock at index 0 could not be decoded: ";
    // One text serves wrong types, fractions and overflow; 9223372036854775808 is one past the
    // largest int64. Floating-point forms have a tighter limit: even -2^53, written
    // -9.007199254740992e15, is refused, because at that size a double can no longer tell which
    // integer was written.
    const std::string range =
        " must be an integer from -9223372036854775808 to 9223372036854775807.";
    // A complete set of valid keys, so that the key added after it is the one that fails. The row
    // that appends a second searchTokens relies on the later copy being read: its message is about
    // element 1 of ["a",1], while the array here is empty.
    const std::string base = R"("category":"custom","generatorType":"uuid","searchTokens":[])";
    const auto entry = [&](const std::string& keys) {
        return R"({"id":")" + a + R"(","displayName":"N",)" + keys + "}";
    };
    // Type checks do not depend on the generator type: most of these entries are uuid mocks, yet a
    // bad values, template, minimum or segments still drops them. Names match by exact case, so
    // Custom and Literal are unknown. Paths into arrays carry the index, as in
    // segments[1].providerID.
    const struct {
        std::string element;
        std::string why;
    } rows[] = {
        {R"({"id":5,"displayName":"N",)" + base + "}", "\"id\" must be UUID text."},
        {R"({"id":"not-a-uuid","displayName":"N",)" + base + "}", "\"id\" is not a UUID."},
        {R"({"id":")" + a + "\"," + base + "}", "\"displayName\" is missing."},
        {R"({"id":")" + a + R"(","displayName":null,)" + base + "}",
         "\"displayName\" must be text."},
        {entry(R"("category":3,"generatorType":"uuid","searchTokens":[])"),
         "\"category\" must be text."},
        {entry(R"("category":"Custom","generatorType":"uuid","searchTokens":[])"),
         "\"category\" is not a known category."},
        {entry(R"("category":"custom","generatorType":"regex","searchTokens":[])"),
         "\"generatorType\" is not a known generator type."},
        {entry(R"("category":"custom","generatorType":["uuid"],"searchTokens":[])"),
         "\"generatorType\" must be text."},
        {entry(R"("category":"custom","generatorType":"uuid","searchTokens":"a b")"),
         "\"searchTokens\" must be an array of text."},
        {entry(R"("category":"custom","generatorType":"uuid")"), "\"searchTokens\" is missing."},
        {entry(base + R"(,"searchTokens":["a",1])"), "\"searchTokens[1]\" must be text."},
        {entry(base + R"(,"values":{"a":1})"), "\"values\" must be an array of text."},
        {entry(base + R"(,"template":[])"), "\"template\" must be text."},
        {entry(base + R"(,"minimum":"1")"), "\"minimum\"" + range},
        {entry(base + R"(,"minimum":9223372036854775808)"), "\"minimum\"" + range},
        {entry(base + R"(,"minimum":-9223372036854775809)"), "\"minimum\"" + range},
        {entry(base + R"(,"maximum":1.5)"), "\"maximum\"" + range},
        {entry(base + R"(,"maximum":1e300)"), "\"maximum\"" + range},
        // Fault: 2^53 + 1 written as a float rounds to 2^53 and was read (and written back)
        // as 9007199254740992.
        {entry(base + R"(,"maximum":9007199254740993.0)"), "\"maximum\"" + range},
        {entry(base + R"(,"minimum":-9.007199254740992e15)"), "\"minimum\"" + range},
        {entry(base + R"(,"maximum":true)"), "\"maximum\"" + range},
        {entry(base + R"(,"segments":{})"), "\"segments\" must be an array of segments."},
        {entry(base + R"(,"segments":[5])"), "\"segments[0]\" must be an object."},
        {entry(base + R"(,"segments":[{"value":"x"}])"), "\"segments[0].type\" is missing."},
        {entry(base + R"(,"segments":[{"type":1}])"), "\"segments[0].type\" must be text."},
        {entry(base + R"(,"segments":[{"type":"Literal","value":"x"}])"),
         "\"segments[0].type\" must be \"literal\" or \"providerReference\"."},
        {entry(base + R"(,"segments":[{"type":"literal"}])"), "\"segments[0].value\" is missing."},
        {entry(base + R"(,"segments":[{"type":"literal","value":null}])"),
         "\"segments[0].value\" must be text."},
        {entry(base + R"(,"segments":[{"type":"literal","value":""},)" +
               R"({"type":"providerReference","providerID":"zz"}])"),
         "\"segments[1].providerID\" is not a UUID."},
        {entry(base + R"(,"segments":[{"type":"providerReference"}])"),
         "\"segments[0].providerID\" is missing."},
    };
    for (const auto& row : rows) {
        const auto result = loadFile(R"({"version":1,"mocks":[)" + row.element + "]}");
        EXPECT_EQ(result.messages, std::vector<std::string>{bad + row.why}) << row.element;
        EXPECT_EQ(lockedCount(result), builtInProviders().size());
        EXPECT_TRUE(customNames(result).empty()) << row.element;
    }
    // Numbers written as exact floating-point integers are accepted.
    const auto floats = loadFile(fixture::file(
        {definition(a, "Float bounds", "numberRange", R"(,"minimum":-2.0,"maximum":1e3)")}));
    // -2.0 and 1e3 are read as -2 and 1000, so the range also passes the check that the minimum is
    // not above the maximum.
    EXPECT_TRUE(floats.messages.empty());
    EXPECT_EQ(customNames(floats), std::vector<std::string>{"Float bounds"});
}

// A file that cannot be read or decoded as a whole: the built-ins and one message.
TEST(RegistryLoader, WholeFileFailuresKeepTheBuiltIns) {
    const std::string shape = "The custom provider file must be a JSON object with an integer "
                              "\"version\" and an array \"mocks\".";
    // One MiB of bytes from a generator with a fixed seed, whose sequence the C++ standard
    // defines. Where parsing stops is not pinned, so the row's message is left empty and the
    // checks are the number of messages and the built-ins.
    std::string garbage(1 << 20, '\0');
    std::mt19937_64 random(7);
    for (auto& byte : garbage) {
        byte = static_cast<char>(random());
    }
    const struct {
        const char* name;
        // The nested row is valid JSON, 100,000 arrays deep. It must get as far as the shape
        // check, so parsing may not use up the stack on the way.
        std::string content;
        // Columns count bytes from 1. In the first row the stray } is byte 26. In the UTF-8 row C3
        // is byte 24 and opens a two-byte character, and 28 at byte 25 cannot continue it, so 25
        // is reported. An empty file is an error at column 1, while an absent file is silent.
        std::string message;
    } rows[] = {
        {"invalid JSON", "{\"version\": 2, \"mocks\": [}",
         "The custom provider file is not valid JSON (line 1, column 26)."},
        {"empty file", "", "The custom provider file is not valid JSON (line 1, column 1)."},
        {"invalid UTF-8", "{\"version\":2,\"mocks\":[\"\xC3\x28\xFF\"]}",
         "The custom provider file is not valid JSON (line 1, column 25)."},
        {"random bytes", garbage, ""},
        {"number overflow", R"({"version":1e999,"mocks":[]})",
         "The custom provider file is not valid JSON (a number is out of range)."},
        {"a bare array", "[]", shape},
        {"version missing", R"({"mocks":[]})", shape},
        {"version as text", R"({"version":"2","mocks":[]})", shape},
        {"version fractional", R"({"version":2.5,"mocks":[]})", shape},
        {"mocks as object", R"({"version":2,"mocks":{}})", shape},
        {"mocks missing", R"({"version":2})", shape},
        {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), shape},
    };
    for (const auto& row : rows) {
        const auto result = loadFile(row.content);
        ASSERT_EQ(result.messages.size(), 1u) << row.name;
        if (!row.message.empty()) {
            EXPECT_EQ(result.messages.front(), row.message) << row.name;
        }
        expectEveryBuiltIn(allNames(result), row.name);
    }

    TempDataHome home;
    fs::create_directories(home.customFile()); // a folder where the file should be
    const auto folder = loaderFor(home).load();
    EXPECT_EQ(folder.messages,
              std::vector<std::string>{"Unable to read " + home.customFile().string() +
                                       ": Is a directory."});
    expectEveryBuiltIn(allNames(folder));
}

// A dotfile link whose target is gone is said, not taken for "no custom providers".
TEST(RegistryLoader, ADanglingLinkIsSaid) {
    TempDataHome home;
    fs::create_directories(home.dataFolder());
    // A link can be made without its target, but its own folder has to exist first. fs::exists
    // follows links and returns false here just as for an absent file, so that test alone would
    // not tell the two cases apart.
    fs::create_symlink(home.root() / "moved-away.json", home.customFile());
    const auto result = loaderFor(home).load();
    EXPECT_EQ(result.messages,
              std::vector<std::string>{"Unable to read " + home.customFile().string() +
                                       ": No such file or directory."});
    expectEveryBuiltIn(allNames(result));
}

TEST(RegistryLoader, DataFolderProblemsBecomeOneMessage) {
    // A LocalStorage whose lookup finds no value for any name, so no data directory can be worked
    // out and the load is left with the built-ins.
    RegistryLoader unresolved(
        LocalStorage([](const std::string&) { return std::optional<std::string>(); }));
    unresolved.collationLocale = "C";
    const auto result = unresolved.load();
    EXPECT_EQ(result.messages,
              std::vector<std::string>{"Unable to resolve the XDG data directory."});
    expectEveryBuiltIn(allNames(result));

    TempDataHome home;
    TempDataHome::write(home.dataFolder(), "a file, not a folder");
    const auto blocked = loaderFor(home).load();
    ASSERT_EQ(blocked.messages.size(), 1u);
    // rfind with position 0 can match just at the start, so this is a prefix test; the rest of the
    // message is left open.
    EXPECT_EQ(blocked.messages.front().rfind("Unable to create the folder ", 0), 0u);
    expectEveryBuiltIn(allNames(blocked));
}

TEST(RegistryLoader, OverrideReadsElsewhereWithoutPreparingTheFolder) {
    TempDataHome home;
    const fs::path elsewhere = home.root() / "elsewhere.json";
    TempDataHome::write(elsewhere, fixture::file({definition(a, "Elsewhere", "uuid")}));
    RegistryLoader loader = loaderFor(home);
    loader.customMocksURLOverride = elsewhere;
    const auto result = loader.load();
    EXPECT_EQ(customNames(result), std::vector<std::string>{"Elsewhere"});
    // With an override the load leaves the data folder alone, whereas a plain load creates it.
    EXPECT_FALSE(fs::exists(home.dataFolder()));

    // The same loader is used again: load looks at the override on each call.
    loader.customMocksURLOverride = home.root() / "absent.json";
    EXPECT_TRUE(loader.load().messages.empty()) << "a missing file is silent";
}

TEST(RegistryLoader, MigratesTheEarlierFolderOnFirstLoad) {
    TempDataHome home;
    const std::string content = fixture::file({definition(a, "Carried Over", "uuid")});
    TempDataHome::write(home.earlierFolder() / "custom_mocks.json", content);
    // The premise of the test: writing the earlier file must not have made the new folder already,
    // or this would not be a first load.
    ASSERT_FALSE(fs::exists(home.dataFolder()));
    const auto result = loaderFor(home).load();
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(customNames(result), std::vector<std::string>{"Carried Over"});
    // Compared as raw text, so a migration that decoded the JSON and wrote it out in another
    // layout would fail.
    EXPECT_EQ(TempDataHome::read(home.customFile()), content);
}

TEST(RegistryLoader, SortsByNameCaseInsensitivelyAndStably) {
    TempDataHome home;
    std::vector<AnyMockProvider> builtIns;
    for (const char* name : {"Boolean", "Same", "Address"}) {
        // size() is read before the push, so the ids are built from 0x100, 0x101 and 0x102, clear
        // of 0xA to 0xC used by the custom entries; a clash would drop the custom entry.
        builtIns.push_back(
            AnyMockProvider{*Uuid::parse(fixture::id(static_cast<int>(builtIns.size() + 0x100))),
                            name,
                            MockCategory::text,
                            {},
                            true,
                            {}});
    }
    RegistryLoader loader = loaderFor(home);
    // The return type is spelled out because a lambda would otherwise return a copy. The vector is
    // captured by reference, so it has to outlive the loads.
    loader.builtIns = [&builtIns]() -> const std::vector<AnyMockProvider>& { return builtIns; };
    home.writeCustomFile(
        fixture::file({definition(a, "same", "uuid"), definition(b, "apple", "uuid"),
                       definition(c, "SAME", "uuid")}));
    const auto result = loader.load();
    EXPECT_TRUE(result.messages.empty());
    // Same, same and SAME are equal when case is ignored, so they keep the load order: built-ins
    // first, then the file from top to bottom.
    EXPECT_EQ(allNames(result),
              (std::vector<std::string>{"Address", "apple", "Boolean", "Same", "same", "SAME"}));

    // Unsorted: the load order, which sorting later turns into the sorted load's order.
    loader.sortByDisplayName = false;
    auto unsorted = loader.load();
    EXPECT_EQ(allNames(unsorted),
              (std::vector<std::string>{"Boolean", "Same", "Address", "same", "apple", "SAME"}));
    sortProvidersByDisplayName(unsorted.providers, loader.collationLocale);
    EXPECT_EQ(allNames(unsorted), allNames(result));

    // The collation follows the locale: Swedish sorts Ä after Z, German beside A.
    const struct {
        // Both the POSIX form sv_SE.UTF-8 and the tag sv-SE are accepted. C.UTF-8 does not mean
        // byte order here: by bytes, Ä would come after both Z and z.
        const char* locale;
        std::vector<std::string> expected;
    } rows[] = {
        {"de_DE.UTF-8", {"Äpfel", "Zebra", "zoo"}},
        {"sv_SE.UTF-8", {"Zebra", "zoo", "Äpfel"}},
        {"sv-SE", {"Zebra", "zoo", "Äpfel"}},
        {"C.UTF-8", {"Äpfel", "Zebra", "zoo"}},
    };
    for (const auto& row : rows) {
        std::vector<AnyMockProvider> providers;
        // The starting order matches none of the expected ones, so a sort that does nothing fails.
        for (const char* name : {"zoo", "Äpfel", "Zebra"}) {
            providers.push_back(AnyMockProvider{{}, name, MockCategory::text, {}, false, {}});
        }
        sortProvidersByDisplayName(providers, row.locale);
        std::vector<std::string> names;
        for (const auto& provider : providers) {
            names.push_back(provider.displayName);
        }
        EXPECT_EQ(names, row.expected) << row.locale;
    }
}
