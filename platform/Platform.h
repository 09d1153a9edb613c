#pragma once

#include "ActiveWindow.h"
#include "GlobalShortcuts.h"
#include "KeystrokePoster.h"
#include "OverlaySurface.h"
#include "Pasteboard.h"
#include "SessionCapabilities.h"
#include "TrustChecker.h"
#include "UrlOpener.h"
#include "engine/SettingsStore.h"

#include <QString>
#include <QUrl>

#include <memory>

namespace pelto {

// Everything Pelto needs from the desktop session, created once at start-up.
struct Platform {
    // Connections and sessions the backends below share; released last.
    std::unique_ptr<QObject> session;
    // "x11", "wayland", "offscreen", …: which backend serves the session.
    QString name;
    std::unique_ptr<Pasteboard> pasteboard;
    std::unique_ptr<KeystrokePoster> keystrokes;
    std::unique_ptr<TrustChecker> trust;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::unique_ptr<ActiveWindow> activeWindow;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<SettingsStore> settings;
    // Where the desktop offers one, what shows the palette above every window; else nothing.
    std::unique_ptr<OverlaySurface> overlay;
    // Which way each capability of the palette goes here, and why the better ways do not.
    std::unique_ptr<SessionCapabilities> capabilities;
    // Where the user grants direct typing; invalid when this desktop has no such place.
    QUrl accessibilitySettingsUrl;
};

// The backend for the running QGuiApplication's window system: X11 when Qt runs on xcb; on
// anything else the clipboard and settings work, while direct typing and global shortcuts report
// themselves unavailable (a desktop-bound shortcut running `pelto palette` still reaches Pelto).
Platform createNativePlatform();

} // namespace pelto
