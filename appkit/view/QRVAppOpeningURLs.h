#pragma once

#include <QUrl>

// Hands a link to the desktop (browser, mail application).
class QRVAppOpeningURLs {
public:
    virtual ~QRVAppOpeningURLs() = default;
    // False when nothing on the desktop opened it.
    virtual bool open(const QUrl& url) = 0;
};

// Through QDesktopServices (xdg-open on Linux desktops).
class DefaultURLOpener final : public QRVAppOpeningURLs {
public:
    bool open(const QUrl& url) override;
};
