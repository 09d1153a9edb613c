/*
 * Turns the application's raw parts into a checked configuration. make validates the identity
 * first, then the feed address, and returns the first error; a bad check interval is replaced
 * instead of refused.
 */
#include "QRVUpdateConfig.h"

#include <cmath>

namespace pelto {

Expected<QRVUpdateConfig, QRVUpdateError> QRVUpdateConfig::make(Parts parts) {
    auto product = QRVUpdateProductIdentity::make(parts.productSlug, parts.productDisplayName);
    if (!product) {
        return unexpected(product.error());
    }
    auto appcast = QRVUpdateAppcast::make(parts.baseURL, product->slug, parts.channel);
    if (!appcast) {
        return unexpected(appcast.error());
    }
    QRVUpdateConfig config;
    config.product = std::move(*product);
    // The address is taken before the next line moves the appcast away.
    config.appcastURL = appcast->feedURL();
    config.appcast = std::move(*appcast);
    config.automaticallyChecksForUpdates = parts.automaticallyChecksForUpdates;
    config.automaticallyDownloadsUpdates = parts.automaticallyDownloadsUpdates;
    // Zero, negative, infinite and NaN intervals all become 86400 seconds, so the scheduler can
    // calculate with the value as it is.
    config.checkInterval =
        std::isfinite(parts.checkInterval) && parts.checkInterval > 0 ? parts.checkInterval : 86400;
    config.sendsSystemProfile = parts.sendsSystemProfile;
    config.allowsPrereleaseUpdates = parts.allowsPrereleaseUpdates;
    config.logger = std::move(parts.logger);
    return config;
}

std::set<std::string> QRVUpdateConfig::allowedChannels() const {
    if (allowsPrereleaseUpdates) {
        return {"stable", "beta", "prerelease"};
    }
    return {};
}

} // namespace pelto
