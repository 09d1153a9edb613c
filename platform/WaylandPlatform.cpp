#include "WaylandPlatform.h"

#include "NoBackend.h"
#include "QtActiveWindow.h"
#include "QtPasteboard.h"
#include "portal/GnomeShortcutBinder.h"
#include "portal/KwinActiveWindow.h"
#include "portal/ManualShortcutBinder.h"
#include "portal/PortalGlobalShortcuts.h"
#include "portal/RemoteDesktopKeystrokePoster.h"
#include "portal/SwayShortcutBinder.h"
#include "wayland/DataControlPasteboard.h"
#include "wayland/KwinFakeInputPoster.h"
#include "wayland/LayerShellOverlay.h"
#include "wayland/SwayActiveWindow.h"
#include "wayland/VirtualKeyboardPoster.h"
#include "wayland/WaylandConnection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace pelto {

namespace {

// Trusted exactly when a way to post key events was found.
class LadderTrust final : public TrustChecker {
public:
    explicit LadderTrust(bool canPost)
        : canPost_(canPost) {}
    bool isTrusted() const override { return canPost_; }
    // Nothing can be granted here, so a request only leaves a warning in the log, and does nothing
    // when posting already works.
    void requestTrust() override {
        if (!canPost_) {
            qCWarning(lcPlatform) << "This desktop lets no application type into others; see "
                                     "`pelto doctor` for what it offers";
        }
    }

private:
    // Settled once, when the platform is built; a request never changes it. The RemoteDesktop
    // portal, where permission can come later, gets its own checker instead.
    bool canPost_;
};

QString text(const std::string& message) {
    return QString::fromStdString(message);
}

// The rung of a backend that was tried: works with `detail`, or fails with the factory's reason.
template <class Backend>
CapabilityRung rung(const QString& name, const Expected<Backend, std::string>& tried,
                    const QString& detail, const QString& fix = {}) {
    // The fix is kept only for a failed attempt; a working rung has nothing to mend. tried.error()
    // may be read only in the failing branch, since a successful result holds no error.
    return tried ? CapabilityRung{name, true, detail, {}}
                 : CapabilityRung{name, false, text(tried.error()), fix};
}

// What the desktop's own shortcut runs to open the palette (its chord and program aside).
const DesktopBinding paletteBinding{
    QStringLiteral("palette"), {}, {}, {}, {QStringLiteral("palette")}};

// Whether this is a KDE Plasma session, where KWin's fake input is the way to type.
bool isKde() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QStringLiteral("KDE"));
}

// The tool that rebuilds KDE's service cache on this desktop: Plasma 6 names it kbuildsycoca6.
QString serviceCacheTool() {
    const QString version = qEnvironmentVariable("KDE_SESSION_VERSION");
    if (version == QStringLiteral("5") || version == QStringLiteral("6")) {
        return QStringLiteral("kbuildsycoca") + version;
    }
    return QStandardPaths::findExecutable(QStringLiteral("kbuildsycoca6")).isEmpty()
               ? QStringLiteral("kbuildsycoca5")
               : QStringLiteral("kbuildsycoca6");
}

// On KDE, what learns the focused window from KWin; nothing elsewhere or when KWin refuses.
std::unique_ptr<ActiveWindow> kwinActiveWindow() {
    if (!isKde()) {
        return nullptr;
    }
    auto created = KwinActiveWindow::create();
    if (!created) {
        qCWarning(lcPlatform).noquote() << QString::fromStdString(created.error());
        return nullptr;
    }
    return std::move(*created);
}

// GNOME's shortcut settings are worth offering only where GNOME's compositor runs (its D-Bus
// services say so) or the session says it is GNOME.
bool isGnome() {
    // XDG_CURRENT_DESKTOP can be a colon-separated list such as "ubuntu:GNOME", hence the search
    // instead of an equality test.
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QStringLiteral("GNOME"))) {
        return true;
    }
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // Without a session bus there may be no interface to ask, which counts as not GNOME.
    return bus && bus->isServiceRegistered(QStringLiteral("org.gnome.Mutter.DisplayConfig"));
}

