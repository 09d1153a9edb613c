/*
 * Tests writing a whole file through a temporary one that takes the target's place on commit.
 * Folder gives each test a scratch directory and lists the temporaries left in it, and most tests
 * end by checking that list or the old content. The cases cover the kinds of target a policy
 * accepts, inputs that must not be overwritten, writes that fail or are abandoned, and the removal
 * of temporaries whose writer has died. They use real FIFOs, sockets, locks and processes.
 */
#include "engine/PathWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using pelto::PathWriter;
using pelto::WritePolicy;

namespace {

class Folder {
public:
    // mkdtemp creates the folder and replaces the X characters in place, so the name has to be a
    // writable array, not a string literal.
    Folder() {
        char name[] = "/tmp/pelto-writer-XXXXXX";
        path_ = ::mkdtemp(name);
    }
    ~Folder() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

    // The names in the folder that are temporary files of a writer.
    std::vector<std::string> temporaries() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(path_)) {
            if (entry.path().filename().string().find(".pelto-") != std::string::npos) {
                found.push_back(entry.path().filename().string());
            }
        }
        // Directory order is unspecified; sorting lets a caller compare the list with a sorted
        // one.
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    fs::path path_;
};

// Opening follows symbolic links, so for a link this returns the text of its target.
std::string contents(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the id of a process that has ended. The waitpid matters: until it is reaped, an ended
// child remains as a zombie and its id still counts as existing.
pid_t deadProcess() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// What each kind of thing at the chosen path becomes, for the window (regular files only) and
// for the command line (FIFOs and character devices too).
TEST(PathWriter, EachKindOfTargetUnderEachPolicy) {
    Folder folder;
    std::ofstream(folder / "file") << "old";
    ::chmod((folder / "file").c_str(), 0640);
    std::ofstream(folder / "target") << "old";
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory.
    fs::create_symlink("target", folder / "link");
    // Its target does not exist yet; writing through the link has to create it there.
    fs::create_symlink("created-through-link", folder / "dangling");
    fs::create_directory(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (folder / "socket").c_str());
    // Binding is what creates the socket's entry in the folder, which two rows below use as a
    // target.
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // A reader, so that opening the FIFO for writing does not wait.
    const int reader = ::open((folder / "fifo").c_str(), O_RDONLY | O_NONBLOCK);

    const struct {
        const char* name;
        fs::path path;
        bool streams;
        std::string reason;  // empty: written
        fs::path readBack{}; // holds "new" afterwards
    } rows[] = {
        {"a new file", folder / "new", false, "", folder / "new"},
        {"a file", folder / "file", false, "", folder / "file"},
        {"a link of this user", folder / "link", false, "", folder / "target"},
        {"a dangling link", folder / "dangling", false, "", folder / "created-through-link"},
        {"a folder", folder / "folder", false, "it is a folder"},
        {"a folder, command line", folder / "folder", true, "it is a folder"},
        {"a FIFO", folder / "fifo", false, "it is not a regular file"},
        {"a FIFO, command line", folder / "fifo", true, ""},
        {"a device", "/dev/null", false, "it is not a regular file"},
        {"a device, command line", "/dev/null", true, ""},
        {"a socket", folder / "socket", false, "it is not a regular file"},
        {"a socket, command line", folder / "socket", true,
         "it is not a file, FIFO or character device"},
        {"a missing folder", folder / "missing" / "x", false,
         "the folder " + (folder / "missing").string() + " does not exist"},
    };
    // The same folder serves all rows, so the final checks on permissions, links and leftovers
    // cover their combined effect.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WritePolicy policy;
        policy.streams = row.streams;
        const auto written = pelto::writeWholeFile(row.path, "new", policy);
        if (row.reason.empty()) {
            ASSERT_TRUE(written) << written.error().description();
        } else {
            ASSERT_FALSE(written);
            // The reason in the table is the middle of the message; the path before it and the
            // full stop after it are added here.
            EXPECT_EQ(written.error().description(),
                      "Unable to write " + row.path.string() + ": " + row.reason + ".");
        }
        if (!row.readBack.empty()) {
            EXPECT_EQ(contents(row.readBack), "new");
        }
    }
    char received[8] = {};
    // Exactly the three bytes of one write: the row that allows streams delivered "new", and the
    // refused row sent nothing. Two writes would have given six, which the buffer could hold.
    EXPECT_EQ(::read(reader, received, sizeof received), 3);
    // The array starts out zeroed, so the received bytes are already a terminated string.
    EXPECT_STREQ(received, "new");
    ::close(reader);
    ::close(socket);
    EXPECT_TRUE(fs::is_symlink(folder / "link")) << "a link stays a link";
    EXPECT_TRUE(fs::is_symlink(folder / "dangling"));
    struct stat info {};
    ASSERT_EQ(::stat((folder / "file").c_str(), &info), 0);
    // The mode was set to 0640 above. The mask removes the file type bits, leaving the permissions
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
    EXPECT_TRUE(folder.temporaries().empty());
}

