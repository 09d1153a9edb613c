/*
 * Runs the recipe store against real files in temporary folders and checks both the values it
 * reads back and the exact bytes it leaves on disk. Most cases build a RecipeFolder, fill it with
 * recipes from recipe(), and then compare loadRecipes() with what was stored or look into the raw
 * text. The store under test works by reading, changing and rewriting the whole list, so several
 * cases watch what happens when that reading fails, when two processes do it at once, or when the
 * path is a link. The naming rule for recipes is tested without a file.
 */
#include "BatchFixtures.h"
#include "PeerCheck.h"
#include "batch/LocalBatchRecipeStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pelto;
using namespace pelto::testing;
using namespace std::chrono;

namespace {

// A store on a throw-away XDG data folder.
struct RecipeFolder {
    // Declared before the store because the store's lookup calls dir.path(); members are built in
    // this order and destroyed in reverse. The lookup also captures this, so a RecipeFolder has to
    // stay where it was built.
    TempDir dir;
    LocalBatchRecipeStore store{
        LocalStorage([this](const std::string& name) -> std::optional<std::string> {
            if (name == "XDG_DATA_HOME") {
                return (dir.path() / "data").string();
            }
            // Every other variable reads as unset, so the machine's own environment cannot steer
            // this lookup.
            return std::nullopt;
        })};
    // Spells out the path the store must derive from XDG_DATA_HOME. Tests that plant a file first
    // rely on the two agreeing.
    std::filesystem::path file() const {
        return dir.path() / "data" / "Pelto" / "batch_recipes.json";
    }
    // Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string, not
    // an error.
    std::string contents() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// The default seed is 2^64 - 1, the largest unsigned 64-bit value. A detour through a double would
// round it to 18446744073709551616, so any such loss shows up in the comparisons.
BatchRecipe recipe(std::string name, std::uint64_t seed = 18446744073709551615ULL) {
    BatchRecipe recipe;
    // A fresh id per call, so two recipes with the same name still count as different ones.
    recipe.id = randomUUID(GenerationContext{}, "");
    recipe.name = std::move(name);
    recipe.updatedAt = sys_days{year{2026} / December / 13} + hours{9} + minutes{30};
    // The line feed, quotes and control character all need escaping in JSON, and the slash is
    // expected to be written escaped too.
    recipe.sourceText = "CREATE TABLE users (id UUID);\n\"quoted\" / \x01";
    recipe.rowCount = 25;
    recipe.outputFormat = "SQL";
    recipe.contract = {seed, {{"id", true, false, 0}, {"company", false, true, 25}}};
    recipe.providerIDsByField = {{"id", *Uuid::parse("10000000-0000-4000-8000-00000000000a")}};
    return recipe;
}

} // namespace

TEST(BatchRecipes, FirstSaveCreatesTheFileAndSavesStackNewestFirst) {
    RecipeFolder folder;
    // A file that does not exist yet loads as an empty list, not as an error.
    EXPECT_TRUE(folder.store.loadRecipes()->empty());
    const auto first = recipe("Users Dataset Contract");
    auto stored = folder.store.storeRecipe(first);
    ASSERT_TRUE(stored) << stored.error().description();
    const auto second = recipe("Users Dataset Contract");
    stored = folder.store.storeRecipe(second);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (std::vector<BatchRecipe>{second, first}));
    EXPECT_EQ(*folder.store.loadRecipes(), *stored);
    // Saving a recipe with an existing id replaces it in front.
    auto renamed = first;
    renamed.name = "Renamed";
    // The renamed copy carries the id of the older recipe, so [second, first] becomes [renamed,
    // second]: moved to the front, with no third entry.
    EXPECT_EQ(*folder.store.storeRecipe(renamed), (std::vector<BatchRecipe>{renamed, second}));
}

