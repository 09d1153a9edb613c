#include "WaylandPlatform.h"

#include "NoBackend.h"
#include "QtActiveWindow.h"
#include "QtPasteboard.h"

#include <QGuiApplication>

namespace pelto {

void createWaylandPlatform(Platform& platform) {
    platform.name = QStringLiteral("wayland");
    platform.session = std::make_unique<QObject>();
    platform.activeWindow = std::make_unique<QtActiveWindow>();
    platform.keystrokes = std::make_unique<NoKeystrokes>();
    platform.trust = std::make_unique<NoTrust>(platform.name);
    platform.shortcuts = std::make_unique<NoShortcuts>();

    SessionCapabilities& report = *platform.capabilities;
    report.setSession(QStringLiteral("Wayland (%1)").arg(qEnvironmentVariable("WAYLAND_DISPLAY")));
    report.set({SessionCapabilities::shortcut,
                {{QStringLiteral("desktop shortcut"),
                  true,
                  QStringLiteral("bind a key to the command \"pelto palette\" in the desktop's "
                                 "keyboard settings"),
                  {},
                  true}}});
    report.set({SessionCapabilities::palette,
                {{QStringLiteral("ordinary window"),
                  true,
                  QStringLiteral("the palette takes the focus and gives it back when it closes"),
                  {}}}});
    report.set({SessionCapabilities::clipboard,
                {{QStringLiteral("Qt clipboard"),
                  true,
                  QStringLiteral("written while the palette has the focus"),
                  {}}}});
    report.set({SessionCapabilities::typing, {SessionCapabilities::copyOnly()}});
    report.set({SessionCapabilities::restore,
                {{QStringLiteral("Qt clipboard"),
                  false,
                  QStringLiteral("the desktop refuses clipboard writes from an application "
                                 "without the focus"),
                  {}}}});
}

} // namespace pelto
