#pragma once

#include <QUrl>

namespace pelto {

// Hands a URL to the desktop (a browser, a settings panel, a file viewer).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the desktop has nothing that opens it.
    virtual bool open(const QUrl& url) = 0;
};

} // namespace pelto
