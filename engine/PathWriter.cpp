/*
 * Writes a file by filling a temporary beside the target and renaming it over the target in
 * commit(), or by writing straight into a FIFO or character device. open() first follows the links
 * of the path, then picks one of the two ways by the type of what it finds. An empty temporary_
 * marks the straight way, and both commit() and the destructor branch on it. The caller writes to
 * fd() and then calls commit() with the errno of its own failure, or 0; writeWholeFile() runs that
 * sequence for bytes in memory. Errors name the path as the caller gave it, not where the links
 * led.
 */
#include "PathWriter.h"

#include "Random.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pelto {

namespace fs = std::filesystem;

namespace {

constexpr int maximumLinkHops = 40; // as the kernel's own limit
// Shared by open(), which builds the names, and removeStaleTemporaries(), which takes them apart:
// both must agree on the format.
constexpr std::string_view temporaryMarker = ".pelto-";
constexpr std::string_view temporaryEnding = ".tmp";

WriteError failure(const fs::path& path, std::string reason) {
    return WriteError{path.string(), std::move(reason)};
}

WriteError systemFailure(const fs::path& path, int error) {
    return WriteError{path.string(), std::strerror(error), error};
}

// Another user could swap what this one names: a link of theirs, or one in a folder they own.
bool trustedOwner(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

// Where `path` leads when its links are followed one at a time (so a dangling link still names
// the file to create), refusing any link that someone other than this user or root could have
// placed or could swap.
Expected<fs::path, WriteError> followTrustedLinks(const fs::path& shown) {
    std::error_code code;
    // Absolute, so that the walk over the parent folders ends at the root and a bare name such as
    // "a.txt" still has a folder for its temporary. No link is resolved by this step.
    fs::path path = fs::absolute(shown, code);
    if (code) {
        return unexpected(failure(shown, code.message()));
    }
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            // Nothing has this name: it is the file to create. A missing folder also ends here and
            // is reported by open() when the temporary cannot be made.
            if (errno == ENOENT) {
                return path;
            }
            return unexpected(systemFailure(shown, errno));
        }
        if (!S_ISLNK(info.st_mode)) {
            return path;
        }
        // 40 links are followed; a 41st, met with hops at 40, gives ELOOP, so a circle of links
        // ends too.
        if (hops == maximumLinkHops) {
            return unexpected(systemFailure(shown, ELOOP));
        }
        if (!trustedOwner(info.st_uid)) {
            return unexpected(
                failure(shown, "the symbolic link " + path.string() + " belongs to another user"));
        }
        for (fs::path folder = path.parent_path();; folder = folder.parent_path()) {
            struct stat folderInfo {};
            if (::lstat(folder.c_str(), &folderInfo) == 0 && !trustedOwner(folderInfo.st_uid)) {
                return unexpected(failure(shown, "the symbolic link " + path.string() + " is in " +
                                                     folder.string() +
                                                     ", which belongs to another user"));
            }
            // The parent of "/" is "/" itself, which ends the walk after the root has been
            // checked.
            if (folder == folder.parent_path()) {
                break;
            }
        }
        const fs::path target = fs::read_symlink(path, code);
        if (code) {
            return unexpected(failure(shown, code.message()));
        }
        // A relative target counts from the folder of its link: "/a/b/link" to "../c" becomes
        // "/a/b/../c".
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
}

// Twelve hex digits from the low 48 bits of one random draw, lowest digit first: bits ending in
// 0x1A start the suffix with "a1".
std::string randomSuffix() {
    static constexpr char hex[] = "0123456789abcdef";
    std::uint64_t bits = secureRandom64();
    std::string suffix;
    for (int i = 0; i < 12; ++i, bits >>= 4) {
        suffix += hex[bits & 0x0F];
    }
    return suffix;
}

bool processIsGone(std::string_view pidText) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    // The whole text must be a positive number. "12x", an empty text or 0 counts as still running,
    // so the file stays; kill() would also take 0 or a negative number as a process group.
    if (error != std::errc() || end != pidText.data() + pidText.size() || pid <= 0) {
        return false;
    }
    // Signal 0 delivers nothing and only asks whether the process exists. A process of another
    // user fails with EPERM instead of ESRCH and so counts as running.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes ".NAME.pelto-PID-RANDOM.tmp" files in `folder` whose writer is gone: its process no
// longer runs and nobody holds the lock a writer keeps on its file (a writer in another PID
// namespace still does). Only this user's regular files are touched.
void removeStaleTemporaries(const fs::path& folder, const std::string& name) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) {
        return;
    }
    const std::string prefix = "." + name + std::string(temporaryMarker);
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view entryName = entry->d_name;
        if (!entryName.starts_with(prefix) || !entryName.ends_with(temporaryEnding)) {
            continue;
        }
        // For "a.csv" and process 812 the name starts ".a.csv.pelto-812-", so the rest starts
        // "812-" and the text before its first dash is the process number.
        const std::string_view rest = entryName.substr(prefix.size());
        const auto dash = rest.find('-');
        if (dash == std::string_view::npos || !processIsGone(rest.substr(0, dash))) {
            continue;
        }
        // O_NONBLOCK keeps a FIFO of this name from stalling the open, and O_NOFOLLOW refuses a
        // link. The checks below then look at the opened file, not at the name.
        const int fd = ::openat(::dirfd(directory), entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(directory);
}

} // namespace

