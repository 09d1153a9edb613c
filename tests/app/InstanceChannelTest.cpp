/*
 * Checks how a second start of the app finds and talks to the one already running: the text form
 * of commands, the name for a display, the lock, the socket and the folder that holds them. The
 * names depend on environment variables, so the tests set these and put them back afterwards. The
 * lock tells whether an app runs, while the socket carries one command and its answer. Failures
 * must tell apart "nothing listens", which may be worth waiting for, from a folder that cannot be
 * used.
 */
#include "app/InstanceChannel.h"

#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using pelto::InstanceCommand;
using pelto::test::ScopedVariable;
using Kind = pelto::InstanceCommand::Kind;

namespace {

// Each command is written as a line and read back, and must come out equal, including the count 25
// of the batch.
TEST(InstanceCommand, LinesRoundTripAndStrangersAreRefused) {
    for (const InstanceCommand& command :
         {InstanceCommand{Kind::show}, InstanceCommand{Kind::palette},
          InstanceCommand{Kind::openQuick}, InstanceCommand{Kind::openBatch, 25},
          InstanceCommand{Kind::openSettings}, InstanceCommand{Kind::quit}}) {
        // The added "\r\n" shows that the parser accepts a line with its ending still on it.
        EXPECT_EQ(pelto::parseInstanceCommandLine(pelto::instanceCommandLine(command) + "\r\n"),
                  command);
    }
    // A batch needs a number, so "open batch" and "open batch x" are both refused, and upper case
    // does not match.
    for (const char* line : {"", "open", "open batch", "open batch x", "rm -rf /", "PALETTE"}) {
        EXPECT_EQ(pelto::parseInstanceCommandLine(line), std::nullopt) << line;
    }
}

// Mend: a start without a display took the one lock of the user and blocked the real start.
TEST(GraphicalSessionName, OneNamePerDisplayAndNoneWithoutOne) {
    struct Row {
        const char* display;
        const char* wayland;
        std::optional<std::string> name;
    };
    // The screen number after the display is dropped, so ":1.0" and ":1" give the same "x11:1" and
    // share one lock. Wayland wins when both are set. Slashes become underscores, since the name
    // becomes part of a file name, and empty variables count as missing.
    const Row rows[] = {
        {":1", nullptr, "x11:1"},
        {":1.0", nullptr, "x11:1"},
        {"localhost:10.0", nullptr, "x11localhost:10"},
        {":1", "wayland-0", "wayland-0"},
        {nullptr, "/run/user/1000/wayland-1", "_run_user_1000_wayland-1"},
        {nullptr, nullptr, std::nullopt},
        {"", "", std::nullopt},
    };
    // A null value removes the variable, which is not the same as setting it to an empty string.
    const auto restore = [](const char* name, const char* value) {
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    };
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Copied into strings because the pointers from getenv may no longer be valid once setenv has
    // changed the variables.
    const std::optional<std::string> savedDisplay =
        display ? std::optional<std::string>(display) : std::nullopt;
    const std::optional<std::string> savedWayland =
        wayland ? std::optional<std::string>(wayland) : std::nullopt;
    for (const Row& row : rows) {
        restore("DISPLAY", row.display);
        restore("WAYLAND_DISPLAY", row.wayland);
        // EXPECT and not ASSERT: a failed row must not leave the test before the variables are put
        // back.
        EXPECT_EQ(pelto::graphicalSessionName(), row.name)
            << (row.display ? row.display : "-") << " " << (row.wayland ? row.wayland : "-");
    }
    restore("DISPLAY", savedDisplay ? savedDisplay->c_str() : nullptr);
    restore("WAYLAND_DISPLAY", savedWayland ? savedWayland->c_str() : nullptr);
}

// Gives each test a runtime folder of its own, so its lock and socket cannot meet those of an app
// running on the same desktop.
class InstanceFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side apart.
        folder_ = std::filesystem::temp_directory_path() /
                  ("pelto-instance-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        previous_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        // A variable that was missing before is removed again, not left empty.
        if (previous_) {
            ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
    std::optional<std::string> previous_;
};

TEST_F(InstanceFolder, TheLockIsExclusiveAndFreedWithItsHolder) {
    ::setenv("DISPLAY", ":7.0", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // The display ":7.0" loses its screen number here too, which gives "x11:7" in the file name.
    EXPECT_EQ(*pelto::instanceSocketPath(), folder_ / "pelto-x11:7.socket");
    EXPECT_FALSE(pelto::instanceIsRunning());
    {
        auto lock = pelto::InstanceLock::tryAcquire();
        // Two levels: the outer value tells whether the attempt could be made, the inner one
        // whether this caller got the lock.
        ASSERT_TRUE(lock && *lock);
        EXPECT_TRUE(pelto::instanceIsRunning());
        std::ifstream pidFile(*pelto::instanceLockPath());
        pid_t holder = 0;
        // The holder's process id stands as text in the lock file.
        pidFile >> holder;
        EXPECT_EQ(holder, ::getpid());
        // Still in the same process, so the lock must also shut out its own holder. The attempt
        // itself succeeds and reports that the lock is taken.
        const auto second = pelto::InstanceLock::tryAcquire();
        ASSERT_TRUE(second);
        EXPECT_FALSE(*second) << "a second app must not start";
        // Ownership goes to the new object. The old one must not free the lock, and the end of the
        // block frees it.
        auto moved = std::move(**lock);
        EXPECT_TRUE(pelto::instanceIsRunning());
    }
    EXPECT_FALSE(pelto::instanceIsRunning());
    const auto again = pelto::InstanceLock::tryAcquire();
    EXPECT_TRUE(again && *again);
}

TEST_F(InstanceFolder, SendingWithoutAnAppSaysNothingListens) {
    const auto reply =
        pelto::sendInstanceCommand(InstanceCommand{Kind::palette}, std::chrono::milliseconds(500));
    // Nobody has bound the socket, and the error says so in a field of its own, so a caller need
    // not read the message text.
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().notListening);
}

TEST_F(InstanceFolder, AnAnswerIsShownWithoutControlCharacters) {
    ::setenv("DISPLAY", ":7", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    const std::string path = pelto::instanceSocketPath()->string();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // Bound and listening before the client starts, so the connection cannot arrive too early.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // What a stranger on the socket would answer: set the terminal's title, clear the screen,
    // ask for a password (the last as an 8-bit control sequence introducer in UTF-8).
    std::thread peer([listener] {
        const int client = ::accept(listener, nullptr, nullptr);
        char request[64];
        [[maybe_unused]] const auto got = ::read(client, request, sizeof request);
        const std::string answer = "\x1b]0;owned\x07\x1b[2J\rPassword: \xc2\x9b\x7f\n";
        [[maybe_unused]] const auto sent = ::write(client, answer.data(), answer.size());
        ::close(client);
    });
    const auto reply =
        pelto::sendInstanceCommand(InstanceCommand{Kind::palette}, std::chrono::seconds(5));
    // Joined before the listener is closed, because the thread uses it in accept, and before the
    // ASSERT, whose early return would destroy a thread that is still joinable and end the
    // program.
    peer.join();
    ::close(listener);
    ASSERT_TRUE(reply) << reply.error().message;
    // Each control byte becomes one "?": the escape, the bell, the second escape and the carriage
    // return. The last three stand for the two bytes c2 9b and the delete character 7f. The
    // closing newline only ends the answer and is dropped.
    EXPECT_EQ(*reply, "?]0;owned??[2J?Password: ???");
}

// Without XDG_RUNTIME_DIR the folder is "pelto-UID" in the shared temporary folder, where another
// user may have made that name first: only a folder of this user with mode 0700 is used.
TEST(InstanceDirectory, ThePrivateFolderIsUsedOnlyWhenItIsThisUsersAlone) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char base[] = "/tmp/pelto-instance-base-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    // Moves the shared temporary folder to one made for this test, so the user's real "pelto-UID"
    // folder is not touched.
    const ScopedVariable temporary("TMPDIR", base);
    const ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
    const std::filesystem::path folder =
        std::filesystem::path(base) / ("pelto-" + std::to_string(::getuid()));
    const std::string refusal = folder.string() +
                                " is not a folder of this user with mode 0700, so another user "
                                "may read or replace what Pelto keeps there; remove it or set "
                                "XDG_RUNTIME_DIR";
    // Each row prepares the folder in its own way and says whether it may be used. The open modes
    // are set with chmod because the umask can take bits away from the mode given to mkdir.
    const struct {
        const char* name;
        void (*make)(const std::filesystem::path& folder);
        bool used;
    } rows[] = {
        {"missing: made with mode 0700", [](const std::filesystem::path&) {}, true},
        {"this user's, mode 0700", [](const auto& f) { ::mkdir(f.c_str(), 0700); }, true},
        {"open to others (0777)",
         [](const auto& f) {
             ::mkdir(f.c_str(), 0700);
             ::chmod(f.c_str(), 0777);
         },
         false},
        {"readable by the group (0750)",
         [](const auto& f) {
             ::mkdir(f.c_str(), 0700);
             ::chmod(f.c_str(), 0750);
         },
         false},
        {"a link to a folder of this user",
         [](const auto& f) {
             ::mkdir((f.string() + ".real").c_str(), 0700);
             ::symlink((f.string() + ".real").c_str(), f.c_str());
         },
         false},
        {"a file", [](const auto& f) { std::ofstream(f.string()) << "x"; }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Removing a link leaves its target in place, so the ".real" folder is cleared separately
        // before the next row.
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(folder.string() + ".real");
        row.make(folder);
        const auto found = pelto::instanceDirectory();
        if (row.used) {
            ASSERT_TRUE(found) << found.error();
            EXPECT_EQ(*found, folder);
            struct stat info {};
            // lstat does not follow links, so this looks at the folder itself. The mask 07777 also
            // covers the set-id and sticky bits, so the mode must be exactly 0700.
            ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0700u);
        } else {
            ASSERT_FALSE(found);
            EXPECT_EQ(found.error(), refusal);
            // The lock lives in the same folder and must be refused with it.
            EXPECT_FALSE(pelto::InstanceLock::tryAcquire());
        }
    }
    std::filesystem::remove_all(base);
}

// A runtime folder that is missing or not a folder is said at once, not after waiting for an app
// that could never listen there.
TEST(InstanceDirectory, AnUnusableRuntimeFolderIsSaidAtOnce) {
    char base[] = "/tmp/pelto-runtime-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    const std::string missing = std::string(base) + "/gone";
    const std::string file = std::string(base) + "/file";
    std::ofstream(file) << "x";
    // A display is named, so a session name can be built and the runtime folder is the only reason
    // left to fail.
    const ScopedVariable display("DISPLAY", ":7");
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const struct {
        std::string runtime;
        std::string message;
    } rows[] = {
        {missing, "XDG_RUNTIME_DIR names " + missing +
                      ", which does not exist; log in again or set it to a folder of your own"},
        {file, "XDG_RUNTIME_DIR names " + file +
                   ", which is not a folder; log in again or set it to a folder of your own"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.runtime);
        const ScopedVariable runtime("XDG_RUNTIME_DIR", row.runtime.c_str());
        const auto reply = pelto::sendInstanceCommand(InstanceCommand{Kind::palette},
                                                      std::chrono::milliseconds(500));
        ASSERT_FALSE(reply);
        // The flag must be false, or a caller would take this for an app that has not started
        // listening yet.
        EXPECT_FALSE(reply.error().notListening) << "nothing to wait for";
        EXPECT_EQ(reply.error().message, row.message);
        const auto lock = pelto::InstanceLock::tryAcquire();
        ASSERT_FALSE(lock);
        // Sending and locking give the same message, so the user reads one explanation whichever
        // comes first.
        EXPECT_EQ(lock.error(), row.message);
        EXPECT_EQ(pelto::deliverToInstance(InstanceCommand{Kind::palette}), 1);
    }
    std::filesystem::remove_all(base);
}

} // namespace
