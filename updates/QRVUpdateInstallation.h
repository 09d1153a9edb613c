#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace pelto {

// What the running copy of the product is, as the update client needs it.
struct QRVUpdateInstallation {
    // The Debian version of the installed package (compared with the feed's).
    std::string debianVersion;
    // The version and build shown to people.
    std::string shortVersion;
    std::string buildNumber;
    // The Debian architecture of this build ("amd64") and its package kind.
    std::string architecture;
    std::string packageKind = "deb";
    // The Ed25519 public keys (32 bytes each) that sign the feed and the packages. None: the
    // update system is unavailable.
    std::vector<std::vector<std::uint8_t>> publicKeys;
    // Where downloads go: $XDG_CACHE_HOME/Pelto/updates when empty.
    QString downloadFolder;

    // This build's values: its version, build number and architecture, and the public keys
    // compiled in (the CMake cache variable PELTO_UPDATE_PUBLIC_KEYS, empty by default).
    static QRVUpdateInstallation compiledIn();
    // Base64 texts of raw 32-byte keys, separated by ";", "," or white space; malformed entries
    // are left out.
    static std::vector<std::vector<std::uint8_t>> decodePublicKeys(const QString& text);
};

} // namespace pelto
