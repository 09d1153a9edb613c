#pragma once

#include "platform/TrustChecker.h"
#include "platform/UrlOpener.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace pelto {

// Whether Pelto may type into other applications ("Accessibility"), asking for it, and showing
// the user where it is granted. One instance for the whole app.
class AccessibilityPermissionService {
public:
    enum class PermissionError { settingsURLUnavailable };
    static QString description(PermissionError error);

    // settingsUrl: where this desktop grants the permission; invalid when there is no such place.
    AccessibilityPermissionService(TrustChecker& trust, UrlOpener& urlOpener, QUrl settingsUrl);

    // Never prompts.
    bool isTrusted() const;
    // Asks the desktop for the permission, only while it is missing.
    void requestTrust();
    // Opens the place where the permission is granted; the desktop's answer is not awaited.
    std::optional<PermissionError> openAccessibilitySettings();

private:
    TrustChecker& trust_;
    UrlOpener& urlOpener_;
    QUrl settingsUrl_;
};

} // namespace pelto
