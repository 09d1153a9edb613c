#pragma once

#include "UrlOpener.h"

namespace pelto {

// Opens URLs through QDesktopServices (xdg-open on Linux desktops).
class QtUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

} // namespace pelto
