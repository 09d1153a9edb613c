/*
 * Assembles the Platform for the running Qt session. createNativePlatform first fills in the parts
 * that do not depend on the window system, then passes the half-built struct to the X11 or Wayland
 * setup, or completes it with the No* backends. The X11 setup also writes the capability report:
 * each capability gets a list of rungs, the preferred way first, and sessionTexts reads the typing
 * and shortcut lists to word its advice. That makes rung names, order and fix texts part of what
 * the user ends up reading.
 */
#include "NoBackend.h"
#include "Platform.h"
#include "QtActiveWindow.h"
#include "QtPasteboard.h"
#include "QtSettingsStore.h"
#include "QtUrlOpener.h"
#include "WaylandPlatform.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "x11/X11ActiveWindow.h"
#include "x11/X11GlobalShortcuts.h"
#include "x11/X11KeystrokePoster.h"
#include "x11/X11Pasteboard.h"
#include "x11/X11Session.h"
#include "x11/X11TrustChecker.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace pelto {

Q_LOGGING_CATEGORY(lcPlatform, "pelto.platform")

namespace {

// The page that explains how to allow direct typing, shipped with the app.
QUrl directTypingHelp() {
    const auto path = resourceDirectory() / "help" / "direct-typing.html";
    const QFileInfo file(QString::fromStdString(path.string()));
    // A missing page gives an empty QUrl, which is invalid, and that is how Platform marks a
    // desktop with no place to grant typing.
    return file.isFile() ? QUrl::fromLocalFile(file.absoluteFilePath()) : QUrl();
}

// Needs platform.capabilities to be set already, since the report is written through it. Assigning
// the pasteboard here destroys the QtPasteboard that the caller installed as the default.
void createX11Platform(Platform& platform) {
    platform.name = QStringLiteral("x11");
    platform.pasteboard = std::make_unique<X11Pasteboard>(QGuiApplication::clipboard());
    platform.keystrokes = std::make_unique<X11KeystrokePoster>();
    platform.trust = std::make_unique<X11TrustChecker>();
    platform.shortcuts = std::make_unique<X11GlobalShortcuts>();
    platform.activeWindow = std::make_unique<X11ActiveWindow>();

    SessionCapabilities& report = *platform.capabilities;
    const CapabilityRung selection{QStringLiteral("CLIPBOARD selection"), true, {}, {}};
    report.set({SessionCapabilities::clipboard, {selection}});
    // Asked once, so the report keeps the answer from start-up.
    const bool xtest = platform.trust->isTrusted();
    // sessionTexts looks this rung up by the exact name "XTEST". The fix may stay filled in when
    // XTEST works, because sessionTexts skips the fix of a working rung.
    const CapabilityRung xtestRung{
        QStringLiteral("XTEST"), xtest,
        xtest ? QStringLiteral("Ctrl+V (Ctrl+Shift+V in terminals) as key events")
              : QStringLiteral("the X server does not offer the XTEST extension"),
        QStringLiteral("enable XTEST in the X server's configuration")};
    const QString grab = QStringLiteral("X11 key grab");
    if (x11::isXWayland()) {
        // An X11 client of a Wayland compositor: its keys, its palette and its typing reach only
        // the X11 windows.
        const QString asWaylandClient =
            QStringLiteral("start Pelto as a Wayland client: without QT_QPA_PLATFORM=xcb");
        report.setSession(
            QStringLiteral("XWayland (%1) in the Wayland session %2")
                .arg(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY")));
        // The closing true marks the desktop shortcut as a last resort. Once that rung is in use
        // and no probes are pending, sessionTexts replaces the configured chord with "the key you
        // bind to "pelto palette"".
        report.set({SessionCapabilities::shortcut,
                    {{grab, false,
                      QStringLiteral("XWayland delivers the chord only while an X11 window has "
                                     "the focus"),
                      asWaylandClient},
                     {QStringLiteral("desktop shortcut"),
                      true,
                      QStringLiteral("bind a key to the command \"pelto palette\" in the "
                                     "desktop's keyboard settings"),
                      {},
                      true}}});
        report.set({SessionCapabilities::palette,
                    {{QStringLiteral("keyboard grab"),
                      false,
                      QStringLiteral("XWayland gives every new window the focus"),
                      {}},
                     {QStringLiteral("ordinary window"),
                      true,
                      QStringLiteral("the palette takes the focus and gives it back before "
                                     "typing"),
                      {}}}});
        // A copy, so that only the success text is narrowed to X11 windows; without XTEST the rung
        // keeps its reason for failing.
        CapabilityRung x11Only = xtestRung;
        if (xtest) {
            x11Only.detail = QStringLiteral("Ctrl+V (Ctrl+Shift+V in terminals) into X11 windows "
                                            "only");
        }
        // The failing Wayland rung comes first on purpose. Even when XTEST works, sessionTexts
        // stops at this rung and says "To type directly, start Pelto as a Wayland client: without
        // QT_QPA_PLATFORM=xcb."
        report.set({SessionCapabilities::typing,
                    {{QStringLiteral("Wayland windows"), false,
                      QStringLiteral("Pelto runs under XWayland, which types only into X11 "
                                     "windows"),
                      asWaylandClient},
                     x11Only,
                     SessionCapabilities::copyOnly()}});
        report.set({SessionCapabilities::restore, {selection}});
        // Leaves before the plain X11 entries below, which would claim a working key grab and
        // keyboard grab.
        return;
    }
    report.setSession(QStringLiteral("X11 (%1)").arg(qEnvironmentVariable("DISPLAY")));
    report.set({SessionCapabilities::shortcut,
                {{grab, true, QStringLiteral("the X server delivers the chord to Pelto"), {}}}});
    report.set({SessionCapabilities::palette,
                {{QStringLiteral("keyboard grab"),
                  true,
                  QStringLiteral("the focused window keeps the focus while the palette is open"),
                  {}}}});
    report.set({SessionCapabilities::typing, {xtestRung, SessionCapabilities::copyOnly()}});
    report.set({SessionCapabilities::restore, {selection}});
}

} // namespace

// Call only once the QGuiApplication exists: the clipboard and the platform name both come from
// it.
Platform createNativePlatform() {
    Platform platform;
    platform.pasteboard = std::make_unique<QtPasteboard>(QGuiApplication::clipboard());
    platform.urlOpener = std::make_unique<QtUrlOpener>();
    platform.settings = std::make_unique<QtSettingsStore>();
    platform.accessibilitySettingsUrl = directTypingHelp();
    // Must come before the branches below, which all write to the report.
    platform.capabilities = std::make_unique<SessionCapabilities>();
    const QString qpa = QGuiApplication::platformName();
    if (qpa == QLatin1String("xcb")) {
        createX11Platform(platform);
    } else if (qpa == QLatin1String("wayland")) {
        createWaylandPlatform(platform);
    } else {
        // With "offscreen", for example, the name and the session text are both "offscreen", and
        // the QtPasteboard set above stays in use.
        platform.name = qpa;
        platform.keystrokes = std::make_unique<NoKeystrokes>();
        platform.trust = std::make_unique<NoTrust>(qpa);
        platform.shortcuts = std::make_unique<NoShortcuts>();
        platform.activeWindow = std::make_unique<NoActiveWindow>();
        platform.capabilities->setSession(qpa);
    }
    return platform;
}

} // namespace pelto
