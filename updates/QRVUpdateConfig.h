#pragma once

#include "QRVUpdateAppcast.h"
#include "QRVUpdateDefaults.h"
#include "QRVUpdateError.h"
#include "QRVUpdateProductIdentity.h"
#include "engine/Expected.h"

#include <functional>
#include <set>
#include <string>

namespace pelto {

// Receives the update client's log lines.
using QRVUpdateLogger = std::function<void(const std::string& line)>;

// How a product checks for updates; immutable once made.
struct QRVUpdateConfig {
    QRVUpdateProductIdentity product;
    QRVUpdateAppcast appcast;
    // The feed address, appcast.feedURL().
    std::string appcastURL;
    bool automaticallyChecksForUpdates = true;
    bool automaticallyDownloadsUpdates = false;
    // Seconds between scheduled checks.
    double checkInterval = 86400;
    // Kept for the kit's settings; this client never sends a system profile.
    bool sendsSystemProfile = false;
    bool allowsPrereleaseUpdates = false;
    QRVUpdateLogger logger;

    // The parts as the application gives them.
    struct Parts {
        std::string productSlug{};
        std::string productDisplayName{};
        std::string baseURL = QRVUpdateDefaults::baseURL;
        std::string channel{};
        bool automaticallyChecksForUpdates = true;
        bool automaticallyDownloadsUpdates = false;
        double checkInterval = 86400;
        bool sendsSystemProfile = false;
        bool allowsPrereleaseUpdates = false;
        QRVUpdateLogger logger{};
    };

    // Validates the identity and the feed address (invalidProductSlug,
    // invalidProductDisplayName, invalidAppcastURL); a check interval that is not a positive
    // number becomes the default day.
    static Expected<QRVUpdateConfig, QRVUpdateError> make(Parts parts);

    // The release channels accepted besides the default one (items without a channel):
    // "stable", "beta" and "prerelease" when pre-releases are allowed, none otherwise.
    std::set<std::string> allowedChannels() const;
};

} // namespace pelto
