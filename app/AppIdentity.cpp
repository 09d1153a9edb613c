/*
 * Turns the built-in configuration into the identity that the product kit works with; the links
 * are checked first, so a refused link is reported before the identity is tried.
 */
#include "AppIdentity.h"

namespace pelto {

AppConfiguration appConfiguration() {
    return {};
}

Expected<QRVAppIdentity, QRVAppKitError> makeAppIdentity(const AppConfiguration& configuration) {
    auto links = QRVAppLinks::make(configuration.links);
    if (!links) {
        return unexpected(links.error());
    }
    return QRVAppIdentity::make(configuration.productSlug, configuration.productDisplayName,
                                configuration.bundleIdentifier, std::move(*links));
}

QRVBundleInfo appBundleInfo() {
    return {PELTO_VERSION, PELTO_BUILD_NUMBER};
}

} // namespace pelto
