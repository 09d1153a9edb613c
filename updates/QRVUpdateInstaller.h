#pragma once

#include "QRVUpdateError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace pelto {

// Installs a downloaded update. It is only ever given a file whose length, SHA-256 and Ed25519
// signature matched the signed feed.
class QRVUpdateInstaller {
public:
    // Nothing on success, or why the installation did not happen.
    using Completion = std::function<void(std::optional<QRVUpdateError> error)>;

    virtual ~QRVUpdateInstaller() = default;
    // Installs the package at `path` (its Debian version and the feed's Ed25519 signature of
    // it); calls `done` once, on the main thread.
    virtual void install(const QString& path, const std::string& version,
                         const QByteArray& signature, Completion done) = 0;
};

} // namespace pelto
