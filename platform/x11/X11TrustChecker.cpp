/*
 * Queries the X server for XTEST over Qt's connection, anew on each call and without caching the
 * answer.
 */
#include "X11TrustChecker.h"

#include "X11Session.h"

#include <QLoggingCategory>

#include <X11/extensions/XTest.h>

namespace pelto {

Q_LOGGING_CATEGORY(lcTrust, "pelto.accessibility")

bool X11TrustChecker::isTrusted() const {
    Display* display = x11::session().display;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // A null display, as outside X11, counts as not trusted; the four numbers are required by the
    // call but not used.
    return display && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
}

void X11TrustChecker::requestTrust() {
    if (isTrusted()) {
        return;
    }
    qCWarning(lcTrust) << "Direct typing needs the XTEST extension, which this X server does not "
                          "offer; it has to be enabled in the X server's configuration";
}

} // namespace pelto
