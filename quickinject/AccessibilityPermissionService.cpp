/*
 * Joins a TrustChecker and a UrlOpener into one service: trust questions go straight through and
 * are not cached, and the settings address is checked before it is opened.
 */
#include "AccessibilityPermissionService.h"

namespace pelto {

QString AccessibilityPermissionService::description(PermissionError error) {
    switch (error) {
    case PermissionError::settingsURLUnavailable:
        return QStringLiteral("Unable to open Accessibility settings.");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// Both references are kept but not owned, so the two objects must outlive the service.
AccessibilityPermissionService::AccessibilityPermissionService(TrustChecker& trust,
                                                               UrlOpener& urlOpener,
                                                               QUrl settingsUrl)
    : trust_(trust)
    , urlOpener_(urlOpener)
    , settingsUrl_(std::move(settingsUrl)) {}

bool AccessibilityPermissionService::isTrusted() const {
    return trust_.isTrusted();
}

void AccessibilityPermissionService::requestTrust() {
    if (!trust_.isTrusted()) {
        trust_.requestTrust();
    }
}

std::optional<AccessibilityPermissionService::PermissionError>
AccessibilityPermissionService::openAccessibilitySettings() {
    if (!settingsUrl_.isValid() || settingsUrl_.isEmpty()) {
        return PermissionError::settingsURLUnavailable;
    }
    urlOpener_.open(settingsUrl_);
    return std::nullopt;
}

} // namespace pelto
