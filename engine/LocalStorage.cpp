/*
 * Finds the folder for the program's data, brings an earlier folder's files into it, and reads,
 * writes and locks files there. Paths are worked out afresh from the environment on each call, and
 * the folder is not created until prepareAppDataDirectory runs, so that has to come before a first
 * write or lock. JSON is turned into text first and then handed to the byte writer. Failures
 * travel up as StorageError values holding the path and reason, which description() turns into a
 * sentence.
 */
#include "LocalStorage.h"

#include "CustomMockDefinition.h"
#include "PathWriter.h"
#include "PlatformTexts.h"

#include <nlohmann/json.hpp>
#include <unicode/utf8.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace pelto {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

StorageError storageError(StorageError::Kind kind, const fs::path& path, std::error_code code,
                          const fs::path& otherPath = {}) {
    return StorageError{kind, path, otherPath, code.message()};
}

// Has to run straight after the failed call, since a later system call, even close, may overwrite
// errno.
std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Steps through the text one code point at a time. U8_NEXT moves i past the sequence and gives a
// negative value for malformed UTF-8, so the output is valid UTF-8 whatever the input.
void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD for a malformed sequence
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0x0F];
            } else {
                out.append(text.substr(static_cast<std::size_t>(start),
                                       static_cast<std::size_t>(i - start)));
            }
        }
    }
    out += '"';
}

