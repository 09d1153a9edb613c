// Pathological inputs to every reader of user and resource data: each row states the outcome
// the user gets and an upper bound on its time. The bounds are generous limits against hangs
// and quadratic slides (they hold in the unoptimised sanitizer build), not benchmarks.

#include "batch/BatchDatasetContract.h"
#include "batch/BatchOutput.h"
#include "batch/LocalBatchRecipeStore.h"
#include "batch/PeerCheck.h"
#include "cli/CommandLine.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/RegistryLoader.h"
#include "intake/ClipboardParser.h"
#include "intake/SourceDeclaration.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>

using namespace pelto;
using namespace std::chrono_literals;
using namespace std::string_literals;
using pelto::testing::TempDir;

namespace {

// A binary megabyte, 1,048,576 bytes. The composite row relies on this being the same number as
// the 1048576 byte limit quoted in its expected messages.
constexpr std::size_t megabyte = 1u << 20;

// Appends whole pieces until the text holds at least the requested bytes, so it can overshoot by
// up to one piece less a byte: 5 * megabyte of the nine-byte "string | " gives 582,543 pieces,
// 5,242,887 bytes. Rows that need an exact count pass a multiple of the piece length. An empty
// piece would never end the loop.
std::string repeated(std::string_view piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) {
        text += piece;
    }
    return text;
}

// The C++ standard fixes the sequence of mt19937, and no distribution is involved, so a seed gives
// the same bytes on every platform and a failing row can be repeated. Each byte takes the low
// eight bits of one draw.
std::string randomBytes(std::size_t bytes, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string text(bytes, '\0');
    for (char& c : text) {
        c = static_cast<char>(random() & 0xFF);
    }
    return text;
}

// Every control character, U+0000 to U+001F and U+007F, in one text.
std::string controlCharacters() {
    // Built by push_back because the first character is NUL, which would end a plain C string
    // literal. The result has 33 characters: 32 from the loop, then U+007F.
    std::string text;
    for (int c = 0; c < 0x20; ++c) {
        text.push_back(static_cast<char>(c));
    }
    text.push_back('\x7F');
    return text;
}

// ---------------------------------------------------------------------------------------
// Outcomes in words

std::string pasted(std::string_view text) {
    // Turns the parsed schema into one line a row can compare.
    const ParsedSchema schema = ClipboardParser().parse(text);
    std::string outcome = std::string(statusLabel(schema.inputKind)) + ", " +
                          std::to_string(schema.fields.size()) + " fields";
    if (schema.tableName) {
        outcome += ", table " + *schema.tableName;
    }
    // Names and kinds are spelled out for one to three fields only, so the row with 100,000
    // columns compares just the count and the table name.
    if (!schema.fields.empty() && schema.fields.size() <= 3) {
        for (const auto& field : schema.fields) {
            outcome += ", " + field.name + " " + std::string(rawValue(field.valueKind));
        }
    }
    return outcome;
}

// The tables or types `pelto batch --table` can choose from.
std::string declared(std::string_view text) {
    const auto declarations = sourceDeclarations(text);
    std::string outcome = std::to_string(declarations.size()) + " declarations";
    // front() and back() are undefined on an empty vector, and several rows expect no declarations
    // at all.
    if (!declarations.empty()) {
        outcome += ", first " + declarations.front().name + ", last " + declarations.back().name;
    }
    return outcome;
}

// The separator depends on the text gathered so far, not on the position, so empty lines at the
// start leave no separator behind.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += (text.empty() ? "" : " | ") + line;
    }
    return text;
}

// Loaded on the first call and then shared by reference. That load counts towards the time of
// whichever row asks for it first.
const std::vector<AnyMockProvider>& shippedBuiltIns() {
    static const auto providers = loadBuiltInCatalog(PELTO_SOURCE_RESOURCE_DIR);
    return providers;
}

