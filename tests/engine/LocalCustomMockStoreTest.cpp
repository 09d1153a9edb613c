/*
 * Checks how custom mock definitions are kept in a JSON file below the XDG data directory.
 * DataHome supplies a temporary directory and a storage object whose environment lookup points
 * there, so the user's own data stays out of reach. The tests go through load, save and update,
 * and look at the file directly where its bytes or its link matter. Failures are compared as
 * message texts.
 */
#include "engine/LocalCustomMockStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace pelto;
namespace fs = std::filesystem;

namespace {

// A data home of its own under the system's temporary folder, removed afterwards.
struct DataHome {
    // The path member has a default initializer, which runs before this body, so the name is
    // already complete here.
    DataHome() { fs::create_directories(path); }
    ~DataHome() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    LocalStorage storage() const {
        // The lookup captures the folder as a string of its own, so the storage does not depend on
        // this object's members. Any variable other than XDG_DATA_HOME counts as unset.
        return LocalStorage([folder = path.string()](const std::string& name) {
            return name == "XDG_DATA_HOME" ? std::optional<std::string>(folder) : std::nullopt;
        });
    }
    fs::path file() const { return path / "Pelto" / "custom_mocks.json"; }
    // Returns the raw bytes, for comparison with the encoder's output; a file that cannot be
    // opened gives an empty string.
    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // The test's name keeps tests in parallel processes apart. current_test_info() is null outside
    // a running test, so a DataHome can be made only inside one.
    fs::path path =
        fs::temp_directory_path() /
        ("pelto-store-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

} // namespace

TEST(LocalCustomMockStore, NoFileIsAnEmptyVersionOneFileAndCreatesNothing) {
    DataHome home;
    LocalCustomMockStore store(home.storage());
    const auto file = store.load();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->version, 1);
    EXPECT_TRUE(file->mocks.empty());
    EXPECT_FALSE(fs::exists(home.path / "Pelto")) << "reading prepares no folder";
}

TEST(LocalCustomMockStore, SaveCreatesTheFolderAndWritesWhatLoadReads) {
    DataHome home;
    LocalCustomMockStore store(home.storage());
    CustomMockDefinition definition;
    definition.id = *Uuid::parse("a0000000-0000-4000-8000-000000000001");
    definition.displayName = "Coffee";
    definition.searchTokens = {"coffee"};
    definition.values = std::vector<std::string>{"Latte"};
    const CustomMockFile written{2, {definition}};
    ASSERT_TRUE(store.save(written));
    // Compares the whole file with the encoder's output, so a change of layout fails here even if
    // load would still accept it.
    EXPECT_EQ(home.read(), prettyPrintedJSON(encodeCustomMockFile(written)));
    EXPECT_NE(home.read().find("\"A0000000-0000-4000-8000-000000000001\""), std::string::npos)
        << "UUIDs upper-case";
    const auto read = store.load();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, written);
}

TEST(LocalCustomMockStore, FailuresAreMessages) {
    {
        // With a lookup that finds no variable at all, both directions must fail with the same
        // message.
        LocalCustomMockStore store(LocalStorage([](const std::string&) { return std::nullopt; }));
        ASSERT_FALSE(store.load());
        EXPECT_EQ(store.load().error().description(), "Unable to resolve the XDG data directory.");
        ASSERT_FALSE(store.save({}));
        EXPECT_EQ(store.save({}).error().description(),
                  "Unable to resolve the XDG data directory.");
    }
    {
        // A dangling link where the file should be: reported, never treated as "no file".
        DataHome home;
        fs::create_directories(home.file().parent_path());
        // nowhere.json is never created: the link itself exists, but opening through it reports
        // that there is no such file.
        fs::create_symlink(home.path / "nowhere.json", home.file());
        LocalCustomMockStore store(home.storage());
        const auto file = store.load();
        ASSERT_FALSE(file);
        EXPECT_EQ(file.error().description(),
                  "Unable to read " + home.file().string() + ": No such file or directory.");
    }
}

// Two processes adding providers at once through update(): the second reads the first's file
// under the lock, so both count. A linked file stays a link and its target is written.
TEST(LocalCustomMockStore, UpdatesFromTwoProcessesAreBothKeptThroughALink) {
    DataHome home;
    fs::create_directories(home.file().parent_path());
    const fs::path target = home.path / "dotfiles-custom_mocks.json";
    // The stream is closed within this statement, before the fork; buffered text still open across
    // it could be written by both processes.
    std::ofstream(target) << R"({"version": 2, "mocks": []})";
    fs::create_symlink(target, home.file());
    constexpr int each = 30;
    // Forking before the store is constructed gives each process its own store on the same file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    LocalCustomMockStore store(home.storage());
    bool updated = true;
    for (int i = 0; i < each; ++i) {
        // After a first failure the && skips the remaining updates, and the flag stays false until
        // the end.
        updated = updated && store.update([&](CustomMockFile file) {
            CustomMockDefinition definition;
            char id[40];
            // The child numbers its entries 100 to 129 and the parent 0 to 29, so no two ids
            // collide. The number is printed in hexadecimal: the child's first id ends in 064.
            std::snprintf(id, sizeof id, "a0000000-0000-4000-8000-%012x", (child == 0) * 100 + i);
            definition.id = *Uuid::parse(id);
            definition.displayName = (child == 0 ? "Child " : "Parent ") + std::to_string(i);
            definition.searchTokens = {"x"};
            definition.values = std::vector<std::string>{"x"};
            file.mocks.push_back(definition);
            return Expected<CustomMockFile, CustomMockStoreError>(std::move(file));
        });
    }
    // The child must leave through _exit: a normal return would run DataHome's destructor and
    // delete the folder while the parent is using it, and would go on into the test runner.
    if (child == 0) {
        ::_exit(updated ? 0 : 1);
    }
    int status = 0;
    // Waiting first means that the child's updates are finished before the file is loaded and
    // counted.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(updated);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto file = store.load();
    ASSERT_TRUE(file) << file.error().description();
    // 30 entries from each process make 60; a lost update would leave fewer.
    EXPECT_EQ(file->mocks.size(), 2u * each);
    EXPECT_TRUE(fs::is_symlink(home.file()));
}