// The shortcut: the desktop's shortcuts portal where it binds Pelto's chords (known only once it
// answered), else a key the desktop itself binds to `pelto palette` — which Pelto can add to
// sway's or GNOME's settings — and everywhere the command to bind by hand.
void addShortcutRungs(Platform& platform) {
    SessionCapabilities& report = *platform.capabilities;
    std::vector<CapabilityRung> rungs;
    if (std::getenv("SWAYSOCK")) {
        auto binder = SwayShortcutBinder::create();
        const bool bound = binder && (*binder)->bindsPelto(paletteBinding).value_or(false);
        rungs.push_back({QStringLiteral("sway binding"), bound,
                         bound    ? QStringLiteral("a key bound in sway runs \"pelto palette\"")
                         : binder ? QStringLiteral("no key bound in sway runs \"pelto palette\"")
                                  : text(binder.error()),
                         QStringLiteral("run `pelto doctor --bind` to bind the palette's key in "
                                        "the running sway, and add the line it prints to sway's "
                                        "configuration to keep it")});
        if (binder) {
            platform.shortcutBinder = std::move(*binder);
        }
    } else if (auto gnome = GnomeShortcutBinder::create(); gnome && isGnome()) {
        const auto bound = (*gnome)->bindsPelto(paletteBinding);
        rungs.push_back({QStringLiteral("GNOME custom shortcut"), bound.value_or(false),
                         bound.value_or(false)
                             ? QStringLiteral("a custom shortcut in GNOME's keyboard settings "
                                              "runs \"pelto palette\"")
                             : QStringLiteral("no custom shortcut in GNOME's keyboard settings "
                                              "runs \"pelto palette\""),
                         QStringLiteral("run `pelto doctor --bind` to add the palette's key to "
                                        "GNOME's custom shortcuts")});
        platform.shortcutBinder = std::move(*gnome);
    }
    if (!platform.shortcutBinder) {
        platform.shortcutBinder = std::make_unique<ManualShortcutBinder>();
    }
    rungs.push_back({QStringLiteral("desktop shortcut"),
                     true,
                     QStringLiteral("bind a key to the command \"pelto palette\" in the "
                                    "desktop's keyboard settings"),
                     {},
                     true});

    auto portal = PortalGlobalShortcuts::create();
    if (!portal) {
        rungs.insert(rungs.begin(),
                     {QStringLiteral("GlobalShortcuts portal"), false, text(portal.error()), {}});
        platform.shortcuts = std::make_unique<NoShortcuts>();
        report.set({SessionCapabilities::shortcut, rungs});
        return;
    }
    rungs.insert(rungs.begin(), {QStringLiteral("GlobalShortcuts portal"),
                                 false,
                                 QStringLiteral("waiting for the desktop's answer"),
                                 {}});
    report.set({SessionCapabilities::shortcut, rungs});
    report.beginProbe();
    QPointer<SessionCapabilities> weakReport(&report);
    // What the desktop's shortcut settings list (the ids and signature HotkeyManager registers).
    const std::uint32_t signature = fourCharCode("PELT");
    (*portal)->setDescription({signature, 1}, QStringLiteral("Open the Pelto palette"));
    (*portal)->setDescription({signature, 2}, QStringLiteral("Open Pelto's batch workspace"));
    (*portal)->setStateHandler(
        [weakReport, rungs, shortcuts = portal->get()](PortalGlobalShortcuts::State state) mutable {
            if (!weakReport || state == PortalGlobalShortcuts::State::starting) {
                return;
            }
            const bool active = state == PortalGlobalShortcuts::State::active;
            rungs.front().works = active;
            rungs.front().detail = active ? QStringLiteral("the desktop binds Pelto's keys")
                                          : text(shortcuts->failureReason());
            weakReport->set({SessionCapabilities::shortcut, rungs});
            weakReport->endProbe();
        });
    platform.shortcuts = std::move(*portal);
}

} // namespace