std::optional<FileIdentity> regularFileIdentity(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

// For a regular target only the type, mode and identity are read here; its content stays untouched
// until the rename in commit(). Whether an existing file may be replaced is also left to commit().
Expected<PathWriter, WriteError> PathWriter::open(const fs::path& path, const WritePolicy& policy) {
    const auto resolved = followTrustedLinks(path);
    if (!resolved) {
        return unexpected(resolved.error());
    }
    fs::path final = *resolved;
    struct stat info {};
    bool exists = ::lstat(final.c_str(), &info) == 0;
    const std::string notAllowed =
        policy.streams ? "it is not a file, FIFO or character device" : "it is not a regular file";
    // A link of /proc (/dev/stdout is /proc/self/fd/1) names a pipe as "pipe:[1234]", which only
    // the kernel can open: the trusted chain ends at that link, opened through it.
    int openFlags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC;
    struct stat followed {};
    // The links of /dev/stdout end at a name like "/proc/self/fd/pipe:[1234]", which lstat does
    // not find, while stat on the caller's path reaches the pipe itself.
    if (!exists && policy.streams && ::stat(path.c_str(), &followed) == 0 &&
        (S_ISFIFO(followed.st_mode) || S_ISCHR(followed.st_mode))) {
        final = path;
        info = followed;
        exists = true;
        // The caller's path is itself a link here, which O_NOFOLLOW would refuse.
        openFlags &= ~O_NOFOLLOW;
    }
    if (exists && S_ISDIR(info.st_mode)) {
        return unexpected(failure(path, "it is a folder"));
    }
    if (exists && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
        if (!policy.streams) {
            return unexpected(failure(path, notAllowed));
        }
        // Nothing to replace: a reader takes the bytes as they come.
        const int fd = ::open(final.c_str(), openFlags);
        if (fd < 0) {
            return unexpected(systemFailure(path, errno));
        }
        // The name may lead to something else by now, so the type is checked again on the
        // descriptor. The open neither creates nor truncates, so a regular file met here is left
        // unchanged.
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || (!S_ISFIFO(opened.st_mode) && !S_ISCHR(opened.st_mode))) {
            ::close(fd);
            return unexpected(failure(path, notAllowed));
        }
        return PathWriter(fd, path.string(), final.string(), {}, true);
    }
    if (exists && !S_ISREG(info.st_mode)) {
        return unexpected(failure(path, notAllowed));
    }
    if (exists) {
        for (const auto& input : policy.inputs) {
            if (input == FileIdentity{info.st_dev, info.st_ino}) {
                return unexpected(failure(path, "it is the input file"));
            }
        }
    }
    // The temporary goes beside the target because a rename cannot cross file systems.
    const fs::path folder = final.parent_path();
    const std::string name = final.filename().string();
    removeStaleTemporaries(folder, name);
    const std::string stem = (folder / ("." + name)).string() + std::string(temporaryMarker) +
                             std::to_string(::getpid()) + "-";
    std::string temporary;
    int fd = -1;
    // O_EXCL makes a taken name fail with EEXIST, the one error worth another suffix; any other
    // ends the loop, and its errno is read below.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = stem + randomSuffix() + std::string(temporaryEnding);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        if (errno == ENOENT) {
            return unexpected(failure(path, "the folder " + folder.string() + " does not exist"));
        }
        return unexpected(systemFailure(path, errno));
    }
    // Held until the commit: the mark of a writer that still runs.
    ::flock(fd, LOCK_EX);
    // The mode given at creation is cut by the umask, so the old permissions are set explicitly.
    // The mask drops the file type: 0100640 becomes 0640.
    if (exists) {
        (void)::fchmod(fd, info.st_mode & 07777);
    }
    return PathWriter(fd, path.string(), final.string(), std::move(temporary), policy.replace);
}

