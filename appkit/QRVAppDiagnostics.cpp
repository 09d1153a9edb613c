/*
 * Combines a product's identity, build numbers and runtime description into one value.
 */
#include "QRVAppDiagnostics.h"

QRVAppDiagnostics QRVAppDiagnostics::make(const QRVAppIdentity& identity,
                                          const QRVBundleInfo& bundle, QRVRuntimeInfo runtime,
                                          std::optional<std::string> updateSummary,
                                          std::optional<std::string> appcastURL) {
    // The values are matched to the members by position, so this order must follow the declaration
    // order in the struct.
    return QRVAppDiagnostics{identity.productSlug(),      identity.productDisplayName(),
                             identity.bundleIdentifier(), bundle.appVersion,
                             bundle.buildNumber,          std::move(runtime),
                             std::move(updateSummary),    std::move(appcastURL)};
}
