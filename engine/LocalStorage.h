#pragma once

#include "Expected.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pelto {

struct CustomMockFile;

// Why a storage operation failed; the description is the message the user sees.
struct StorageError {
    enum class Kind {
        applicationSupportDirectoryUnavailable,
        createDirectoryFailed, // path: the folder
        copyFailed,            // path: the source, otherPath: the destination
        readFailed,            // path: the file
        writeFailed,           // path: the file
    };
    Kind kind;
    std::filesystem::path path;
    std::filesystem::path otherPath;
    std::string reason; // the system's description of the failure

    std::string description() const;
};

// Where the user's data lives: $XDG_DATA_HOME (an absolute path), else
// $HOME/.local/share, with "Pelto" appended. The earlier product's folder "Sorvane" sits
// beside it and is only ever read, for migration.
class LocalStorage {
public:
    // Reads a variable of the process environment; nothing when unset.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    LocalStorage();
    explicit LocalStorage(Environment environment);

    // The data folder. Does not touch the disk.
    Expected<std::filesystem::path, StorageError> appDataDirectory() const;
    // Creates the data folder (and its parents), then copies "custom_mocks.json",
    // "shared_mocks.json" and "settings.json" over from the earlier folder where the
    // data folder lacks them. Never replaces a file; a failed copy stops the migration,
    // keeping the files copied before it.
    Expected<std::filesystem::path, StorageError> prepareAppDataDirectory() const;

    // The custom provider file's location in the data folder.
    Expected<std::filesystem::path, StorageError> customMocksFile() const;

private:
    Expected<std::filesystem::path, StorageError> dataHome() const;

    Environment environment_;
};

inline constexpr std::string_view appDataFolderName = "Pelto";
inline constexpr std::string_view earlierAppDataFolderName = "Sorvane";
inline constexpr std::string_view customMocksFileName = "custom_mocks.json";

// The JSON text Pelto writes: two-space indentation, object keys sorted, "key" : value,
// "/" escaped as "\/", other non-ASCII text written as UTF-8 (invalid bytes become
// U+FFFD). Never throws.
std::string prettyPrintedJSON(const nlohmann::json& json);

// Writes `json` as prettyPrintedJSON to `path` through writeFileAtomically.
Expected<std::monostate, StorageError> writeJSONAtomically(const std::filesystem::path& path,
                                                           const nlohmann::json& json);

// Writes `bytes` to `path` through a PathWriter for regular files: readers see the old file or
// the new one, never part of one; on failure the target is untouched. A file that exists keeps
// its permissions, and a link of the user's (a dotfile set-up) stays and its target is replaced.
Expected<std::monostate, StorageError> writeFileAtomically(const std::filesystem::path& path,
                                                           std::string_view bytes);

// Writes the custom provider file through writeJSONAtomically. The caller must have read
// the existing file in full first (decodeCustomMockFile): a file Pelto cannot read is
// never overwritten.
Expected<std::monostate, StorageError> writeCustomMockFile(const std::filesystem::path& path,
                                                           const CustomMockFile& file);

// An exclusive lock on a data file for one read-modify-write, across processes: held on
// ".NAME.lock" beside the file (the file itself is replaced by each write, so it cannot carry the
// lock). Waits for the holder; the kernel drops it when its process ends.
class DataFileLock {
public:
    static Expected<DataFileLock, StorageError> acquire(const std::filesystem::path& dataFile);
    DataFileLock(DataFileLock&& other) noexcept;
    DataFileLock& operator=(DataFileLock&&) = delete;
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;
    ~DataFileLock();

private:
    explicit DataFileLock(int fd)
        : fd_(fd) {}
    int fd_ = -1;
};

// Reads a whole regular file; at most `limit` bytes (larger files fail as unreadable).
Expected<std::string, StorageError> readFileContents(const std::filesystem::path& path,
                                                     std::size_t limit = 256u << 20);

} // namespace pelto
