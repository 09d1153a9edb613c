#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace pelto {

// Installs a downloaded update. It is only ever given a file whose length, SHA-256 and Ed25519
// signature matched the signed feed.
class QRVUpdateInstaller {
public:
    // Nothing on success, or why the installation failed (for "Update installation failed: …").
    using Completion = std::function<void(std::optional<std::string> error)>;

    virtual ~QRVUpdateInstaller() = default;
    // Installs the package at `path` (version: its Debian version); calls `done` once, on the
    // main thread.
    virtual void install(const QString& path, const std::string& version, Completion done) = 0;
};

} // namespace pelto
