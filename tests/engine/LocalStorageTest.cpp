/*
 * Tests storage in steps: which folder the environment selects, how that folder is prepared and
 * filled from the earlier one, how files are read and written, and how JSON text is printed and
 * decoded. The folder choice runs on made-up variables through storageWith() and needs no real
 * folders; tests that work with files hold a TempDataHome. Failures are checked by kind, reason or
 * full description, so a change of wording shows up here.
 */
#include "engine/LocalStorage.h"

#include "CustomMockFixture.h"
#include "engine/CustomMockDefinition.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sys/stat.h>

using namespace pelto;
namespace fs = std::filesystem;

namespace {

LocalStorage storageWith(std::map<std::string, std::string> variables) {
    // The lambda keeps its own copy of the map. A name that is not in the map is unset, which
    // differs from a name mapped to an empty text.
    return LocalStorage([variables](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    });
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no fixed order, so they are sorted to allow comparison
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(LocalStorage, DataFolderFollowsXDG) {
    // A relative path would depend on the current working directory, so it is passed over like an
    // empty one. When HOME is unusable too, the result is an error and not a guess.
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        const char* expected; // empty: unavailable
    } rows[] = {
        {"XDG_DATA_HOME wins",
         {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}},
         "/x/data/Pelto"},
        {"HOME fallback", {{"HOME", "/home/u"}}, "/home/u/.local/share/Pelto"},
        {"relative XDG_DATA_HOME is ignored",
         {{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/home/u"}},
         "/home/u/.local/share/Pelto"},
        {"empty XDG_DATA_HOME is ignored",
         {{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
         "/home/u/.local/share/Pelto"},
        {"nothing set", {}, ""},
        {"relative HOME", {{"HOME", "home"}}, ""},
    };
    for (const auto& row : rows) {
        const auto folder = storageWith(row.environment).appDataDirectory();
        // Looks at the first character, which is the null terminator in rows that must fail.
        if (*row.expected) {
            ASSERT_TRUE(folder) << row.name;
            EXPECT_EQ(folder->string(), row.expected) << row.name;
        } else {
            ASSERT_FALSE(folder) << row.name;
            EXPECT_EQ(folder.error().description(), "Unable to resolve the XDG data directory.");
        }
    }
    EXPECT_FALSE(storageWith({}).prepareAppDataDirectory());
}

TEST(LocalStorage, PrepareCreatesTheFolderAndMigratesOnce) {
    TempDataHome home;
    // Three cases for the migration: custom_mocks.json exists just in the earlier folder and is
    // copied, settings.json exists in both and the newer one wins, and unrelated.json is not among
    // the files that are migrated.
    TempDataHome::write(home.earlierFolder() / "custom_mocks.json", "old custom");
    TempDataHome::write(home.earlierFolder() / "settings.json", "old settings");
    TempDataHome::write(home.earlierFolder() / "unrelated.json", "stays behind");
    TempDataHome::write(home.dataFolder() / "settings.json", "new settings");

    const auto prepared = home.storage().prepareAppDataDirectory();
    ASSERT_TRUE(prepared) << prepared.error().description();
    EXPECT_EQ(*prepared, home.dataFolder());
    EXPECT_EQ(TempDataHome::read(home.dataFolder() / "custom_mocks.json"), "old custom");
    EXPECT_EQ(TempDataHome::read(home.dataFolder() / "settings.json"), "new settings")
        << "an existing file is never replaced";
    EXPECT_EQ(filesIn(home.dataFolder()),
              (std::vector<std::string>{"custom_mocks.json", "settings.json"}));

    // Later preparations never overwrite what the user has changed since.
    TempDataHome::write(home.dataFolder() / "custom_mocks.json", "edited");
    ASSERT_TRUE(home.storage().prepareAppDataDirectory());
    EXPECT_EQ(TempDataHome::read(home.dataFolder() / "custom_mocks.json"), "edited");
    EXPECT_EQ(TempDataHome::read(home.earlierFolder() / "custom_mocks.json"), "old custom")
        << "the earlier folder is only read";
}

TEST(LocalStorage, PrepareReportsFailures) {
    TempDataHome home;
    // A file where the data folder should be.
    TempDataHome::write(home.dataFolder(), "not a folder");
    const auto blocked = home.storage().prepareAppDataDirectory();
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().kind, StorageError::Kind::createDirectoryFailed);
    // rfind with position 0 matches just at the start, so this checks the prefix and leaves the
    // system's own reason open.
    EXPECT_EQ(blocked.error().description().rfind(
                  "Unable to create the folder " + home.dataFolder().string() + ": ", 0),
              0u)
        << blocked.error().description();
    // Clears the way, so that the next call can create the folder and get as far as copying.
    fs::remove(home.dataFolder());

    // A source that cannot be read (reading /proc/self/mem at offset 0 fails, even for
    // root) stops the migration: files copied before it stay, nothing half-copied is left.
    TempDataHome::write(home.earlierFolder() / "custom_mocks.json", "old custom");
    fs::create_symlink("/proc/self/mem", home.earlierFolder() / "shared_mocks.json");
    TempDataHome::write(home.earlierFolder() / "settings.json", "old settings");
    const auto copy = home.storage().prepareAppDataDirectory();
    ASSERT_FALSE(copy);
    EXPECT_EQ(copy.error().kind, StorageError::Kind::copyFailed);
    EXPECT_EQ(copy.error().description(),
              "Unable to copy " + (home.earlierFolder() / "shared_mocks.json").string() + " to " +
                  (home.dataFolder() / "shared_mocks.json").string() + ": Input/output error.");
    // settings.json is missing here because the migration stopped at shared_mocks.json, before
    // reaching it.
    EXPECT_EQ(filesIn(home.dataFolder()), std::vector<std::string>{"custom_mocks.json"});
}

TEST(JSONWriter, PrettySortedAndEscaped) {
    const auto json = nlohmann::json::parse(R"({
        "zeta": [1, -2, 18446744073709551615, 1.5, true, null, [], {}],
        "alpha": {"b": "a/b \"q\" \\ \n\t\u0001 é 😀", "a": []},
        "Mid": "x"
    })");
    // Keys are sorted by byte value, which puts the upper-case "Mid" before "alpha". Slashes are
    // escaped, é and the emoji stay as they are, and empty arrays and objects take no extra lines.
    const std::string expected = "{\n"
                                 "  \"Mid\" : \"x\",\n"
                                 "  \"alpha\" : {\n"
                                 "    \"a\" : [],\n"
                                 "    \"b\" : \"a\\/b \\\"q\\\" \\\\ \\n\\t\\u0001 é 😀\"\n"
                                 "  },\n"
                                 "  \"zeta\" : [\n"
                                 "    1,\n"
                                 "    -2,\n"
                                 "    18446744073709551615,\n"
                                 "    1.5,\n"
                                 "    true,\n"
                                 "    null,\n"
                                 "    [],\n"
                                 "    {}\n"
                                 "  ]\n"
                                 "}";
    EXPECT_EQ(prettyPrintedJSON(json), expected);
    // Whatever we write reads back as the same document.
    EXPECT_EQ(nlohmann::json::parse(prettyPrintedJSON(json)), json);
    // Invalid UTF-8 (possible only in documents built in memory) is replaced, never thrown.
    EXPECT_EQ(prettyPrintedJSON(nlohmann::json(std::string("a\xC3\x28"))), "\"a\xEF\xBF\xBD(\"");
}

TEST(JSONWriter, CustomFileRoundTripsAndIsWrittenAtomically) {
    TempDataHome home;
    CustomMockFile file;
    file.version = 2;
    CustomMockDefinition list;
    list.id = *Uuid::parse("a0000000-0000-4000-8000-0000000000ab");
    list.displayName = "Coffee/Tea";
    list.category = MockCategory::finance;
    list.generatorType = CustomGeneratorType::staticList;
    list.searchTokens = {"coffee"};
    list.values = std::vector<std::string>{"Latte", ""};
    CustomMockDefinition composite;
    composite.id = *Uuid::parse(fixture::id(2));
    composite.displayName = "Combo";
    composite.generatorType = CustomGeneratorType::composite;
    // Present but empty, which has to read back as an empty list and not as an absent one, or the
    // comparison with the reread file fails.
    composite.values = std::vector<std::string>{};
    composite.segments = {CompositeSegment::literal("#"),
                          CompositeSegment::providerReference(list.id)};
    CustomMockDefinition range;
    range.id = *Uuid::parse(fixture::id(3));
    range.displayName = "Range";
    range.generatorType = CustomGeneratorType::numberRange;
    range.minimum = INT64_MIN;
    range.maximum = INT64_MAX;
    file.mocks = {list, composite, range};

    const fs::path path = home.customFile();
    fs::create_directories(path.parent_path());
    TempDataHome::write(path, "previous");
    // 0640 differs from the 0600 usual for temporary files and the 0644 usual for new ones, so a
    // replacement that did not take over the old mode would be noticed.
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(writeCustomMockFile(path, file));

    const std::string written = TempDataHome::read(path);
    EXPECT_NE(written.find(R"("id" : "A0000000-0000-4000-8000-0000000000AB")"), std::string::npos)
        << "UUIDs upper-case";
    EXPECT_NE(written.find(R"("displayName" : "Coffee\/Tea")"), std::string::npos);
    // The lowest 64-bit number must appear digit for digit; a detour through floating point would
    // change its form.
    EXPECT_NE(written.find(R"("minimum" : -9223372036854775808)"), std::string::npos);
    // Searching the whole text works because none of the three definitions is of the template
    // type.
    EXPECT_EQ(written.find("template"), std::string::npos) << "absent keys are omitted";
    // Pins the layout of an entry: four spaces for the object, six for its keys, and category
    // first in sorted order.
    EXPECT_NE(written.find("    {\n      \"category\" : \"finance\",\n"), std::string::npos)
        << written;
    const auto reread = decodeCustomMockFile(written);
    ASSERT_TRUE(reread) << reread.error().description();
    EXPECT_EQ(*reread, file);

    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "a rewritten file keeps its permissions";
    EXPECT_EQ(filesIn(path.parent_path()), std::vector<std::string>{"custom_mocks.json"})
        << "no temporary file is left behind";

    // A failed write leaves the target as it was.
    if (geteuid() != 0) {
        // Without write permission no new file can be created beside the target, while the target
        // can still be read.
        fs::permissions(path.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
        const auto failed = writeCustomMockFile(path, CustomMockFile{});
        // Restored before the assertion, which may leave the test early; the folder could not be
        // emptied during cleanup without it.
        fs::permissions(path.parent_path(), fs::perms::owner_all);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().description(),
                  "Unable to write " + path.string() + ": Permission denied.");
        EXPECT_EQ(TempDataHome::read(path), written);
    }
    // Writing does not create the parent folder; a caller has to do that first.
    const auto missingFolder = writeCustomMockFile(home.root() / "absent" / "x.json", file);
    ASSERT_FALSE(missingFolder);
    EXPECT_EQ(missingFolder.error().kind, StorageError::Kind::writeFailed);
}

TEST(LocalStorage, ReadFailures) {
    TempDataHome home;
    // The first two reasons are the system's own texts. /dev/zero opens without trouble but has no
    // end, so it must be refused for its type and not by reading it.
    const struct {
        const char* name;
        fs::path path;
        std::string reason;
    } rows[] = {
        {"missing", home.root() / "absent.json", "No such file or directory"},
        {"folder", home.root(), "Is a directory"},
        {"device", "/dev/zero", "not a regular file"},
    };
    for (const auto& row : rows) {
        const auto read = readFileContents(row.path);
        ASSERT_FALSE(read) << row.name;
        EXPECT_EQ(read.error().description(),
                  "Unable to read " + row.path.string() + ": " + row.reason + ".")
            << row.name;
    }
    TempDataHome::write(home.root() / "big.json", std::string(2000, ' '));
    // The second argument is the size limit in bytes, and the file holds twice as many.
    const auto big = readFileContents(home.root() / "big.json", 1000);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().reason, "the file is too large");
}

TEST(CustomMockFile, StrictDecodingNamesTheFirstBadEntry) {
    // In the syntax row the stray comma is the 13th character of the third line: two spaces, seven
    // characters of "mocks" with its quotes, a colon, a space and the bracket come before it. In
    // the last row the first entry is valid and the bad one is second, so entries are counted from
    // 0.
    const struct {
        const char* name;
        std::string bytes;
        std::string description;
    } rows[] = {
        {"syntax", "{\n  \"version\": 2,\n  \"mocks\": [,]\n}",
         "The custom provider file is not valid JSON (line 3, column 13)."},
        {"not an object", "[]",
         "The custom provider file must be a JSON object with an integer \"version\" and an "
         "array \"mocks\"."},
        {"version as text", R"({"version":"2","mocks":[]})",
         "The custom provider file must be a JSON object with an integer \"version\" and an "
         "array \"mocks\"."},
        {"bad element", fixture::file({fixture::definition(fixture::id(1), "A", "uuid"), "7"}),
         "Custom mock at index 1 could not be decoded: the entry must be a JSON object."},
    };
    for (const auto& row : rows) {
        const auto decoded = decodeCustomMockFile(row.bytes);
        ASSERT_FALSE(decoded) << row.name;
        EXPECT_EQ(decoded.error().description(), row.description) << row.name;
    }
    // 3.0 passes as an integer because it has no fraction, unlike the text "2" above. Decoding
    // also accepts a version above 2.
    const auto valid = decodeCustomMockFile(R"({"version":3.0,"mocks":[]})");
    ASSERT_TRUE(valid);
    EXPECT_EQ(valid->version, 3);
}
