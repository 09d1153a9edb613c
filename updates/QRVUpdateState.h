#pragma once

#include "QRVUpdateError.h"

#include <optional>
#include <string>

namespace pelto {

// What the update client reports, with its texts for the settings tab and the badge.
struct QRVUpdateState {
    enum class Kind {
        idle,
        checking,
        updateAvailable,
        downloading,
        readyToInstall,
        installing,
        noUpdateAvailable,
        failed,
    };

    Kind kind = Kind::idle;
    // updateAvailable and readyToInstall: the version found (the short version), if known.
    std::optional<std::string> version;
    // downloading: the fraction done, 0 to 1, if known.
    std::optional<double> progress;
    // failed: why.
    QRVUpdateError error;

    static QRVUpdateState idle() { return {}; }
    static QRVUpdateState checking() { return {Kind::checking, {}, {}, {}}; }
    static QRVUpdateState updateAvailable(std::optional<std::string> version) {
        return {Kind::updateAvailable, std::move(version), {}, {}};
    }
    static QRVUpdateState downloading(std::optional<double> progress) {
        return {Kind::downloading, {}, progress, {}};
    }
    static QRVUpdateState readyToInstall(std::optional<std::string> version) {
        return {Kind::readyToInstall, std::move(version), {}, {}};
    }
    static QRVUpdateState installing() { return {Kind::installing, {}, {}, {}}; }
    static QRVUpdateState noUpdateAvailable() { return {Kind::noUpdateAvailable, {}, {}, {}}; }
    static QRVUpdateState failed(QRVUpdateError error) {
        return {Kind::failed, {}, {}, std::move(error)};
    }

    // The "Status" row of the Updates tab.
    std::string settingsText() const;
    // The short caption next to the menu item.
    std::string badgeText() const;

    bool operator==(const QRVUpdateState&) const = default;
};

// The menu item that asks for a check.
inline constexpr const char* checkForUpdatesMenuText = "Check for Updates\u2026";

} // namespace pelto