TEST(BatchRecipes, FileFormIsSortedPrettyAndExact) {
    RecipeFolder folder;
    auto one = recipe("Id Dataset Contract");
    // Given in lower case on purpose: the file must hold the upper-case form.
    one.id = *Uuid::parse("0a1b2c3d-0000-4000-8000-00000000abcd");
    ASSERT_TRUE(folder.store.storeRecipe(one));
    const std::string text = folder.contents();
    // Keys sorted at every level, upper-case UUIDs, whole-second UTC dates, the full seed.
    const char* inOrder[] = {"\"contract\"",
                             "\"fieldRules\"",
                             "\"fieldName\"",
                             "\"isNullable\"",
                             "\"isUnique\"",
                             "\"seed\" : 18446744073709551615",
                             "\"id\" : \"0A1B2C3D-0000-4000-8000-00000000ABCD\"",
                             "\"name\"",
                             "\"outputFormat\"",
                             "\"providerIDsByField\"",
                             "10000000-0000-4000-8000-00000000000A",
                             "\"rowCount\" : 25",
                             "\"sourceText\"",
                             "\\/",
                             "\"updatedAt\" : \"2026-12-13T09:30:00Z\""};
    // Each search starts where the previous piece was found, so the pieces must appear in this
    // order and not merely somewhere in the text.
    std::size_t at = 0;
    for (const char* piece : inOrder) {
        const auto found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
        at = found;
    }
    // The line feed inside sourceText is escaped in JSON, so a raw one can only come from the
    // pretty layout.
    EXPECT_NE(text.find('\n'), std::string::npos);
    // What was written reads back the same.
    EXPECT_EQ(*folder.store.loadRecipes(), std::vector<BatchRecipe>{one});
}

TEST(BatchRecipes, UnreadableFilesAreNeverOverwritten) {
    // One valid document, from which most of the bad contents below differ in a single spot, so
    // each refusal has one cause.
    const auto valid = encodeRecipes({recipe("A")}).dump();
    std::string fractional = valid;
    fractional.replace(fractional.find("09:30:00Z"), 9, "09:30:00.5Z");
    auto missingKey = nlohmann::json::parse(valid);
    missingKey[0].erase("rowCount");
    auto wrongType = nlohmann::json::parse(valid);
    wrongType[0]["contract"]["seed"] = "1";
    auto tooBig = valid;
    // The number becomes 2^64, one more than the seed's type can hold, which is why the edit is
    // made in the text.
    tooBig.replace(tooBig.find("18446744073709551615"), 20, "18446744073709551616");
    const struct {
        const char* name;
        std::string content;
        std::string message;
    } table[] = {
        {"fractional seconds", fractional,
         "The recipe file could not be read: \"updatedAt\" must be an ISO 8601 date."},
        {"missing key", missingKey.dump(),
         "The recipe file could not be read: \"rowCount\" is missing."},
        {"wrong type", wrongType.dump(),
         "The recipe file could not be read: \"seed\" must be an integer from 0 to "
         "18446744073709551615."},
        {"seed beyond 64 bits", tooBig,
         "The recipe file could not be read: \"seed\" must be an integer from 0 to "
         "18446744073709551615."},
        {"not JSON", "[{\"id\":", "The recipe file could not be read: it is not valid JSON."},
        {"invalid UTF-8", "[\"\xC3\x28\"]",
         "The recipe file could not be read: it is not valid JSON."},
        {"object at top", "{}",
         "The recipe file could not be read: the file must hold an array of recipes."},
    };
    for (const auto& row : table) {
        RecipeFolder folder;
        std::filesystem::create_directories(folder.file().parent_path());
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the store reads it.
        std::ofstream(folder.file(), std::ios::binary) << row.content;
        const auto loaded = folder.store.loadRecipes();
        ASSERT_FALSE(loaded) << row.name;
        EXPECT_EQ(loaded.error().description(), row.message) << row.name;
        // Storing has to read the list first, so it fails with the same message as loading and the
        // planted bytes stay as they were.
        const auto saved = folder.store.storeRecipe(recipe("B"));
        ASSERT_FALSE(saved) << row.name;
        EXPECT_EQ(saved.error().description(), row.message) << row.name;
        EXPECT_EQ(folder.contents(), row.content) << row.name;
    }
}

