#pragma once

#include "QRVAppDiagnostics.h"
#include "QRVAppIdentity.h"
#include "QRVAppOpeningURLs.h"
#include "QRVClipboardWriting.h"

#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <optional>

// The kit's log lines ("qrv.appkit"). They never hold the user's data or paths.
Q_DECLARE_LOGGING_CATEGORY(lcAppKit)

// What the kit's actions and windows receive from the product that uses them. Everything
// referenced here outlives the kit objects that hold the context.
struct QRVKitContext {
    const QRVAppIdentity& identity;
    QRVAppOpeningURLs& urlOpener;
    QRVClipboardWriting& clipboard;
    // Diagnostics built on demand; nothing when they are not available.
    std::function<std::optional<QRVAppDiagnostics>()> diagnostics;
    // The kit's texts were written for one desktop; this gives each the wording of the desktop
    // the product runs on. Unset: the texts as they are.
    std::function<QString(const QString&)> platformText;

    QString text(const QString& original) const {
        return platformText ? platformText(original) : original;
    }
};

inline QString qrvString(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