// The custom provider file as the registry reads it from disk: how many custom providers
// join the built-ins, and the messages.
std::string customFile(const std::string& bytes) {
    // Goes through a real file, so the reading from disk is part of the outcome as well as the
    // decoding.
    TempDir dir;
    RegistryLoader loader;
    loader.customMocksURLOverride = dir.write("custom_mocks.json", bytes);
    // The written return type keeps this a reference to the shared list. A deduced one would copy
    // the whole vector on each call.
    loader.builtIns = []() -> const std::vector<AnyMockProvider>& { return shippedBuiltIns(); };
    loader.collationLocale = "C";
    const auto result = loader.load();
    // The loader's result holds built-ins and custom providers together, so the built-ins are
    // subtracted. The sizes are unsigned: a result with fewer providers than the built-ins would
    // wrap to a huge number and fail the row.
    std::string outcome =
        std::to_string(result.providers.size() - shippedBuiltIns().size()) + " custom providers";
    if (!result.messages.empty()) {
        outcome += ": " + joined(result.messages);
    }
    return outcome;
}

// One custom provider as JSON text. The number fills the last twelve digits of the id, so 1 ends
// in 000000000001 and different numbers never share an id. The extra text goes in unescaped and
// must be empty or start with a comma; this is how rows plant raw invalid bytes. Error columns in
// the expected messages count through this text, so rewording it moves them.
std::string definition(int n, const std::string& generator, const std::string& extra) {
    char id[40];
    std::snprintf(id, sizeof id, "AAAAAAAA-0000-4000-8000-%012d", n);
    return std::string("{\"id\": \"") + id + "\", \"displayName\": \"Custom " + std::to_string(n) +
           "\", \"category\": \"custom\", \"generatorType\": \"" + generator +
           "\", \"searchTokens\": [\"t\"]" + extra + "}";
}

std::string mockFile(const std::vector<std::string>& definitions) {
    std::string text = "{\"version\": 2, \"mocks\": [";
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        text += (i == 0 ? "" : ",\n") + definitions[i];
    }
    return text + "]}";
}

// The value a custom provider of the file generates for one seeded context.
std::string customValue(const std::string& bytes, const std::string& displayName) {
    // Decodes from memory, without the loader. A failure of the whole file returns its
    // description, and a provider that is not there returns the messages, so a failing row shows
    // the reason instead of an empty value.
    const auto decoded = decodeCustomProviders(bytes, shippedBuiltIns());
    if (!decoded) {
        return decoded.error().description();
    }
    for (const auto& provider : decoded->providers) {
        if (provider.displayName == displayName) {
            GenerationContext context;
            context.seed = 7;
            return provider.generate(context);
        }
    }
    return "no provider " + displayName + ": " + joined(decoded->messages);
}

