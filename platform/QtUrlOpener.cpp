#include "QtUrlOpener.h"

#include <QDesktopServices>
#include <QProcess>

namespace pelto {

namespace {

// xdg-open reports success as soon as it started, even when no application takes the link; for
// mail links, whose callers have a fallback (copying the address), ask the desktop first whether
// any application handles them. When that cannot be asked, xdg-open gets to try.
bool desktopHandlesMail() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/mailto")});
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit) {
        query.kill();
        return true;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool QtUrlOpener::open(const QUrl& url) {
    if (url.scheme() == QLatin1String("mailto") && !desktopHandlesMail()) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace pelto
