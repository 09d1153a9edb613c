#pragma once

#include "AppIdentity.h"
#include "PeltoCommandActions.h"
#include "QRVFirstRunGuard.h"
#include "QRVLaunchAtLoginSwitch.h"
#include "QRVLaunchAtLoginToggle.h"
#include "QRVSatelliteWindowPresenter.h"
#include "QRVSupportActions.h"
#include "engine/Expected.h"
#include "platform/DesktopTexts.h"
#include "platform/Pasteboard.h"
#include "platform/SessionCapabilities.h"
#include "platform/UrlOpener.h"
#include "updates/QRVUpdateManager.h"

#include <QSettings>

#include <functional>
#include <memory>

class QMenu;

namespace pelto {

// The product kit wired into Pelto: its identity, the support actions and diagnostics, launch at
// login, the welcome window, the kit's windows and tray menu items, and the command actions.
// Created at start-up; when that fails the app runs on without it.
class AppServices final {
public:
    // What the kit needs from the desktop; everything referenced outlives the services.
    struct Desktop {
        Pasteboard& pasteboard;
        UrlOpener& urlOpener;
        // Whether values can be typed into other applications (for diagnostics).
        std::function<bool()> canTypeDirectly;
        // The INI file holding the welcome's completion key (the app's settings file).
        QString settingsPath;
        // The program an autostart entry runs (absolute); it gets "--autostart".
        QString programPath;
        QRVAutostartLocations autostart = QRVAutostartLocations::fromEnvironment();
        // Where the update client keeps its last check and the automatic-checks choice; without
        // it there is no update client.
        SettingsStore* settings = nullptr;
        // How each step of typing goes on this desktop, for the diagnostics.
        const SessionCapabilities* capabilities = nullptr;
        // The session's keys and what it needs before Pelto types, for the first-run page.
        ShortcutTexts texts = {};
    };

    // The argument of a Pelto started at login: it starts quietly, without any window.
    static constexpr const char* autostartArgument = "--autostart";

    // Fails with the reason when the configuration is not one the kit accepts.
    static Expected<std::unique_ptr<AppServices>, std::string>
    create(Desktop desktop, const AppConfiguration& configuration = appConfiguration());
    ~AppServices();

    const QRVAppIdentity& identity() const { return identity_; }
    // Built on demand; they describe the running session and never the user.
    QRVAppDiagnostics diagnostics() const;
    QRVSupportActions& support() { return *support_; }
    QRVLaunchAtLoginToggle& launchAtLogin() { return launchAtLogin_; }
    QRVLaunchAtLoginSwitch& loginSwitch() { return *loginSwitch_; }
    QRVSatelliteWindowPresenter& presenter() { return presenter_; }
    QRVFirstRunGuard& firstRun() { return firstRun_; }
    PeltoCommandActions& commands() { return commands_; }
    // The update client, started with the services; absent without a settings store.
    QRVUpdateManager* updates() { return updates_.get(); }

    // The welcome on first start: the tray variant when a tray host shows Pelto's icon, the
    // windowed one otherwise. Nothing once the user dismissed it.
    void presentWelcome(bool trayAvailable);
    // The kit's tray menu items: About, Check for Updates…, Settings…, Support…, the Help
    // submenu, Copy Diagnostic Info.
    void addMenuItems(QMenu& menu);

    // Where outcomes the user should read are told (the tray icon's message); also logged.
    void setReporter(std::function<void(const QString&)> report);

private:
    AppServices(Desktop desktop, QRVAppIdentity identity);
    // Starts the update client for this product when there is a settings store to keep its
    // state; the reason when its configuration is refused.
    std::optional<std::string> startUpdates();

    class ClipboardWriter;
    class LinkOpener;

    Desktop desktop_;
    QRVAppIdentity identity_;
    std::unique_ptr<ClipboardWriter> clipboard_;
    std::unique_ptr<LinkOpener> opener_;
    std::unique_ptr<QRVSupportActions> support_;
    QRVLaunchAtLoginToggle launchAtLogin_;
    QSettings settings_;
    QRVSatelliteWindowPresenter presenter_;
    QRVFirstRunGuard firstRun_;
    std::unique_ptr<QRVLaunchAtLoginSwitch> loginSwitch_;
    PeltoCommandActions commands_;
    std::unique_ptr<QRVUpdateInstaller> installer_;
    std::unique_ptr<QRVUpdateManager> updates_;
    std::function<void(const QString&)> report_;
};

// Registers Pelto's brand with the design system.
void registerPeltoBrand();

} // namespace pelto
