/*
 * Borrows the X connection of Qt's running application and judges whether its server is XWayland.
 * Qt keeps ownership, so callers must not close what they get, and each call looks it up afresh.
 */
#include "X11Session.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>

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
        // The first screen's root; the other members stay null on the early returns above.
        result.root = xcb_setup_roots_iterator(xcb_get_setup(result.connection)).data->root;
    }
    return result;
}

bool isXWayland() {
    if (!session().connection) {
        return false;
    }
    // XWayland names its outputs XWAYLAND0, XWAYLAND1, …; and the X server a Wayland session
    // offers its X11 clients is its XWayland.
    const auto screens = QGuiApplication::screens();
    // Either sign is enough: an output with that name prefix, or a non-empty WAYLAND_DISPLAY.
    return std::any_of(screens.begin(), screens.end(),
                       [](const QScreen* screen) {
                           return screen->name().startsWith(QLatin1String("XWAYLAND"));
                       }) ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace pelto::x11
