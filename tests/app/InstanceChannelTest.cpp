/*
 * Checks how one start of the program finds and addresses another: the text form of a command, the
 * session name taken from the display variables, the lock, and the client's error when nobody
 * listens. The session name becomes part of the socket's file name, so each display has its own
 * socket. The environment belongs to the whole process, so the tests that need other paths point
 * XDG_RUNTIME_DIR at a folder of their own and put the old value back.
 */
#include "app/InstanceChannel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using pelto::InstanceCommand;
using Kind = pelto::InstanceCommand::Kind;

namespace {

TEST(InstanceCommand, LinesRoundTripAndStrangersAreRefused) {
    // The line end is added here because the parser has to accept a line as it comes off the
    // socket. The batch command also proves that its number survives the trip.
    for (const InstanceCommand& command :
         {InstanceCommand{Kind::show}, InstanceCommand{Kind::palette},
          InstanceCommand{Kind::openQuick}, InstanceCommand{Kind::openBatch, 25},
          InstanceCommand{Kind::openSettings}, InstanceCommand{Kind::quit}}) {
        EXPECT_EQ(pelto::parseInstanceCommandLine(pelto::instanceCommandLine(command) + "\r\n"),
                  command);
    }
    // "open batch" without a number is refused, not given a default, and "PALETTE" shows that case
    // matters.
    for (const char* line : {"", "open", "open batch", "open batch x", "rm -rf /", "PALETTE"}) {
        EXPECT_EQ(pelto::parseInstanceCommandLine(line), std::nullopt) << line;
    }
}

// Mend: a start without a display took the one lock of the user and blocked the real start.
TEST(GraphicalSessionName, OneNamePerDisplayAndNoneWithoutOne) {
    // A null pointer stands for a variable that is not set, which is tried apart from one set to
    // an empty text. Both give no name.
    struct Row {
        const char* display;
        const char* wayland;
        std::optional<std::string> name;
    };
    // The screen number is dropped, so ":1" and ":1.0" share the name "x11:1". Wayland wins when
    // both variables are set, and the slashes of a full socket path become underscores so that the
    // name fits in a file name.
    const Row rows[] = {
        {":1", nullptr, "x11:1"},
        {":1.0", nullptr, "x11:1"},
        {"localhost:10.0", nullptr, "x11localhost:10"},
        {":1", "wayland-0", "wayland-0"},
        {nullptr, "/run/user/1000/wayland-1", "_run_user_1000_wayland-1"},
        {nullptr, nullptr, std::nullopt},
        {"", "", std::nullopt},
    };
    const auto restore = [](const char* name, const char* value) {
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    };
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Copied into strings because the pointers from getenv may no longer hold the old values once
    // setenv has run.
    const std::optional<std::string> savedDisplay =
        display ? std::optional<std::string>(display) : std::nullopt;
    const std::optional<std::string> savedWayland =
        wayland ? std::optional<std::string>(wayland) : std::nullopt;
    for (const Row& row : rows) {
        restore("DISPLAY", row.display);
        restore("WAYLAND_DISPLAY", row.wayland);
        EXPECT_EQ(pelto::graphicalSessionName(), row.name)
            << (row.display ? row.display : "-") << " " << (row.wayland ? row.wayland : "-");
    }
    restore("DISPLAY", savedDisplay ? savedDisplay->c_str() : nullptr);
    restore("WAYLAND_DISPLAY", savedWayland ? savedWayland->c_str() : nullptr);
}

// Gives each test an empty runtime folder, so that neither the lock nor the socket of a running
// app gets in the way.
class InstanceFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run side by side apart.
        folder_ = std::filesystem::temp_directory_path() /
                  ("pelto-instance-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        previous_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        if (previous_) {
            ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
    // Empty when the variable was not set before, in which case TearDown removes it instead of
    // setting it to an empty text.
    std::optional<std::string> previous_;
};

TEST_F(InstanceFolder, TheLockIsExclusiveAndFreedWithItsHolder) {
    ::setenv("DISPLAY", ":7.0", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(pelto::instanceSocketPath(), folder_ / "pelto-x11:7.socket");
    EXPECT_FALSE(pelto::instanceIsRunning());
    {
        // The inner block sets the lifetime of the lock: leaving it is the only release in this
        // test.
        auto lock = pelto::InstanceLock::tryAcquire();
        ASSERT_TRUE(lock);
        EXPECT_TRUE(pelto::instanceIsRunning());
        std::ifstream pidFile(pelto::instanceLockPath());
        // Starts at 0, which is no process id of ours, so an unreadable lock file fails the
        // comparison.
        pid_t holder = 0;
        pidFile >> holder;
        EXPECT_EQ(holder, ::getpid());
        // The second attempt comes from the same process, so a lock that is merely held per
        // process would not pass.
        EXPECT_FALSE(pelto::InstanceLock::tryAcquire()) << "a second app must not start";
        // Moving hands the lock over without a gap; it is freed when the block ends.
        auto moved = std::move(*lock);
        EXPECT_TRUE(pelto::instanceIsRunning());
    }
    EXPECT_FALSE(pelto::instanceIsRunning());
    EXPECT_TRUE(pelto::InstanceLock::tryAcquire());
}

TEST_F(InstanceFolder, SendingWithoutAnAppSaysNothingListens) {
    const auto reply =
        pelto::sendInstanceCommand(InstanceCommand{Kind::palette}, std::chrono::milliseconds(500));
    // The error has to say that nothing listens, which callers can tell from other failures.
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().notListening);
}

} // namespace
