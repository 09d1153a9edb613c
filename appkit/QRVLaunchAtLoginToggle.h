#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Why launch at login could not be switched.
struct LaunchAtLoginError {
    enum class Kind { underlying, unavailableOnThisOSVersion };
    Kind kind = Kind::underlying;
    // underlying: what the system said ("Permission denied"); never a path, which would carry
    // the user's name into logs.
    std::string message;

    std::string description() const;
};

// Where autostart entries live: the user's folder ($XDG_CONFIG_HOME/autostart) and the system's
// folders ($XDG_CONFIG_DIRS, each with /autostart), most important first.
struct QRVAutostartLocations {
    std::filesystem::path userFolder;
    std::vector<std::filesystem::path> systemFolders;

    static QRVAutostartLocations fromEnvironment();
};

// Launch at login as an XDG autostart entry. The user's entry decides when there is one (an
// entry with Hidden=true or X-GNOME-Autostart-enabled=false is off); otherwise a system entry of
// the same name does; otherwise it is off.
class QRVLaunchAtLoginToggle {
public:
    struct Entry {
        // "pelto.desktop"
        std::string fileName;
        std::string name;
        std::string comment;
        std::string icon;
        // Absolute program path first, then its arguments.
        std::vector<std::string> command;
    };

    explicit QRVLaunchAtLoginToggle(
        Entry entry, QRVAutostartLocations locations = QRVAutostartLocations::fromEnvironment());

    bool isEnabled() const;
    // On: writes the user's entry atomically (the folder is created when missing). Off: removes
    // the user's entry, or, when a system entry would start the program anyway, writes a user
    // entry with Hidden=true over it. Nothing on success.
    std::optional<LaunchAtLoginError> setEnabled(bool enabled);

    std::filesystem::path userEntryPath() const;
    // The text written when switching on.
    std::string entryText() const;

private:
    std::optional<std::filesystem::path> systemEntryPath() const;

    Entry entry_;
    QRVAutostartLocations locations_;
};
