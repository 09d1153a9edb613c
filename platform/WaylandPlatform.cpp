#include "WaylandPlatform.h"

#include "NoBackend.h"
#include "QtActiveWindow.h"
#include "QtPasteboard.h"
#include "wayland/DataControlPasteboard.h"
#include "wayland/KwinFakeInputPoster.h"
#include "wayland/LayerShellOverlay.h"
#include "wayland/SwayActiveWindow.h"
#include "wayland/VirtualKeyboardPoster.h"
#include "wayland/WaylandConnection.h"

#include <QGuiApplication>

namespace pelto {

namespace {

// Trusted exactly when a way to post key events was found.
class LadderTrust final : public TrustChecker {
public:
    explicit LadderTrust(bool canPost)
        : canPost_(canPost) {}
    bool isTrusted() const override { return canPost_; }
    void requestTrust() override {
        if (!canPost_) {
            qCWarning(lcPlatform) << "This desktop lets no application type into others; see "
                                     "`pelto doctor` for what it offers";
        }
    }

private:
    bool canPost_;
};

QString text(const std::string& message) {
    return QString::fromStdString(message);
}

// The rung of a backend that was tried: works with `detail`, or fails with the factory's reason.
template <class Backend>
CapabilityRung rung(const QString& name, const Expected<Backend, std::string>& tried,
                    const QString& detail, const QString& fix = {}) {
    return tried ? CapabilityRung{name, true, detail, {}}
                 : CapabilityRung{name, false, text(tried.error()), fix};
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

    // Typing: the first way of posting the paste chord this compositor offers.
    std::vector<CapabilityRung> typing;
    auto virtualKeyboard = withConnection(
        [](auto shared) { return VirtualKeyboardPoster::create(std::move(shared)); });
    typing.push_back(rung(QStringLiteral("virtual keyboard"), virtualKeyboard,
                          QStringLiteral("Ctrl+V (Ctrl+Shift+V in terminals) as key events")));
    if (virtualKeyboard) {
        platform.keystrokes = std::move(*virtualKeyboard);
    }
    if (!platform.keystrokes) {
        auto fakeInput = withConnection(
            [](auto shared) { return KwinFakeInputPoster::create(std::move(shared)); });
        typing.push_back(rung(
            QStringLiteral("KWin fake input"), fakeInput,
            QStringLiteral("Ctrl+V (Ctrl+Shift+V in terminals) as key events"),
            QStringLiteral("install Pelto's desktop file (it asks KWin for fake input) and run "
                           "kbuildsycoca5")));
        if (fakeInput) {
            platform.keystrokes = std::move(*fakeInput);
        }
    }
    typing.push_back(SessionCapabilities::copyOnly());
    report.set({SessionCapabilities::typing, typing});
    platform.trust = std::make_unique<LadderTrust>(platform.keystrokes != nullptr);
    if (!platform.keystrokes) {
        platform.keystrokes = std::make_unique<NoKeystrokes>();
    }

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

    // Which window has the focus: sway says; elsewhere only whether it is one of Pelto's.
    if (auto sway = SwayActiveWindow::create()) {
        platform.activeWindow = std::move(*sway);
    } else {
        platform.activeWindow = std::make_unique<QtActiveWindow>();
    }

    platform.shortcuts = std::make_unique<NoShortcuts>();
    report.set({SessionCapabilities::shortcut,
                {{QStringLiteral("desktop shortcut"),
                  true,
                  QStringLiteral("bind a key to the command \"pelto palette\" in the desktop's "
                                 "keyboard settings"),
                  {},
                  true}}});
}

} // namespace pelto
