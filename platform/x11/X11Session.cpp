/*
 * Looks up the X connection that Qt holds, without opening one; a check that fails returns the
 * Session still at its null defaults, so callers must test the pointers.
 */
#include "X11Session.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace pelto::x11 {

Session session() {
    Session result;
    const auto* application = qGuiApp;
    if (!application || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return result;
    }
    const auto* native = application->nativeInterface<QNativeInterface::QX11Application>();
    if (!native) {
        return result;
    }
    result.display = native->display();
    result.connection = native->connection();
    if (result.connection) {
        // Takes the first screen's root.
        result.root = xcb_setup_roots_iterator(xcb_get_setup(result.connection)).data->root;
    }
    return result;
}

} // namespace pelto::x11
