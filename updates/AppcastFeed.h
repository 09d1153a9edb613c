#pragma once

#include "DebianVersion.h"
#include "engine/Expected.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelto {

// One release of one package kind for one architecture, as the update feed lists it.
struct AppcastItem {
    std::string title;
    // The Debian version: what releases are compared by.
    std::string version;
    // The version people read ("0.2.0").
    std::string shortVersion;
    // Empty for the default channel.
    std::string channel;
    // "deb".
    std::string kind;
    // A Debian architecture ("amd64") or "all".
    std::string architecture;
    QString url;
    qint64 length = 0;
    // Lower-case hex.
    std::string sha256;
    // The Ed25519 signature of the file's bytes.
    QByteArray signature;
};

// The feed's namespace for the fields RSS 2.0 has no element for.
inline constexpr const char* appcastNamespace = "https://qrv.works/ns/appcast/1";

// Reads an RSS 2.0 update feed. Items that lack a field or carry a malformed one are left out;
// a document that is not an RSS 2.0 channel is an error (a sentence fragment for "Update check
// failed: …"), and so is a feed without its signed expiry (<pelto:expires>, ISO 8601 UTC) or one
// read after it: an old feed replayed to hide newer releases.
Expected<std::vector<AppcastItem>, std::string> parseAppcast(const QByteArray& xml,
                                                             const QDateTime& now);

// What the client looks for in a feed.
struct AppcastQuery {
    std::string kind = "deb";
    std::string architecture;
    // Channels accepted besides the default one.
    std::set<std::string> allowedChannels;
};

// The newest item for this package kind, architecture and channels, by Debian version; nothing
// when the feed has none. Items whose version is not a Debian version are left out.
std::optional<AppcastItem> newestAppcastItem(const std::vector<AppcastItem>& items,
                                             const AppcastQuery& query);

} // namespace pelto
