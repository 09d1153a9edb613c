#pragma once

#include "engine/Expected.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace pelto {

// A file by what it is rather than by its name: two names of one file (a link, "./x")
// give the same identity.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Why output could not go to the chosen path; the description is the message.
struct OutputTargetError {
    std::string path;
    std::string reason; // "it is a folder", or the system's description

    std::string description() const { return "cannot write " + path + ": " + reason; }
};

// Where output written to a path the user chose goes:
// - a regular file, or a path where nothing is yet: a temporary file in the same folder that
//   replaces it in one rename on commit, so readers see the old file or the whole new one
//   and an interrupted run leaves the old file as it was. A symbolic link is followed first:
//   the file it points to is replaced and the link stays.
// - a FIFO or a character device (/dev/null, a terminal): written straight, as `>` would.
// Refused: a folder, anything else that is not a file (a socket, a block device), and a file
// that is one of `inputs` (by device and inode, whatever name leads to it).
class OutputTarget {
public:
    static Expected<OutputTarget, OutputTargetError>
    open(const std::filesystem::path& path, const std::vector<FileIdentity>& inputs = {});

    OutputTarget(OutputTarget&& other) noexcept;
    OutputTarget& operator=(OutputTarget&&) = delete;
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;
    // Without a commit, removes the temporary file: the target stays as it was.
    ~OutputTarget();

    int fd() const { return fd_; }
    // The temporary file being written, or empty when writing straight to the target.
    const std::string& temporaryPath() const { return temporary_; }

    // Finishes the output: `writeError` is the errno of a failed write (or 0). A temporary
    // file is flushed to disk and renamed over the target; after a failed write or a failed
    // rename it is removed and the target is untouched.
    Expected<std::monostate, OutputTargetError> commit(int writeError = 0);

private:
    OutputTarget(int fd, std::string shownPath, std::string finalPath, std::string temporary);

    int fd_ = -1;
    std::string shownPath_; // as the user wrote it, for messages
    std::string final_;     // the file a symbolic link led to
    std::string temporary_;
};

// The identity of the file open on `fd`, when it is a regular file.
std::optional<FileIdentity> regularFileIdentity(int fd);

// Writes `bytes` to `path` through an OutputTarget.
Expected<std::monostate, OutputTargetError> writeOutputFile(const std::filesystem::path& path,
                                                            std::string_view bytes);

} // namespace pelto