PathWriter::PathWriter(int fd, std::string shownPath, std::string finalPath, std::string temporary,
                       bool replace)
    : fd_(fd)
    , shownPath_(std::move(shownPath))
    , final_(std::move(finalPath))
    , temporary_(std::move(temporary))
    , replace_(replace) {}

// The source is left with -1 and an empty name, so its destructor neither closes the descriptor
// nor unlinks the file now owned by the new writer.
PathWriter::PathWriter(PathWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , shownPath_(std::move(other.shownPath_))
    , final_(std::move(other.final_))
    , temporary_(std::exchange(other.temporary_, {}))
    , replace_(other.replace_) {}

PathWriter::~PathWriter() {
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// The first failure is kept in writeError and turns off the flush and rename after it. A second
// call, or one on a moved-from writer, does nothing and reports success.
Expected<std::monostate, WriteError> PathWriter::commit(int writeError) {
    if (fd_ < 0) {
        return std::monostate{};
    }
    if (!temporary_.empty()) {
        if (writeError == 0 && ::fsync(fd_) != 0) {
            writeError = errno;
        }
        if (writeError == 0) {
            // With RENAME_NOREPLACE the kernel checks and renames in one step, so a file that
            // appeared after open() is kept too and the result is EEXIST.
            const int moved = replace_ ? ::rename(temporary_.c_str(), final_.c_str())
                                       : ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD,
                                                     final_.c_str(), RENAME_NOREPLACE);
            if (moved != 0) {
                writeError = errno;
            }
        }
        if (writeError == 0) {
            // The temporary name is gone after the rename; clearing it keeps the destructor from
            // unlinking it.
            temporary_.clear();
            // Make the rename itself durable.
            const fs::path folder = fs::path(final_).parent_path();
            if (const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                directory >= 0) {
                (void)::fsync(directory);
                ::close(directory);
            }
        } else {
            ::unlink(std::exchange(temporary_, {}).c_str());
        }
    }
    // fd_ becomes -1 before the result is known, so the destructor cannot close the number again.
    // Closing also gives up the lock.
    if (::close(std::exchange(fd_, -1)) != 0 && writeError == 0) {
        writeError = errno;
    }
    if (writeError != 0) {
        WriteError error = systemFailure(shownPath_, writeError);
        // Only the wording changes; the code stays EEXIST.
        if (writeError == EEXIST) {
            error.reason = "it exists";
        }
        return unexpected(std::move(error));
    }
    return std::monostate{};
}

Expected<std::monostate, WriteError> writeWholeFile(const fs::path& path, std::string_view bytes,
                                                    const WritePolicy& policy) {
    auto writer = PathWriter::open(path, policy);
    if (!writer) {
        return unexpected(writer.error());
    }
    int error = 0;
    // One write may take only part: of 10 bytes, 4 written leave 6 for the next round. Empty input
    // skips the loop, and the commit then leaves an empty file.
    while (!bytes.empty()) {
        const ssize_t written = ::write(writer->fd(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            error = errno;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // Called after a failed write as well, so that commit() removes the temporary and builds the
    // error.
    return writer->commit(error);
}

} // namespace pelto
