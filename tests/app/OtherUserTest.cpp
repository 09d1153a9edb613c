// Another local user against this one: what they can plant in a shared temporary folder (the
// instance folder made first, links to this user's files) is refused, and this user's files
// stay as they were. Needs root, to act as the second user that scripts/bootstrap creates.
#include "app/InstanceChannel.h"
#include "batch/OutputExport.h"
#include "batch/OutputTarget.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using pelto::test::ScopedVariable;

namespace {

constexpr const char* intruderName = "pelto-intruder-test";

std::string contents(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OtherUser : public ::testing::Test {
protected:
    void SetUp() override {
        const passwd* intruder = ::getpwnam(intruderName);
        if (::geteuid() != 0 || !intruder) {
            GTEST_SKIP() << "needs root and the user " << intruderName << " (scripts/bootstrap)";
        }
        intruderUid_ = intruder->pw_uid;
        intruderGid_ = intruder->pw_gid;
        // A shared temporary folder like /tmp (sticky, open to all) and a private home.
        char base[] = "/tmp/pelto-other-user-XXXXXX";
        ASSERT_NE(::mkdtemp(base), nullptr);
        base_ = base;
        ::chmod(base, 0755);
        shared_ = base_ / "tmp";
        home_ = base_ / "home";
        ASSERT_EQ(::mkdir(shared_.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(shared_.c_str(), 01777), 0);
        ASSERT_EQ(::mkdir(home_.c_str(), 0700), 0);
        secret_ = home_ / "secret";
        std::ofstream(secret_) << "this user's own data\n";
        ::chmod(secret_.c_str(), 0600);
    }
    void TearDown() override {
        if (!base_.empty()) {
            fs::remove_all(base_);
        }
    }

    // Runs `plant` as the other user, in a child process.
    void asIntruder(const std::function<bool()>& plant) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(intruderGid_) != 0 ||
                ::setuid(intruderUid_) != 0) {
                ::_exit(3);
            }
            ::_exit(plant() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the planting failed";
    }

    void expectSecretUnchanged() {
        EXPECT_EQ(contents(secret_), "this user's own data\n");
        struct stat info {};
        ASSERT_EQ(::lstat(secret_.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }

    uid_t intruderUid_ = 0;
    gid_t intruderGid_ = 0;
    fs::path base_, shared_, home_, secret_;
};

// Without XDG_RUNTIME_DIR (su, ssh, cron) the instance folder is "pelto-UID" in the temporary
// folder. The other user makes it first, with the lock file name linked to this user's file and
// a socket of their own: the start refuses to use the folder, so the lock write never truncates
// that file and no request or answer goes through the other user's hands.
TEST_F(OtherUser, AnInstanceFolderMadeByAnotherUserIsRefused) {
    const ScopedVariable temporary("TMPDIR", shared_.c_str());
    const ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
    const ScopedVariable display("DISPLAY", ":97");
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const fs::path folder = shared_ / ("pelto-" + std::to_string(::getuid()));
    const std::string secret = secret_.string();
    const struct {
        const char* name;
        mode_t mode;
    } rows[] = {{"open to all", 0777}, {"closed to others", 0700}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(folder);
        asIntruder([&] {
            return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), row.mode) == 0 &&
                   ::symlink(secret.c_str(), (folder / "pelto-x11:97.lock").c_str()) == 0;
        });
        const auto lock = pelto::InstanceLock::tryAcquire();
        ASSERT_FALSE(lock);
        EXPECT_NE(lock.error().find(folder.string() + " is not a folder of this user"),
                  std::string::npos)
            << lock.error();
        EXPECT_FALSE(pelto::instanceIsRunning());
        const auto reply = pelto::sendInstanceCommand(
            pelto::InstanceCommand{pelto::InstanceCommand::Kind::openQuick},
            std::chrono::milliseconds(500));
        ASSERT_FALSE(reply);
        EXPECT_FALSE(reply.error().notListening);
        EXPECT_EQ(pelto::deliverToInstance(
                      pelto::InstanceCommand{pelto::InstanceCommand::Kind::openQuick}),
                  1);
        expectSecretUnchanged();
    }
}

// A link that the other user planted in the shared folder, named as this user's `-o` or export
// target, would redirect the write to this user's file (the kernel's protected-symlink rule does
// not see links followed by the program itself). Both writers refuse it; this user's own link
// there is followed.
TEST_F(OtherUser, ALinkPlantedByAnotherUserIsNotFollowed) {
    const fs::path planted = shared_ / "report.json";
    const std::string secret = secret_.string();
    asIntruder([&] { return ::symlink(secret.c_str(), planted.c_str()) == 0; });
    const std::string reason = "the symbolic link " + planted.string() + " belongs to another user";

    const auto exported = pelto::writeExport(planted, "[]\n");
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error().description(),
              "Unable to write " + planted.string() + ": " + reason + ".");
    const auto target = pelto::openOutputTarget(planted);
    ASSERT_FALSE(target);
    EXPECT_EQ(target.error().reason, reason);
    expectSecretUnchanged();

    // A link of this user's in a folder the other user owns could be swapped by them.
    const fs::path theirs = shared_ / "theirs";
    asIntruder([&] { return ::mkdir(theirs.c_str(), 0777) == 0; });
    ::chmod(theirs.c_str(), 0777);
    const fs::path ownLinkThere = theirs / "out.json";
    ASSERT_EQ(::symlink(secret.c_str(), ownLinkThere.c_str()), 0);
    const auto swappable = pelto::openOutputTarget(ownLinkThere);
    ASSERT_FALSE(swappable);
    EXPECT_EQ(swappable.error().reason, "the symbolic link " + ownLinkThere.string() + " is in " +
                                            theirs.string() + ", which belongs to another user");
    expectSecretUnchanged();

    const fs::path own = shared_ / "mine.json";
    ASSERT_EQ(::symlink(secret.c_str(), own.c_str()), 0);
    ASSERT_TRUE(pelto::writeExport(own, "[]\n"));
    EXPECT_EQ(contents(secret_), "[]\n") << "this user's own link is followed";
    EXPECT_TRUE(fs::is_symlink(own));
}

} // namespace