TEST(BatchRecipes, ControlCharactersRoundTrip) {
    RecipeFolder folder;
    auto hostile = recipe("All controls");
    // Starts at 0, so the text also holds a NUL in its middle; pushing single characters keeps it,
    // where a C string would end there.
    for (int c = 0; c < 0x20; ++c) {
        hostile.sourceText.push_back(static_cast<char>(c));
    }
    hostile.sourceText += "\x7f\\\"";
    hostile.providerIDsByField["na\x01me"] = hostile.id;
    ASSERT_TRUE(folder.store.storeRecipe(hostile));
    EXPECT_EQ(*folder.store.loadRecipes(), std::vector<BatchRecipe>{hostile});
}

// Words are split at spaces and not at underscores, and everything after a word's first letter is
// lowered: "ORDER items" gives "Order Items", "createdAt" gives "Createdat". An empty table name
// counts as none, and the first field's name is used in its place.
TEST(BatchRecipes, Names) {
    using K = FieldValueKind;
    const struct {
        std::optional<std::string> table;
        std::vector<FieldMapping> mappings;
        const char* name;
    } table[] = {
        {std::string("users"), {}, "Users Dataset Contract"},
        {std::string("user_accounts"), {}, "User_accounts Dataset Contract"},
        {std::string("ORDER items"), {}, "Order Items Dataset Contract"},
        {std::nullopt, {mapping("id", K::string, std::nullopt)}, "Id Dataset Contract"},
        {std::string(""),
         {mapping("createdAt", K::string, std::nullopt)},
         "Createdat Dataset Contract"},
        {std::nullopt, {}, "Dataset Contract"},
        {std::nullopt, {mapping("", K::string, std::nullopt)}, "Dataset Contract"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(recipeName(row.table, row.mappings), row.name);
    }
}

// Two processes storing at once: each store reads the file under the lock, so none is lost.
TEST(BatchRecipes, TwoProcessesStoringAtOnceKeepEveryRecipe) {
    RecipeFolder folder;
    constexpr int each = 30;
    // Forked after the folder exists, so both processes work on the same file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    bool stored = true;
    for (int i = 0; i < each; ++i) {
        // Ids of their own: after fork both processes would draw the same random ones.
        auto next = recipe(child == 0 ? "child" : "parent");
        char id[40];
        // The parent uses 0 to 29 and the child 100 to 129, printed as hex, so no save replaces
        // another's recipe. The text takes 36 characters and its terminator.
        std::snprintf(id, sizeof id, "b0000000-0000-4000-8000-%012x", (child == 0) * 100 + i);
        next.id = *Uuid::parse(id);
        stored = stored && folder.store.storeRecipe(next);
    }
    // _exit skips destructors, so the child neither deletes the shared folder nor goes on to run
    // the remaining tests.
    if (child == 0) {
        ::_exit(stored ? 0 : 1);
    }
    int status = 0;
    // The list is counted only after the child has ended, when all 60 saves are done.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(stored);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto recipes = folder.store.loadRecipes();
    ASSERT_TRUE(recipes);
    EXPECT_EQ(recipes->size(), 2u * each);
}

// A dotfile set-up links the file to a repository of the user's: the link stays, its target
// gets the recipes.
TEST(BatchRecipes, ALinkedFileIsWrittenThroughItsLink) {
    RecipeFolder folder;
    std::filesystem::create_directories(folder.file().parent_path());
    const auto target = folder.dir.path() / "dotfiles-recipes.json";
    std::ofstream(target) << "[]";
    std::filesystem::create_symlink(target, folder.file());
    ASSERT_TRUE(folder.store.storeRecipe(recipe("Linked")));
    // Writing a new file over the path would have replaced the link. With the link still there,
    // the text read through it below comes from the target.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file()));
    EXPECT_NE(folder.contents().find("\"Linked\""), std::string::npos);
}
