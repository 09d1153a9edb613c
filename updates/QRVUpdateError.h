#pragma once

#include <string>

namespace pelto {

// Why an update step did not happen. The description is the message the user sees.
struct QRVUpdateError {
    enum class Kind {
        updateCheckFailed,
        updateDownloadFailed,
        updateInstallFailed,
        unknown,
        invalidProductSlug,
        invalidProductDisplayName,
        invalidAppcastURL,
        updaterUnavailable,
        cancelled,
    };

    Kind kind = Kind::unknown;
    // The detail of the four message-carrying kinds; empty for the others.
    std::string message;

    static QRVUpdateError checkFailed(std::string message) {
        return {Kind::updateCheckFailed, std::move(message)};
    }
    static QRVUpdateError downloadFailed(std::string message) {
        return {Kind::updateDownloadFailed, std::move(message)};
    }
    static QRVUpdateError installFailed(std::string message) {
        return {Kind::updateInstallFailed, std::move(message)};
    }

    std::string description() const;
    bool operator==(const QRVUpdateError&) const = default;
};

} // namespace pelto
