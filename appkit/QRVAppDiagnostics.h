#pragma once

#include "QRVAppIdentity.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the running build says about itself: its version and build number.
struct QRVBundleInfo {
    std::optional<std::string> appVersion;
    std::optional<std::string> buildNumber;
};

// The system the product runs on, described without anything that identifies the user or the
// machine (no user or host name, no paths, no environment beyond the session kind).
struct QRVRuntimeInfo {
    // Distribution and kernel release ("Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64").
    std::string operatingSystem;
    // The architecture the program was built for ("x86_64").
    std::string architecture;
    std::optional<std::string> toolkitVersion;
    // Window system and desktop ("X11, GNOME").
    std::optional<std::string> session;
    // Whether a system tray host is present.
    std::optional<std::string> tray;
    // Whether values can be typed into other applications.
    std::optional<std::string> directTyping;
    // How each step of typing a value goes on this desktop, as (label, value) lines shown under
    // directTyping ("Shortcut", "GlobalShortcuts portal").
    std::vector<std::pair<std::string, std::string>> directTypingDetails;
};

// Everything a support request or "Copy Diagnostic Info" tells about the product; built on
// demand, never stored.
struct QRVAppDiagnostics {
    std::string productSlug;
    std::string productDisplayName;
    std::string bundleIdentifier;
    std::optional<std::string> appVersion;
    std::optional<std::string> buildNumber;
    QRVRuntimeInfo runtime;
    // One line from the update client, e.g. its current state.
    std::optional<std::string> updateSummary;
    std::optional<std::string> appcastURL;

    static QRVAppDiagnostics make(const QRVAppIdentity& identity, const QRVBundleInfo& bundle,
                                  QRVRuntimeInfo runtime,
                                  std::optional<std::string> updateSummary = std::nullopt,
                                  std::optional<std::string> appcastURL = std::nullopt);
};