TEST(PathWriter, InputsAreNeverReplaced) {
    Folder folder;
    std::ofstream(folder / "input") << "source";
    fs::create_symlink("input", folder / "alias");
    const int fd = ::open((folder / "input").c_str(), O_RDONLY);
    WritePolicy policy;
    // The identity is taken from an open descriptor but does not need it afterwards, so the file
    // can be closed before the writes.
    policy.inputs = {*pelto::regularFileIdentity(fd)};
    ::close(fd);
    // The alias has a different path but leads to the same file, so comparing path names would
    // miss it.
    for (const fs::path& path : {folder / "input", folder / "alias"}) {
        const auto written = pelto::writeWholeFile(path, "new", policy);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().reason, "it is the input file");
    }
    EXPECT_EQ(contents(folder / "input"), "source");
}

// An unfinished write leaves the old file; a write that is not committed leaves nothing.
TEST(PathWriter, AFailedOrAbandonedWriteLeavesTheOldFile) {
    Folder folder;
    std::ofstream(folder / "out") << "old";
    {
        auto writer = PathWriter::open(folder / "out");
        ASSERT_TRUE(writer);
        // The bytes go to the descriptor the writer offers, while "out" keeps its old text.
        ASSERT_EQ(::write(writer->fd(), "partial", 7), 7);
        // Passing an error number tells commit that the write went wrong: it must not replace the
        // file, and it reports the system's text for that number.
        const auto committed = writer->commit(EIO);
        ASSERT_FALSE(committed);
        EXPECT_EQ(committed.error().description(),
                  "Unable to write " + (folder / "out").string() + ": Input/output error.");
    }
    {
        // This writer is never committed; leaving the block destroys it, and that has to discard
        // its temporary file.
        auto writer = PathWriter::open(folder / "out");
        ASSERT_TRUE(writer);
        ASSERT_EQ(::write(writer->fd(), "partial", 7), 7);
    }
    EXPECT_EQ(contents(folder / "out"), "old");
    EXPECT_TRUE(folder.temporaries().empty());

    WritePolicy keep;
    keep.replace = false;
    const auto kept = pelto::writeWholeFile(folder / "out", "new", keep);
    ASSERT_FALSE(kept);
    // With replacement switched off, an existing target is an error of its own kind, recognisable
    // by its code.
    EXPECT_EQ(kept.error().code, EEXIST);
    EXPECT_EQ(contents(folder / "out"), "old");
}

// A writer killed mid-write (kill -9) leaves its temporary file; the next writer of the same file
// removes it once its process is gone and no one holds its lock, and nothing else.
TEST(PathWriter, TheNextWriterRemovesTemporariesOfWritersThatDied) {
    Folder folder;
    const std::string dead = std::to_string(deadProcess());
    const std::string alive = std::to_string(::getpid());
    // The order counts: entry 0 is the one to be removed, entry 2 is locked below, and the
    // expected list is everything after the first. The names follow the pattern
    // .<target>.pelto-<process id>-<suffix>.tmp.
    const std::vector<std::string> planted = {
        ".out.pelto-" + dead + "-0123456789ab.tmp",   // stale: removed
        ".out.pelto-" + alive + "-0123456789ab.tmp",  // a writer that runs
        ".out.pelto-" + dead + "-locked000000.tmp",   // locked: a writer elsewhere
        ".other.pelto-" + dead + "-0123456789ab.tmp", // another file's
        ".out.pelto-x-0123456789ab.tmp",              // not ours to judge
    };
    for (const auto& name : planted) {
        std::ofstream(folder / name) << "partial";
    }
    const int held = ::open((folder / planted[2]).c_str(), O_RDONLY);
    // flock belongs to the open file description, so this lock conflicts with another open of the
    // same file even within this process. It protects the entry although the process in its name
    // is gone.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    auto writer = PathWriter::open(folder / "out");
    ASSERT_TRUE(writer);
    const std::string temporary = fs::path(writer->temporaryPath()).filename().string();
    // The name carries the id of the running process, which is how a later writer can tell whether
    // its owner still exists.
    EXPECT_TRUE(temporary.starts_with(".out.pelto-" + alive + "-")) << temporary;
    EXPECT_TRUE(temporary.ends_with(".tmp")) << temporary;
    // Its own temporary file is locked while it writes.
    const int probe = ::open(writer->temporaryPath().c_str(), O_RDONLY);
    // LOCK_NB makes the attempt fail at once; without it the test would wait for a lock that its
    // own writer holds.
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    ::close(probe);
    // Commit also has to clear the writer's own temporary, because the list below contains planted
    // names only.
    ASSERT_TRUE(writer->commit());
    ::close(held);

    // Skips the stale first entry; the other four must survive.
    std::vector<std::string> expected(planted.begin() + 1, planted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.temporaries(), expected);
}

} // namespace