// Puts one text into the name, source text, output format, field rule and map key, so a round trip
// tests it both as a value and as a key. The other values are constants, and two rows search the
// encoded text for them: the seed 18446744073709551615 and the row count 25. Changing either here
// breaks those replacements.
BatchRecipe recipeWith(std::string text) {
    BatchRecipe recipe;
    recipe.id = *Uuid::parse("5B1A7C1E-0000-4000-8000-000000000001");
    recipe.name = text;
    recipe.updatedAt = std::chrono::sys_seconds(std::chrono::seconds(1'797'154'200));
    recipe.sourceText = text;
    recipe.rowCount = 25;
    recipe.outputFormat = text;
    recipe.contract.seed = UINT64_MAX;
    recipe.contract.fieldRules = {{text, true, false}};
    recipe.providerIDsByField[text] = *Uuid::parse("10000000-0000-4000-8000-000000000004");
    return recipe;
}

// Loading a recipe file from disk, then trying to save over it: a file that cannot be read
// must come through unchanged.
std::string recipeFile(const std::string& bytes) {
    // Declared before the storage, whose lambda holds a reference to it, so that it is destroyed
    // after the storage.
    TempDir dir;
    const auto path = dir.write("batch_recipes.json", bytes);
    LocalStorage storage([&dir](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_DATA_HOME") {
            return dir.path().string();
        }
        return std::nullopt;
    });
    LocalBatchRecipeStore store(storage, path);
    const auto loaded = store.loadRecipes();
    if (loaded) {
        return std::to_string(loaded->size()) + " recipes";
    }
    // Reached only when loading failed. The save is attempted on purpose, to show whether the
    // store would replace a file it could not read.
    const auto saved = store.storeRecipe(recipeWith("new"));
    std::ifstream stream(path, std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(stream),
                            std::istreambuf_iterator<char>()};
    // Reports two separate facts: whether the save claimed success, and whether the bytes on disk
    // still equal the input. Either one going wrong changes the text and fails the row.
    return loaded.error().description() + (saved ? " (then overwritten!)" : "") +
           (after == bytes ? " File kept." : " File changed!");
}

// The shipped manifest with one provider's text replaced, loaded with the shipped datasets.
std::string manifest(const std::string& manifestBytes) {
    // The transparent comparator lets find() below take a string_view without building a string
    // for each lookup.
    std::map<std::string, std::string, std::less<>> files;
    const auto folder = std::filesystem::path(PELTO_SOURCE_RESOURCE_DIR) / "MockData";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream stream(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    // Must come after the loop, which has just stored the shipped manifest under the same name.
    files["providers.manifest.json"] = manifestBytes;
    // Serves every resource from the map, so only the manifest differs from what is shipped. A
    // name not in the map becomes a resourceNotFound error, as a missing file would.
    const auto loaded = loadBuiltInProviders(
        [&files](std::string_view name) -> Expected<std::string, BuiltInMockProviderLoaderError> {
            if (const auto found = files.find(name); found != files.end()) {
                return found->second;
            }
            return unexpected(BuiltInMockProviderLoaderError{
                BuiltInMockProviderLoaderError::Kind::resourceNotFound, std::string(name), {}});
        });
    if (!loaded) {
        return loaded.error().description();
    }
    return std::to_string(loaded->size()) + " built-in providers, the first named " +
           loaded->front().displayName;
}

// Replaces the first occurrence only. When the searched text is absent the manifest comes back
// unchanged, and the row fails because it then sees an ordinary load instead of its expected
// outcome.
std::string shippedManifestWith(std::string_view from, std::string_view to) {
    std::ifstream stream(std::filesystem::path(PELTO_SOURCE_RESOURCE_DIR) / "MockData" /
                             "providers.manifest.json",
                         std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    const auto at = text.find(from);
    if (at == std::string::npos) {
        return text;
    }
    return text.replace(at, from.size(), to);
}

// Runs the command-line parser inside the test process. The outcome spells out the values of gen
// and open batch; other accepted commands give just "accepted".
std::string arguments(const std::vector<std::string>& arguments) {
    const auto command = cli::parseCommandLine(arguments);
    if (!command) {
        return "refused: " + command.error().description();
    }
    if (const auto* gen = std::get_if<cli::GenOptions>(&*command)) {
        return "gen " + gen->provider + ", count " + std::to_string(gen->count) + ", row " +
               std::to_string(gen->row) + ", seed " +
               (gen->seed ? std::to_string(*gen->seed) : "none");
    }
    if (const auto* open = std::get_if<cli::OpenBatchRequest>(&*command)) {
        return "open batch " + std::to_string(open->rows);
    }
    return "accepted";
}

// The `pelto` binary with a fresh data folder: its status and what it printed on stderr.
std::string binary(const std::vector<std::string>& arguments) {
    // Both XDG folders point into the temporary folder, so the result does not depend on the data
    // or settings of the user running the test.
    TempDir home;
    std::string command = "env XDG_DATA_HOME=" + pelto::testing::shellQuote(home.path()) +
                          " XDG_CONFIG_HOME=" + pelto::testing::shellQuote(home.path()) + " " +
                          pelto::testing::shellQuote(PELTO_BINARY);
    for (const auto& argument : arguments) {
        command += " " + pelto::testing::shellQuote(argument);
    }
    // The order of the redirections matters: stderr is first joined to the captured stdout, then
    // stdout alone goes to /dev/null. The other way round both would be discarded. Empty standard
    // input means the binary cannot wait for someone to type.
    const auto result = pelto::testing::run("(" + command + " 2>&1 >/dev/null </dev/null)");
    std::string output = result.output;
    while (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return "status " + std::to_string(WEXITSTATUS(result.status)) + ": " + output;
}

// A row keeps its input inside run, so building the input happens within the measured time. The
// expected text is computed earlier, when the table is built.
struct Row {
    const char* name;
    std::function<std::string()> run;
    std::string expected;
    std::chrono::seconds bound;
};

// U+FFFD, the replacement character, in UTF-8. It stands in expected outcomes where a byte that is
// not valid UTF-8 was replaced.
const std::string fffd = "\xEF\xBF\xBD";

// Literals with an embedded NUL need the s suffix; without it the text ends at the first NUL and
// the row tests a shorter input. The rows share no state except the cached built-ins, so they can
// be reordered or removed freely.
std::vector<Row> pathologicalInputs() {
    return {
        // Pastes into the batch workspace (and `pelto batch` / `pelto inspect`).
        {"10 MB paste of random bytes", [] { return pasted(randomBytes(10 * megabyte, 1)); },
         "plain text, 0 fields", 120s},
        {"10 MB of [", [] { return pasted(std::string(10 * megabyte, '[')); },
         "plain text, 0 fields", 120s},
        {"JSON nested 1,000,000 deep",
         [] {
             // The five-byte piece fits 5,000,000 bytes exactly a million times. With the outer
             // object that makes 1,000,001 opening braces, hence the same number of closing ones.
             // Only the top-level field a is expected.
             return pasted("{\"a\": " + repeated("{\"b\":", 5'000'000) + "1" +
                           std::string(1'000'001, '}'));
         },
         "JSON template, 1 fields, a unknown", 120s},
        {"a single 5 MB line of TypeScript",
         [] {
             // The line breaks sit around the member, so the union itself stays on one line of
             // just over 5 MB.
             return pasted("type T = {\nvalue: " + repeated("string | ", 5 * megabyte) +
                           "number\n}");
         },
         "TypeScript, 1 fields, value decimal", 120s},
        {"CREATE TABLE with 100,000 columns",
         [] {
             // Columns run from c0 to c99999, and only the first goes without a leading comma.
             std::string sql = "CREATE TABLE wide (";
             for (int i = 0; i < 100'000; ++i) {
                 sql += (i == 0 ? "c" : ", c") + std::to_string(i) + " INTEGER";
             }
             return pasted(sql + ");");
         },
         "SQL schema, 100000 fields, table wide", 120s},
        {"invalid UTF-8 and NUL bytes in a pasted sample",
         [] { return pasted("\0\0{\"a\xFF\": \"\xC3\x28\", \"\\u0000\": 1}\0"s); },
         "JSON template, 2 fields, \0 integer, a"s + fffd + " string", 60s},
        {"invalid UTF-8 and NUL bytes in a pasted CREATE TABLE",
         [] { return pasted("CREATE TABLE t (a\0b INT, \xC0 TEXT)"s); },
         "SQL schema, 2 fields, table t, a\0b integer, "s + fffd + " string", 60s},
        {"invalid UTF-8 and NUL bytes in pasted TypeScript",
         [] { return pasted("interface T {\n  a\xFF: string;\n  b: \0number\n}"s); },
         "TypeScript, 1 fields, b decimal", 60s},
        {"numbers at and beyond the 64-bit limits in a pasted sample",
         [] {
             // The limits are 2^63 - 1 and -2^63, and the third number is 2^64, one more than even
             // an unsigned 64-bit integer holds. The fields are expected in name order, not in the
             // order written here.
             return pasted("[{\"max\": 9223372036854775807, \"min\": -9223372036854775808, "
                           "\"beyond\": 18446744073709551616}]");
         },
         "JSON template, 3 fields, beyond integer, max integer, min integer", 60s},
        {"a number beyond the range of a double in a pasted sample",
         [] { return pasted("{\"huge\": 1e400}"); }, "plain text, 0 fields", 60s},

        // Whole dumps and type files (`pelto batch --table`, `pelto inspect`).
        {"a dump of 20,000 CREATE TABLE statements",
         [] {
             // Each statement has a comment line before it and a table option after it, so the
             // count is right only if neither hides the next statement nor is taken for one.
             std::string sql;
             for (int i = 0; i < 20'000; ++i) {
                 sql += "-- table " + std::to_string(i) + "\nCREATE TABLE t" + std::to_string(i) +
                        " (id INT, name TEXT) ENGINE=InnoDB;\n";
             }
             return declared(sql);
         },
         "20000 declarations, first t0, last t19999", 120s},
        {"200,000 interface lines without a body",
         [] { return declared(repeated("interface A\n", 200'000 * 12)); }, "0 declarations", 120s},
        {"200,000 interfaces whose bodies never close",
         [] { return declared(repeated("interface A {\n  a: string;\n", 200'000 * 27)); },
         "0 declarations", 120s},
        {"10 MB of quotes, dollar signs and semicolons",
         [] { return declared(repeated("'$a$\";`-- /*", 10 * megabyte)); }, "0 declarations", 120s},
        {"10 MB of random bytes as a dump", [] { return declared(randomBytes(10 * megabyte, 2)); },
         "0 declarations", 120s},

        // The custom provider file.
        {"custom provider file of 50 MB",
         [] {
             std::vector<std::string> definitions;
             // Each repeated piece ends in a comma, so the final "z" is needed to close the array
             // as valid JSON.
             const std::string values = ", \"values\": [" +
                                        repeated("\"a value of thirty characters!\", ", 400) +
                                        "\"z\"]";
             std::size_t bytes = 0;
             while (bytes < 50 * megabyte) {
                 // The current size serves as the number, which gives each definition its own id
                 // and display name, starting from 0.
                 definitions.push_back(
                     definition(static_cast<int>(definitions.size()), "staticList", values));
                 bytes += definitions.back().size();
             }
             // The number of definitions follows from their lengths, so the row compares it here
             // and returns a fixed phrase. On a mismatch, or with any message, the real outcome is
             // returned and shows up in the failure.
             const std::string outcome = customFile(mockFile(definitions));
             return outcome == std::to_string(definitions.size()) + " custom providers"
                        ? "every definition is a provider"
                        : outcome;
         },
         "every definition is a provider", 300s},
        {"custom provider file with invalid UTF-8",
         [] {
             // Column 188 is the raw byte itself: 25 characters from the file's opening, then the
             // 163rd of the definition.
             return customFile(mockFile({definition(1, "staticList", ", \"values\": [\"\xFF\"]")}));
         },
         "0 custom providers: The custom provider file is not valid JSON (line 1, column 188).",
         60s},
        {"custom provider file with a raw NUL byte",
         [] { return customFile("{\"version\": 2, \0 \"mocks\": []}"s); },
         "0 custom providers: The custom provider file is not valid JSON (line 1, column 16).",
         60s},
        {"custom provider values holding NUL and every control character",
         [] {
             // The characters are escaped in the file, which keeps it valid JSON, yet the raw ones
             // are expected back. With a single value in the list, the seed has nothing to choose
             // between.
             return customValue(
                 mockFile(
                     {definition(1, "staticList",
                                 ", \"values\": [" + encodeJSONString(controlCharacters()) + "]")}),
                 "Custom 1");
         },
         controlCharacters(), 60s},
        {"custom file of 1 MB whose composites would make values of 10 GB",
         [] {
             // Makes 100 references to the provider with the given number. The number must be a
             // single digit, because the id text already supplies the other eleven digits of the
             // last group.
             const auto uses = [](int n) {
                 std::string segments = ", \"segments\": [";
                 for (int i = 0; i < 100; ++i) {
                     segments += std::string(i == 0 ? "" : ", ") +
                                 "{\"type\": \"providerReference\", \"providerID\": "
                                 "\"AAAAAAAA-0000-4000-8000-00000000000" +
                                 std::to_string(n) + "\"}";
                 }
                 return segments + "]";
             };
             // The sizes multiply: the first provider is 1,048,576 bytes, the second 100 times
             // that, about 105 MB, and the third 100 times more, about 10 GB. Both composites are
             // expected to be refused while loading, before any such text is generated.
             return customFile(mockFile(
                 {definition(1, "staticList",
                             ", \"values\": [\"" + std::string(megabyte, 'x') + "\"]"),
                  definition(2, "composite", uses(1)), definition(3, "composite", uses(2))}));
         },
         "1 custom providers: Custom 2: Composite providers can expand to at most 1048576 bytes "
         "of text. | Custom 3: Composite providers can expand to at most 1048576 bytes of text.",
         60s},
        {"custom number range at the 64-bit limits",
         [] {
             // The first range sits exactly on the limits and is accepted; the next two are one
             // past them. In the fourth, 9007199254740993.0 is 2^53 + 1, which a double cannot
             // hold, so it is refused and not silently rounded. Indexes in the messages start at
             // 0, so index 1 is Custom 2.
             return customFile(mockFile(
                 {definition(
                      1, "numberRange",
                      ", \"minimum\": -9223372036854775808, \"maximum\": 9223372036854775807"),
                  definition(2, "numberRange",
                             ", \"minimum\": -9223372036854775809, \"maximum\": 0"),
                  definition(3, "numberRange",
                             ", \"minimum\": 0, \"maximum\": 9223372036854775808"),
                  definition(4, "numberRange",
                             ", \"minimum\": 1e3, \"maximum\": 9007199254740993.0")}));
         },
         "1 custom providers: Custom mock at index 1 could not be decoded: \"minimum\" must be an "
         "integer from -9223372036854775808 to 9223372036854775807. | Custom mock at index 2 "
         "could not be decoded: \"maximum\" must be an integer from -9223372036854775808 to "
         "9223372036854775807. | Custom mock at index 3 could not be decoded: \"maximum\" must be "
         "an integer from -9223372036854775808 to 9223372036854775807.",
         60s},
        {"custom number beyond the range of a double",
         [] {
             // The largest double is about 1.8e308. A number beyond it fails the whole file,
             // whereas an integer that is merely too large costs only its own definition.
             return customFile(mockFile({definition(1, "numberRange", ", \"minimum\": 1e400")}));
         },
         "0 custom providers: The custom provider file is not valid JSON (a number is out of "
         "range).",
         60s},
        {"custom file version beyond 64 bits",
         [] { return customFile("{\"version\": 18446744073709551616, \"mocks\": []}"); },
         "0 custom providers: The custom provider file must be a JSON object with an integer "
         "\"version\" and an array \"mocks\".",
         60s},

        // The recipe file.
        {"recipe file whose strings hold every control character",
         [] {
             TempDir dir;
             LocalStorage storage([&dir](const std::string&) -> std::optional<std::string> {
                 return dir.path().string();
             });
             LocalBatchRecipeStore store(storage, dir.path() / "batch_recipes.json");
             // Adds a quote, a backslash and a slash to the control characters, so the characters
             // JSON must escape are all in one text.
             const BatchRecipe recipe = recipeWith("a" + controlCharacters() + "\"\\/z");
             const auto saved = store.storeRecipe(recipe);
             const auto loaded = store.loadRecipes();
             return std::string(saved ? "saved, " : "not saved, ") +
                    (loaded && loaded->size() == 1 && loaded->front() == recipe
                         ? "read back equal"
                         : "read back different");
         },
         "saved, read back equal", 60s},
        {"recipe file with invalid UTF-8", [] { return recipeFile("[{\"name\": \"\xC3\x28\"}]"); },
         "The recipe file could not be read: it is not valid JSON. File kept.", 60s},
        {"recipe file with a raw NUL byte", [] { return recipeFile("[\0]"s); },
         "The recipe file could not be read: it is not valid JSON. File kept.", 60s},
        {"recipe seed and row count at the 64-bit limits",
         [] {
             auto recipe = recipeWith("limits");
             // The seed is already at its upper limit from recipeWith, so this one file holds both
             // extremes. A negative row count is expected to load.
             recipe.rowCount = INT64_MIN;
             return recipeFile(prettyPrintedJSON(encodeRecipes({recipe})));
         },
         "1 recipes", 60s},
        {"recipe seed beyond 64 bits",
         [] {
             auto json = encodeRecipes({recipeWith("x")});
             auto text = json.dump();
             // Changes the last digit of the 20-digit seed to make 2^64. If the seed were not in
             // the text, find() would return npos and replace() would throw, so the row cannot
             // pass on an unchanged file.
             text.replace(text.find("18446744073709551615"), 20, "18446744073709551616");
             return recipeFile(text);
         },
         "The recipe file could not be read: \"seed\" must be an integer from 0 to "
         "18446744073709551615. File kept.",
         60s},
        {"recipe row count beyond 64 bits",
         [] {
             auto text = encodeRecipes({recipeWith("x")}).dump();
             // Relies on dump() without an indent, which writes no space after the colon. The 13
             // is the length of the searched text, quotes and colon included.
             text.replace(text.find("\"rowCount\":25"), 13, "\"rowCount\":9223372036854775808");
             return recipeFile(text);
         },
         "The recipe file could not be read: \"rowCount\" must be an integer from "
         "-9223372036854775808 to 9223372036854775807. File kept.",
         60s},

        // The built-in manifest.
        {"manifest with invalid UTF-8",
         [] { return manifest(shippedManifestWith("\"Full Name\"", "\"Full \xFF Name\"")); },
         "Built-in mock data resource is not valid JSON: providers.manifest.json (at byte 125).",
         60s},
        {"manifest with a raw NUL byte",
         [] { return manifest(shippedManifestWith("\"Full Name\"", "\"Full\0Name\""s)); },
         "Built-in mock data resource is not valid JSON: providers.manifest.json (at byte 124).",
         60s},
        {"manifest with an escaped NUL and control characters in a name",
         [] {
             // The doubled backslashes put escapes into the file, not raw control bytes, so this
             // manifest is valid JSON and the decoded name is expected to carry a real NUL.
             return manifest(shippedManifestWith("\"Full Name\"", "\"Full\\u0000\\u001fName\""));
         },
         std::to_string(stableProviderIDs().size()) + " built-in providers, the first named Full" +
             std::string(1, '\0') + "\x1FName",
         60s},
        {"manifest schema version beyond the range of a double",
         [] {
             // This number makes the parse itself fail, so the message speaks of invalid JSON.
             return manifest(
                 shippedManifestWith("\"schemaVersion\": 1", "\"schemaVersion\": 1e400"));
         },
         "Built-in mock data resource is not valid JSON: providers.manifest.json (a number is out "
         "of range).",
         60s},
        {"manifest schema version beyond 64 bits",
         [] {
             // 2^64 does parse, as a floating-point number, and is turned down only afterwards for
             // not being an integer. That is why this message differs from the row above.
             return manifest(shippedManifestWith("\"schemaVersion\": 1",
                                                 "\"schemaVersion\": 18446744073709551616"));
         },
         "Built-in mock data resource has an unexpected shape: providers.manifest.json "
         "(\"schemaVersion\" must be an integer).",
         60s},

        // Command-line arguments.
        {"command-line arguments with invalid UTF-8 and NUL bytes",
         [] {
             // Stays in the process because an argument handed to a program ends at its first NUL.
             // The parser accepts the name as it is; whether such a provider exists is not its
             // question.
             return arguments({"gen", "\xFF\0x"s, "--seed", "1"});
         },
         "gen \xFF" + std::string(1, '\0') + "x, count 1, row 0, seed 1", 60s},
        {"an unknown provider of invalid UTF-8, given to the binary",
         [] {
             // A hex escape takes every hex digit that follows, so it ends here only because m is
             // not one. The message is expected to show the replacement character instead of the
             // raw byte.
             return binary({"gen", "e\xFFmail"});
         },
         "status 2: pelto: unknown provider \"e" + fffd + "mail\" (see pelto providers)", 60s},
        {"command-line numbers at the 64-bit limits",
         [] {
             // The seed is unsigned and the row signed, so their limits differ: 2^64 - 1 for the
             // seed, -2^63 for the row.
             return arguments({"gen", "uuid", "--seed", "18446744073709551615", "--row",
                               "-9223372036854775808", "-n", "9223372036854775807"});
         },
         "gen uuid, count 9223372036854775807, row -9223372036854775808, seed "
         "18446744073709551615",
         60s},
        {"command-line seed beyond 64 bits",
         [] {
             return arguments({"gen", "uuid", "--seed", "18446744073709551616"});
         },
         "refused: --seed expects a whole number of 0 or more, not \"18446744073709551616\"", 60s},
        {"command-line row beyond 64 bits",
         [] {
             // Also covers the spelling with an equals sign, where option and value are one
             // argument.
             return arguments({"gen", "uuid", "--row=9223372036854775808"});
         },
         "refused: --row expects a whole number, not \"9223372036854775808\"", 60s},
        {"command-line row count beyond 64 bits",
         [] {
             return arguments({"batch", "--rows", "-9223372036854775809"});
         },
         "refused: --rows expects a whole number of 0 or more, not \"-9223372036854775809\"", 60s},
        {"open batch with a row count beyond 64 bits",
         [] {
             // Unlike --rows, a count that does not fit is not refused here: the request is
             // expected to open with 1000 rows.
             return arguments({"open", "batch", "9223372036854775808"});
         },
         "open batch 1000", 60s},
        {"last record index past the 64-bit limit, given to the binary",
         [] {
             // Each number is valid alone. The first record takes index 2^63 - 1, and the second
             // would need 2^63, which a signed 64-bit index cannot hold.
             return binary({"gen", "uuid", "--row", "9223372036854775807", "-n", "2"});
         },
         "status 2: pelto: --row plus --count passes the largest record index", 60s},

        // Generated values in numeric fields.
        {"integer literals at and beyond the 64-bit limits",
         [] {
             return typeScriptLiteral("-9223372036854775808", FieldValueKind::integer) + " " +
                    typeScriptLiteral("9223372036854775808", FieldValueKind::integer) + " " +
                    typeScriptLiteral("1e400", FieldValueKind::decimal) + " " +
                    typeScriptLiteral("-1e400", FieldValueKind::decimal);
         },
         "-9223372036854775808 0 inf -inf", 60s},
        {"seed text of 30 digits", [] { return normalizeSeedText(std::string(30, '9')); },
         std::string(20, '9'), 60s},
    };
}

} // namespace

// One test walks the whole table. The EXPECT checks let it continue after a failing row, and the
// trace adds that row's name to the failure.
TEST(PathologicalInput, EveryRowHasItsOutcomeInTime) {
    for (const auto& row : pathologicalInputs()) {
        SCOPED_TRACE(row.name);
        // A steady clock never jumps when the system time is adjusted, so the measured time cannot
        // come out negative or inflated.
        const auto start = std::chrono::steady_clock::now();
        const std::string outcome = row.run();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Compares whole strings, including anything after an embedded NUL.
        EXPECT_EQ(outcome, row.expected);
        // Checked once the row has returned, so the bound reports a slow row but does not
        // interrupt one.
        EXPECT_LT(elapsed, row.bound);
        // Printed for passing rows too, which shows a row drifting towards its bound before it
        // fails.
        std::printf("  %-66s %9.1f ms\n", row.name,
                    std::chrono::duration<double, std::milli>(elapsed).count());
    }
}