// Our documents are a few levels deep, so recursion is fine here.
void appendJSON(std::string& out, const Json& json, int indent) {
    // Two spaces per level, with a closing bracket one level above its members: {"a":[1]} puts "a"
    // at two spaces, 1 at four and the final brace at none.
    const auto newline = [&out](int level) {
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (json.type()) {
    case Json::value_t::object: {
        if (json.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        // Json's default object type is an ordered map, so keys come out sorted and the same data
        // gives the same text.
        for (const auto& [key, value] : json.items()) {
            if (!first) {
                out += ',';
            }
            first = false;
            newline(indent + 1);
            appendEscaped(out, key);
            out += " : ";
            appendJSON(out, value, indent + 1);
        }
        newline(indent);
        out += '}';
        return;
    }
    case Json::value_t::array: {
        if (json.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& value : json) {
            if (!first) {
                out += ',';
            }
            first = false;
            newline(indent + 1);
            appendJSON(out, value, indent + 1);
        }
        newline(indent);
        out += ']';
        return;
    }
    case Json::value_t::string:
        appendEscaped(out, json.get_ref<const std::string&>());
        return;
    case Json::value_t::number_integer:
        out += std::to_string(json.get<std::int64_t>());
        return;
    // Kept apart from signed numbers so that values above the signed maximum survive:
    // 18446744073709551615 read as int64 would print as -1.
    case Json::value_t::number_unsigned:
        out += std::to_string(json.get<std::uint64_t>());
        return;
    case Json::value_t::number_float:
    case Json::value_t::boolean:
    case Json::value_t::null:
        out += json.dump();
        return;
    case Json::value_t::binary:
    case Json::value_t::discarded:
        out += "null";
        return;
    }
}

StorageError writeError(const fs::path& path, const WriteError& error) {
    return StorageError{StorageError::Kind::writeFailed, path, {}, error.reason};
}

} // namespace

std::string StorageError::description() const {
    switch (kind) {
    case Kind::applicationSupportDirectoryUnavailable:
        return std::string(dataDirectoryUnavailableText.text);
    case Kind::createDirectoryFailed:
        return "Unable to create the folder " + path.string() + ": " + reason + ".";
    case Kind::copyFailed:
        return "Unable to copy " + path.string() + " to " + otherPath.string() + ": " + reason +
               ".";
    case Kind::readFailed:
        return "Unable to read " + path.string() + ": " + reason + ".";
    case Kind::writeFailed:
        return "Unable to write " + path.string() + ": " + reason + ".";
    }
    return {};
}

LocalStorage::LocalStorage()
    : LocalStorage([](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    }) {}

LocalStorage::LocalStorage(Environment environment)
    : environment_(std::move(environment)) {}

// Tries XDG_DATA_HOME, then HOME. An empty value is not an absolute path either: with
// XDG_DATA_HOME empty and HOME set to /home/user, the result is /home/user/.local/share.
Expected<fs::path, StorageError> LocalStorage::dataHome() const {
    // Relative values are invalid for XDG variables and are ignored.
    if (const auto xdg = environment_("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
        return fs::path(*xdg);
    }
    if (const auto home = environment_("HOME"); home && fs::path(*home).is_absolute()) {
        return fs::path(*home) / ".local" / "share";
    }
    return unexpected(
        StorageError{StorageError::Kind::applicationSupportDirectoryUnavailable, {}, {}, {}});
}

Expected<fs::path, StorageError> LocalStorage::appDataDirectory() const {
    auto home = dataHome();
    if (!home) {
        return unexpected(home.error());
    }
    return *home / appDataFolderName;
}

Expected<fs::path, StorageError> LocalStorage::customMocksFile() const {
    auto folder = appDataDirectory();
    if (!folder) {
        return unexpected(folder.error());
    }
    return *folder / customMocksFileName;
}

// Can be called before every write, as existing folders and files already brought over are left
// alone. The earlier files are copied, not moved, and the first failure ends the run, so a later
// call carries on with the files still absent from the new folder.
Expected<fs::path, StorageError> LocalStorage::prepareAppDataDirectory() const {
    using Kind = StorageError::Kind;
    auto folder = appDataDirectory();
    if (!folder) {
        return unexpected(folder.error());
    }
    std::error_code code;
    fs::create_directories(*folder, code);
    // is_directory sets code anew, so the last test separates a check that failed, whose own error
    // is kept, from a path that exists but is no folder.
    if (!code && !fs::is_directory(*folder, code) && !code) {
        code = std::make_error_code(std::errc::not_a_directory);
    }
    if (code) {
        return unexpected(storageError(Kind::createDirectoryFailed, *folder, code));
    }
    auto home = dataHome();
    if (!home) {
        return unexpected(home.error());
    }
    const fs::path earlier = *home / earlierAppDataFolderName;
    if (!fs::is_directory(earlier, code)) {
        return *folder;
    }
    for (const char* name : {"custom_mocks.json", "shared_mocks.json", "settings.json"}) {
        const fs::path source = earlier / name;
        const fs::path destination = *folder / name;
        // Anything at the destination, even a dangling link, is the user's and stays.
        if (!fs::is_regular_file(source, code) ||
            fs::symlink_status(destination, code).type() != fs::file_type::not_found) {
            continue;
        }
        // Copied whole or not at all: a half-copied file would block the migration for good.
        auto bytes = readFileContents(source);
        if (!bytes) {
            return unexpected(
                StorageError{Kind::copyFailed, source, destination, bytes.error().reason});
        }
        // The check above and this write are separate steps. With replace off, a file that appears
        // in between is kept and shows up as EEXIST, which counts as done.
        WritePolicy keepExisting;
        keepExisting.replace = false;
        const auto copied = writeWholeFile(destination, *bytes, keepExisting);
        if (!copied && copied.error().code != EEXIST) {
            return unexpected(
                StorageError{Kind::copyFailed, source, destination, copied.error().reason});
        }
    }
    return *folder;
}

std::string prettyPrintedJSON(const Json& json) {
    std::string text;
    appendJSON(text, json, 0);
    return text;
}

Expected<std::monostate, StorageError> writeJSONAtomically(const fs::path& path, const Json& json) {
    return writeFileAtomically(path, prettyPrintedJSON(json));
}

Expected<std::monostate, StorageError> writeFileAtomically(const fs::path& path,
                                                           std::string_view bytes) {
    if (const auto written = writeWholeFile(path, bytes); !written) {
        return unexpected(writeError(path, written.error()));
    }
    return std::monostate{};
}

Expected<std::monostate, StorageError> writeCustomMockFile(const fs::path& path,
                                                           const CustomMockFile& file) {
    return writeJSONAtomically(path, encodeCustomMockFile(file));
}

// Returns the whole content or an error, never a partial read. stat follows links, so a link to a
// regular file is read and a dangling one reports the lookup's error. A file of exactly limit
// bytes is accepted.
Expected<std::string, StorageError> readFileContents(const fs::path& path, std::size_t limit) {
    using Kind = StorageError::Kind;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return unexpected(storageError(Kind::readFailed, path, lastError()));
    }
    if (S_ISDIR(status.st_mode)) {
        return unexpected(
            storageError(Kind::readFailed, path, std::make_error_code(std::errc::is_a_directory)));
    }
    // Devices and pipes could block or never end.
    if (!S_ISREG(status.st_mode)) {
        return unexpected(StorageError{Kind::readFailed, path, {}, "not a regular file"});
    }
    // Tested before the reserve below, so a huge file is refused without memory being set aside
    // for it.
    if (static_cast<std::uint64_t>(status.st_size) > limit) {
        return unexpected(StorageError{Kind::readFailed, path, {}, "the file is too large"});
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return unexpected(storageError(Kind::readFailed, path, lastError()));
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const auto code = lastError();
            ::close(fd);
            return unexpected(storageError(Kind::readFailed, path, code));
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        // The size from stat is only a starting point: the file may grow while it is read, so the
        // limit is checked again after each piece of at most 64 KiB.
        if (bytes.size() > limit) {
            ::close(fd);
            return unexpected(StorageError{Kind::readFailed, path, {}, "the file is too large"});
        }
    }
    ::close(fd);
    return bytes;
}

// Blocks without a time limit until the lock is free. For custom_mocks.json the lock file is
// .custom_mocks.json.lock in the same folder, which must exist. A lock on the data file itself
// would stay with the old file once a new one took its name. flock is advisory, so it holds back
// only code that also acquires it, and a holder that acquires the same lock again waits for
// itself.
Expected<DataFileLock, StorageError> DataFileLock::acquire(const fs::path& dataFile) {
    const fs::path lockFile =
        dataFile.parent_path() / ("." + dataFile.filename().string() + ".lock");
    // O_NOFOLLOW makes the open fail if the lock's name is a symbolic link. O_CLOEXEC keeps a
    // program started meanwhile from inheriting the descriptor and with it the lock.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return unexpected(storageError(StorageError::Kind::writeFailed, lockFile, lastError()));
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const auto code = lastError();
            ::close(fd);
            return unexpected(storageError(StorageError::Kind::writeFailed, lockFile, code));
        }
    }
    return DataFileLock(fd);
}

// Leaves -1 in the source so that only one object closes the descriptor; a second close could hit
// an unrelated file that reused the number.
DataFileLock::DataFileLock(DataFileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

// Closing the descriptor releases the lock. The lock file stays on disk: removing it could let one
// process lock the old file while another locks a new one of the same name.
DataFileLock::~DataFileLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

} // namespace pelto
