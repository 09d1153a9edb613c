#pragma once

#include "QRVAppDiagnostics.h"
#include "QRVAppIdentity.h"
#include "engine/Expected.h"

#include <string>

namespace pelto {

// Pelto's identity and endpoints: every value the product kit and the update client are
// configured with, in this one unit.
struct AppConfiguration {
    std::string productSlug = "pelto";
    std::string productDisplayName = "Pelto";
    std::string bundleIdentifier = "works.qrv.Pelto";
    QRVAppLinks::Fields links{
        "https://qrv.works/pelto",
        "https://qrv.works/pelto/support",
        "https://qrv.works/pelto/docs",
        "https://qrv.works/privacy",
        "https://qrv.works/terms",
        "https://qrv.works/pelto/releases",
        "support@qrv.works",
    };
    // Where the update client looks for "<slug>/appcast.xml".
    std::string downloadsEndpoint = "https://downloads.qrv.works/";
};

// The configuration this build ships with.
AppConfiguration appConfiguration();

// The identity the kit accepts for a configuration, or why it refuses it.
Expected<QRVAppIdentity, QRVAppKitError> makeAppIdentity(const AppConfiguration& configuration);

// Version and build number of this build (CMake's project version and PELTO_BUILD_NUMBER).
QRVBundleInfo appBundleInfo();

} // namespace pelto
