/*
 * Opens the place output goes to and finishes or undoes the write. Opening resolves links, refuses
 * unsuitable targets, then gives a descriptor either on the target itself or on a temporary file
 * beside it. The caller writes to that descriptor and calls commit, which moves the temporary file
 * into place; destruction without a commit removes it. An empty temporary path is what marks
 * direct writing throughout.
 */
#include "OutputTarget.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pelto {

namespace {

OutputTargetError failure(const std::filesystem::path& path, std::string reason) {
    return OutputTargetError{path.string(), std::move(reason)};
}

OutputTargetError systemFailure(const std::filesystem::path& path, int error) {
    return failure(path, std::strerror(error));
}

// The path a chain of symbolic links ends at; the path itself when it is no link (or does
// not exist yet). Relative link targets count from the link's own folder.
Expected<std::filesystem::path, int> followLinks(std::filesystem::path path) {
    // The limit ends loops of links, which would otherwise be followed forever; they are reported
    // as ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        // A path that cannot be examined is returned as it is, so a link to a missing file yields
        // the name to create.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::error_code error;
        const auto target = std::filesystem::read_symlink(path, error);
        if (error) {
            return unexpected(error.value());
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return unexpected(ELOOP);
}

} // namespace

std::optional<FileIdentity> regularFileIdentity(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

Expected<OutputTarget, OutputTargetError>
OutputTarget::open(const std::filesystem::path& path, const std::vector<FileIdentity>& inputs) {
    // Later steps work on the resolved path, but errors name the path as it was given.
    const auto resolved = followLinks(path);
    if (!resolved) {
        return unexpected(systemFailure(path, resolved.error()));
    }
    const std::filesystem::path& final = *resolved;
    struct stat info {};
    const bool exists = ::stat(final.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        return unexpected(failure(path, "it is a folder"));
    }
    if (exists && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
        // Nothing to replace: a reader takes the bytes as they come.
        const int fd = ::open(final.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            return unexpected(systemFailure(path, errno));
        }
        return OutputTarget(fd, path.string(), final.string(), {});
    }
    if (exists && !S_ISREG(info.st_mode)) {
        return unexpected(failure(path, "it is not a file, FIFO or character device"));
    }
    if (exists) {
        for (const auto& input : inputs) {
            // Comparing device and inode finds the input under any name, so output never replaces
            // the file it is being read from.
            if (input == FileIdentity{info.st_dev, info.st_ino}) {
                return unexpected(failure(path, "it is the input file"));
            }
        }
    }
    // The temporary file sits in the target's folder because rename works only within one file
    // system. The process id keeps runs going on at the same time apart.
    std::string temporary = final.string() + ".pelto-" + std::to_string(::getpid()) + ".tmp";
    // O_EXCL makes the open fail if that name is already taken, instead of writing into another
    // file.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return unexpected(systemFailure(path, errno));
    }
    // The replacement keeps the permissions of the file it replaces, as `>` would.
    if (exists) {
        ::fchmod(fd, info.st_mode & 07777);
    }
    return OutputTarget(fd, path.string(), final.string(), std::move(temporary));
}

OutputTarget::OutputTarget(int fd, std::string shownPath, std::string finalPath,
                           std::string temporary)
    : fd_(fd)
    , shownPath_(std::move(shownPath))
    , final_(std::move(finalPath))
    , temporary_(std::move(temporary)) {}

OutputTarget::OutputTarget(OutputTarget&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , shownPath_(std::move(other.shownPath_))
    , final_(std::move(other.final_))
    , temporary_(std::exchange(other.temporary_, {})) {}

OutputTarget::~OutputTarget() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

Expected<std::monostate, OutputTargetError> OutputTarget::commit(int writeError) {
    if (fd_ < 0) {
        return std::monostate{};
    }
    // The order matters: the data is flushed before the rename, so the target's name does not come
    // to stand for contents not yet on disk. Each step runs only if no error came before it.
    // Direct writing skips both.
    if (!temporary_.empty()) {
        if (writeError == 0 && ::fsync(fd_) != 0) {
            writeError = errno;
        }
        if (writeError == 0 && ::rename(temporary_.c_str(), final_.c_str()) != 0) {
            writeError = errno;
        }
        if (writeError == 0) {
            // After the rename the temporary name no longer belongs to this object; clearing it
            // stops the removal below and in the destructor.
            temporary_.clear();
        }
    }
    ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) {
        ::unlink(std::exchange(temporary_, {}).c_str());
    }
    if (writeError != 0) {
        return unexpected(systemFailure(shownPath_, writeError));
    }
    return std::monostate{};
}

Expected<std::monostate, OutputTargetError> writeOutputFile(const std::filesystem::path& path,
                                                            std::string_view bytes) {
    auto target = OutputTarget::open(path);
    if (!target) {
        return unexpected(target.error());
    }
    int error = 0;
    // One write may take only part of the bytes, so the loop drops what was taken and goes on: if
    // 4096 of 10000 are written, the next call starts at byte 4096.
    while (!bytes.empty()) {
        const ssize_t written = ::write(target->fd(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            error = errno;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // Called after a failed write too, so that the error is reported and the temporary file
    // removed.
    return target->commit(error);
}

} // namespace pelto
