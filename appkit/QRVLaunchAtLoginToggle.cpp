/*
 * Switches launch at login by writing, hiding or removing a desktop file in the user's autostart
 * folder. The state lives in the files alone: each query and each change looks at the disk again,
 * so edits made by other programs are noticed. Folders come from the environment once, when the
 * locations are built, and an empty user folder marks the feature as unavailable.
 */
#include "QRVLaunchAtLoginToggle.h"

#include "QRVDesktopEntry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Nothing means the file could not be opened; an empty file gives an empty string, which
// entryStarts treats as on.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Only an explicit Hidden=true or X-GNOME-Autostart-enabled=false turns an entry off. A missing or
// unrecognised value leaves it on, because an empty optional differs from both true and false.
bool entryStarts(const std::string& text) {
    const QRVDesktopEntry entry = QRVDesktopEntry::parse(text);
    return entry.boolean("Hidden") != true && entry.boolean("X-GNOME-Autostart-enabled") != false;
}

LaunchAtLoginError systemError(int error) {
    return {LaunchAtLoginError::Kind::underlying, std::strerror(error)};
}

// Temporary file in the same folder, flushed to disk, then renamed over the entry: a crash
// leaves the old entry or the new one, never half of one.
std::optional<LaunchAtLoginError> writeAtomically(const std::filesystem::path& path,
                                                  const std::string& text) {
    std::error_code created;
    std::filesystem::create_directories(path.parent_path(), created);
    if (created) {
        return LaunchAtLoginError{LaunchAtLoginError::Kind::underlying, created.message()};
    }
    // The temporary file shares the folder because rename cannot cross file systems. mkostemp
    // needs the six X at the end and overwrites them in place, so the string must be writable.
    std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return systemError(errno);
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = ::write(fd, text.data() + written, text.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result < 0) {
            // Saved first, since close and unlink may overwrite errno.
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return systemError(error);
        }
        // write may accept fewer bytes than asked; the loop goes on from there.
        written += std::size_t(result);
    }
    ::fchmod(fd, 0644);
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return systemError(error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return systemError(error);
    }
    return std::nullopt;
}

} // namespace

std::string LaunchAtLoginError::description() const {
    switch (kind) {
    case Kind::underlying:
        return message;
    case Kind::unavailableOnThisOSVersion:
        return "Launch at login is not available on this system.";
    }
    return {};
}

QRVAutostartLocations QRVAutostartLocations::fromEnvironment() {
    QRVAutostartLocations locations;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative path is ignored, and HOME is tried instead. If neither is absolute, userFolder
    // stays empty, which makes isEnabled return false and setEnabled report the feature as
    // unavailable.
    if (configHome && *configHome == '/') {
        locations.userFolder = std::filesystem::path(configHome) / "autostart";
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        locations.userFolder = std::filesystem::path(home) / ".config" / "autostart";
    }
    const char* configDirs = std::getenv("XDG_CONFIG_DIRS");
    // An unset and an empty variable both mean the default folder.
    std::string_view dirs = configDirs && *configDirs ? configDirs : "/etc/xdg";
    while (!dirs.empty()) {
        const auto end = dirs.find(':');
        const std::string_view dir = dirs.substr(0, end);
        dirs.remove_prefix(end == std::string_view::npos ? dirs.size() : end + 1);
        // Empty and relative parts are skipped: "/a::b:/c" gives /a/autostart and /c/autostart, in
        // that order.
        if (!dir.empty() && dir.front() == '/') {
            locations.systemFolders.push_back(std::filesystem::path(dir) / "autostart");
        }
    }
    return locations;
}

QRVLaunchAtLoginToggle::QRVLaunchAtLoginToggle(Entry entry, QRVAutostartLocations locations)
    : entry_(std::move(entry))
    , locations_(std::move(locations)) {}

// With an empty user folder this is a relative path, so isEnabled and setEnabled check for that
// before using it.
std::filesystem::path QRVLaunchAtLoginToggle::userEntryPath() const {
    return locations_.userFolder / entry_.fileName;
}

// The first folder holding the file wins, even if its entry is off. A folder that cannot be
// examined counts as not having it.
std::optional<std::filesystem::path> QRVLaunchAtLoginToggle::systemEntryPath() const {
    for (const auto& folder : locations_.systemFolders) {
        const auto path = folder / entry_.fileName;
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored)) {
            return path;
        }
    }
    return std::nullopt;
}

bool QRVLaunchAtLoginToggle::isEnabled() const {
    if (locations_.userFolder.empty()) {
        return false;
    }
    std::error_code ignored;
    // The mere presence of a user entry settles the matter: if it cannot be read the answer is
    // off, and the system entry is not consulted.
    if (std::filesystem::exists(userEntryPath(), ignored)) {
        const auto text = readFile(userEntryPath());
        return text && entryStarts(*text);
    }
    if (const auto system = systemEntryPath()) {
        const auto text = readFile(*system);
        return text && entryStarts(*text);
    }
    return false;
}

// Escaping keeps a line break in a name or comment from starting a new key. The Exec value comes
// from execValue already escaped and must not be escaped again.
std::string QRVLaunchAtLoginToggle::entryText() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           QRVDesktopEntry::escaped(entry_.name) + "\n" +
           (entry_.comment.empty() ? ""
                                   : "Comment=" + QRVDesktopEntry::escaped(entry_.comment) + "\n") +
           "Exec=" + QRVDesktopEntry::execValue(entry_.command) + "\n" +
           (entry_.icon.empty() ? "" : "Icon=" + QRVDesktopEntry::escaped(entry_.icon) + "\n") +
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::optional<LaunchAtLoginError> QRVLaunchAtLoginToggle::setEnabled(bool enabled) {
    if (locations_.userFolder.empty()) {
        return LaunchAtLoginError{LaunchAtLoginError::Kind::unavailableOnThisOSVersion, {}};
    }
    // Replaces whatever user entry exists, including one with Hidden=true left by switching off.
    if (enabled) {
        return writeAtomically(userEntryPath(), entryText());
    }
    // The system entry has to be checked before the user's is removed, because deleting the file
    // would let a system entry take effect again.
    const auto system = systemEntryPath();
    const auto systemText = system ? readFile(*system) : std::nullopt;
    if (systemText && entryStarts(*systemText)) {
        // A user entry of the same name hides the system's one.
        return writeAtomically(userEntryPath(), "[Desktop Entry]\n"
                                                "Type=Application\n"
                                                "Name=" +
                                                    QRVDesktopEntry::escaped(entry_.name) +
                                                    "\n"
                                                    "Hidden=true\n");
    }
    // A file that is already gone is the wanted state, so ENOENT counts as success.
    if (::unlink(userEntryPath().c_str()) != 0 && errno != ENOENT) {
        return systemError(errno);
    }
    return std::nullopt;
}
