#include "QtUrlOpener.h"

#include <QDesktopServices>

namespace pelto {

bool QtUrlOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace pelto