void createWaylandPlatform(Platform& platform) {
    platform.name = QStringLiteral("wayland");
    platform.session = std::make_unique<QObject>();
    SessionCapabilities& report = *platform.capabilities;
    report.setSession(QStringLiteral("Wayland (%1)").arg(qEnvironmentVariable("WAYLAND_DISPLAY")));

    std::shared_ptr<WaylandConnection> connection;
    std::string noConnection;
    if (auto opened = WaylandConnection::open()) {
        connection = std::move(*opened);
    } else {
        noConnection = opened.error();
    }
    const auto withConnection = [&](auto factory) {
        using Result = decltype(factory(connection));
        return connection ? factory(connection) : Result(unexpected(noConnection));
    };

    // Clipboard, and giving back what it held: data control works without the focus.
    auto dataControl = withConnection(
        [](auto shared) { return DataControlPasteboard::create(std::move(shared)); });
    const CapabilityRung dataControlRung =
        rung(QStringLiteral("wlr data control"), dataControl,
             QStringLiteral("the clipboard is read and written without the focus"));
    const CapabilityRung qtClipboard{QStringLiteral("Qt clipboard"),
                                     true,
                                     QStringLiteral("written while the palette has the focus"),
                                     {}};
    report.set({SessionCapabilities::clipboard, {dataControlRung, qtClipboard}});
    report.set({SessionCapabilities::restore,
                {dataControlRung,
                 {QStringLiteral("Qt clipboard"),
                  false,
                  QStringLiteral("the compositor refuses clipboard writes from an application "
                                 "without the focus, so the earlier content is not given back"),
                  {}}}});
    if (dataControl) {
        platform.pasteboard = std::move(*dataControl);
    }

    // Which window has the focus: sway says, a script of ours tells it in KWin; elsewhere only
    // whether it is one of Pelto's.
    bool knowsWindows = true;
    if (auto sway = SwayActiveWindow::create()) {
        platform.activeWindow = std::move(*sway);
    } else if (auto kwin = kwinActiveWindow()) {
        platform.activeWindow = std::move(kwin);
    } else {
        platform.activeWindow = std::make_unique<QtActiveWindow>();
        knowsWindows = false;
    }
    // Terminals get Ctrl+Shift+V only where the focused window's class is known.
    const QString chordDetail =
        knowsWindows ? QStringLiteral("Ctrl+V (Ctrl+Shift+V in terminals) as key events")
                     : QStringLiteral("Ctrl+V as key events; this desktop does not tell Pelto "
                                      "which window has the focus, so in terminals paste with "
                                      "Ctrl+Shift+V yourself");

    // Typing: the first way of posting the paste chord this compositor offers.
    std::vector<CapabilityRung> typing;
    auto virtualKeyboard = withConnection(
        [](auto shared) { return VirtualKeyboardPoster::create(std::move(shared)); });
    typing.push_back(rung(QStringLiteral("virtual keyboard"), virtualKeyboard, chordDetail));
    if (virtualKeyboard) {
        platform.keystrokes = std::move(*virtualKeyboard);
    }
    if (!platform.keystrokes &&
        (isKde() || (connection && connection->find("org_kde_kwin_fake_input")))) {
        auto fakeInput = withConnection(
            [](auto shared) { return KwinFakeInputPoster::create(std::move(shared)); });
        typing.push_back(rung(
            QStringLiteral("KWin fake input"), fakeInput, chordDetail,
            QStringLiteral("install Pelto's desktop file (it asks KWin for fake input) and run "
                           "%1")
                .arg(serviceCacheTool())));
        if (fakeInput) {
            platform.keystrokes = std::move(*fakeInput);
        }
    }
    if (platform.keystrokes) {
        platform.trust = std::make_unique<LadderTrust>(true);
    } else if (auto remoteDesktop = RemoteDesktopSession::create()) {
        // Usable once the user allowed it in the desktop's own dialog, which "Allow" (the trust
        // request) opens; the permission lasts for the desktop session.
        std::shared_ptr<RemoteDesktopSession> session = *remoteDesktop;
        typing.push_back({QStringLiteral("RemoteDesktop portal"), false,
                          knowsWindows ? QStringLiteral("asks for your consent once per session")
                                       : QStringLiteral("asks for your consent once per session; "
                                                        "in terminals paste with Ctrl+Shift+V "
                                                        "yourself"),
                          QStringLiteral("tick \"Allow remote interaction\", then choose "
                                         "\"Share\" in the desktop's remote desktop dialog, which "
                                         "\"Inject Selected\" in Pelto's main window opens")});
        QPointer<SessionCapabilities> weakReport(&report);
        const auto typingRungs = typing;
        session->setStateHandler([weakReport, typingRungs](RemoteDesktopSession::State state) {
            if (!weakReport) {
                return;
            }
            auto rungs = typingRungs;
            rungs.back().works = state == RemoteDesktopSession::State::started;
            if (rungs.back().works) {
                rungs.back().detail.replace(
                    QStringLiteral("asks for your consent once per session"),
                    QStringLiteral("allowed for this session"));
            }
            rungs.push_back(SessionCapabilities::copyOnly());
            weakReport->set({SessionCapabilities::typing, rungs});
        });
        platform.keystrokes = std::make_unique<RemoteDesktopKeystrokePoster>(session);
        platform.trust = std::make_unique<RemoteDesktopTrustChecker>(session);
    } else {
        typing.push_back(
            {QStringLiteral("RemoteDesktop portal"), false, text(remoteDesktop.error()), {}});
        platform.trust = std::make_unique<LadderTrust>(false);
        platform.keystrokes = std::make_unique<NoKeystrokes>();
    }
    typing.push_back(SessionCapabilities::copyOnly());
    report.set({SessionCapabilities::typing, typing});

    // The palette: an overlay where the compositor has a layer shell, else an ordinary window.
    auto overlay = LayerShellOverlay::create();
    const QString ordinaryWindow = QStringLiteral("ordinary window");
    report.set({SessionCapabilities::palette,
                {rung(QStringLiteral("layer shell overlay"), overlay,
                      QStringLiteral("the application you type in keeps the focus")),
                 {ordinaryWindow,
                  true,
                  QStringLiteral("the palette takes the focus and gives it back when it closes"),
                  {}}}});
    if (overlay) {
        platform.overlay = std::move(*overlay);
    }

    addShortcutRungs(platform);
}

} // namespace pelto
