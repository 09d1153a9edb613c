#pragma once

#include "Expected.h"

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

// The identity of the file open on `fd`, when it is a regular file.
std::optional<FileIdentity> regularFileIdentity(int fd);

// Why a write did not happen; the description is the message the user sees.
struct WriteError {
    std::string path;   // as the caller named it
    std::string reason; // "it is a folder", or the system's description
    int code = 0;       // the errno behind a refusal of the system, else 0

    std::string description() const { return "Unable to write " + path + ": " + reason + "."; }
};

// What a path may be for a PathWriter.
struct WritePolicy {
    // A FIFO or a character device (/dev/null, a terminal) is written straight, as `>` would:
    // the command line's `-o`. Without it only regular files are written (the window, data files).
    bool streams = false;
    // Files never replaced, by identity whatever name leads to them (the input being read).
    std::vector<FileIdentity> inputs;
    // Without it a file that exists wins: the commit fails with "it exists" and leaves it.
    bool replace = true;
};

// The one way Pelto writes a file at a path the user chose, or one of its data files.
//
// A regular file, or a path where nothing is yet, gets a temporary file in the same folder
// that replaces it in one rename on commit (the file flushed to disk first, the folder after),
// so readers see the old file or the whole new one and an interrupted write leaves the old file
// as it was. The replacement keeps the permissions of the file it replaces.
//
// A symbolic link is followed, so the link stays and the file it leads to is replaced, but only
// when the link and every folder above it belong to this user or to root: a link that another
// user planted (in /tmp, say) is refused with that reason rather than followed to one of this
// user's files.
//
// Temporary files are named ".NAME.pelto-PID-RANDOM.tmp" and locked while written; one left by
// a writer that was killed is removed by the next writer of the same file.
class PathWriter {
public:
    static Expected<PathWriter, WriteError> open(const std::filesystem::path& path,
                                                 const WritePolicy& policy = {});

    PathWriter(PathWriter&& other) noexcept;
    PathWriter& operator=(PathWriter&&) = delete;
    PathWriter(const PathWriter&) = delete;
    PathWriter& operator=(const PathWriter&) = delete;
    // Without a commit, removes the temporary file: the target stays as it was.
    ~PathWriter();

    int fd() const { return fd_; }
    // The temporary file being written, or empty when writing straight to a FIFO or device.
    const std::string& temporaryPath() const { return temporary_; }

    // Finishes the write; `writeError` is the errno of a failed write (or 0). After a failed
    // write, flush or rename the temporary file is removed and the target is untouched.
    Expected<std::monostate, WriteError> commit(int writeError = 0);

private:
    PathWriter(int fd, std::string shownPath, std::string finalPath, std::string temporary,
               bool replace);

    int fd_ = -1;
    std::string shownPath_; // as the caller named it, for messages
    std::string final_;     // where the links led
    std::string temporary_;
    bool replace_ = true;
};

// Writes all of `bytes` to `path` through a PathWriter.
Expected<std::monostate, WriteError> writeWholeFile(const std::filesystem::path& path,
                                                    std::string_view bytes,
                                                    const WritePolicy& policy = {});

} // namespace pelto
