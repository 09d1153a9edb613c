/*
 * Creates the app's long-lived objects on demand and takes them through launch and termination.
 * Asking for the coordinator creates the registry and the injection engine first, and the main
 * window controller is given those same instances, so both work on one set of providers. Launch
 * brings up the kit services, the coordinator, the main window controller and then the welcome
 * window. Under a test runner launch and termination return early, while the accessors still
 * create what they are asked for.
 */
#include "AppDelegate.h"

#include "platform/QtSettingsStore.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QtGlobal>

namespace pelto {

Q_LOGGING_CATEGORY(lcLifecycle, "pelto.lifecycle")

AppDelegate::AppDelegate(Platform& platform, NotificationCenter& notifications,
                         RegistryFactory registryFactory, AppCoordinator::Options options,
                         QObject* parent)
    : QObject(parent)
    , platform_(platform)
    , notifications_(notifications)
    , registryFactory_(std::move(registryFactory))
    , options_(std::move(options))
    , permissionService_(*platform.trust, *platform.urlOpener, platform.accessibilitySettingsUrl) {}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::isRunningTests() {
    // Only presence counts: PELTO_UNDER_TEST set to 0, or to nothing, also reads as a test run.
    return qEnvironmentVariableIsSet("XCTestConfigurationFilePath") ||
           qEnvironmentVariableIsSet("PELTO_UNDER_TEST");
}

RegistryManager& AppDelegate::registryManager() {
    if (!registryManager_) {
        // A factory has to return a registry, since the result is dereferenced below without a
        // test.
        registryManager_ =
            registryFactory_ ? registryFactory_() : std::make_unique<RegistryManager>();
    }
    return *registryManager_;
}

InjectionEngine& AppDelegate::injectionEngine() {
    if (!injectionEngine_) {
        injectionEngine_ = std::make_unique<InjectionEngine>(
            permissionService_, *platform_.pasteboard, *platform_.keystrokes,
            *platform_.activeWindow, *platform_.settings);
    }
    return *injectionEngine_;
}

AppCoordinator& AppDelegate::coordinator() {
    if (!coordinator_) {
        RegistryManager& registry = registryManager();
        InjectionEngine& engine = injectionEngine();
        // Replaces whatever texts the options brought, whereas the overlay below is filled in only
        // when the options left it null. Both are fixed once the coordinator exists.
        options_.paletteTexts = sessionTexts();
        if (!options_.paletteOverlay) {
            options_.paletteOverlay = platform_.overlay.get();
        }
        coordinator_ = std::make_unique<AppCoordinator>(
            registry, permissionService_, engine, *platform_.pasteboard, *platform_.shortcuts,
            *platform_.activeWindow, *platform_.settings, notifications_, options_);
    }
    return *coordinator_;
}

void AppDelegate::applicationDidFinishLaunching() {
    qCInfo(lcLifecycle) << "Pelto launched";
    if (isRunningTests()) {
        qCInfo(lcLifecycle) << "Skipping runtime services while running tests";
        return;
    }
    // Must run before coordinator().start(), or the first menu would be built without the kit's
    // items and lack them until the next rebuild.
    startServices();
    qCInfo(lcLifecycle).noquote()
        << (permissionService_.isTrusted()
                ? QStringLiteral("Accessibility permission granted on %1").arg(platform_.name)
                : QStringLiteral("Accessibility permission missing on %1: values are copied "
                                 "instead of typed")
                      .arg(platform_.name));
    coordinator().start();
    startMainWindowController();
    if (services_ && !launchedAtLogin_) {
        services_->presentWelcome(QSystemTrayIcon::isSystemTrayAvailable());
    }
}

void AppDelegate::startMainWindowController() {
    SettingsStore& settings = *platform_.settings;
    const ShortcutTexts shortcuts = sessionTexts();
    mainWindowController_ = std::make_unique<MainWindowController>(
        MainWindowController::Services{registryManager(), injectionEngine(), permissionService_,
                                       *platform_.pasteboard, settings, *platform_.activeWindow,
                                       notifications_},
        shortcuts);
    // "Open Pelto" brings this window back while it exists.
    connect(mainWindowController_.get(), &MainWindowController::windowCreated, this,
            [this](QWindow* window) { coordinator().setMainWindow(window); });
    // Started after the connection above, so a window created during start() still reaches the
    // coordinator.
    mainWindowController_->start();
}

ShortcutTexts AppDelegate::sessionTexts() const {
    // The pelto:: prefix picks the free function; without it the name would find this member. With
    // no capabilities the configured texts are used unchanged.
    return platform_.capabilities ? pelto::sessionTexts(*platform_.capabilities, configuredTexts())
                                  : configuredTexts();
}

ShortcutTexts AppDelegate::configuredTexts() const {
    const SettingsStore& settings = *platform_.settings;
    ShortcutTexts texts;
    // The same lookup as in the coordinator's constructor, so the hints name the chord that is
    // registered even when an unreadable setting falls back to the default.
    texts.palette = AppCoordinator::configuredChord(settings, HotkeyManager::hudShortcutKey,
                                                    HotkeyManager::defaultHUDChord())
                        .displayText();
    texts.batch = AppCoordinator::configuredChord(settings, HotkeyManager::batchShortcutKey,
                                                  HotkeyManager::defaultBatchChord())
                      .displayText();
    return texts;
}

void AppDelegate::startServices() {
    AppServices::Desktop desktop{*platform_.pasteboard, *platform_.urlOpener,
                                 [this] { return permissionService_.isTrusted(); },
                                 QtSettingsStore::defaultPath(),
                                 QCoreApplication::applicationFilePath()};
    // Settings and capabilities are lent as plain pointers and stay owned by the platform.
    desktop.settings = platform_.settings.get();
    desktop.capabilities = platform_.capabilities.get();
    desktop.texts = sessionTexts();
    auto created = AppServices::create(std::move(desktop));
    // Leaving here keeps services_ null, so the menu gets no kit items, no welcome appears and
    // showSettings() turns to the main window.
    if (!created) {
        qCCritical(lcLifecycle).noquote() << QStringLiteral("AppServices init failed: %1")
                                                 .arg(QString::fromStdString(created.error()));
        return;
    }
    services_ = std::move(*created);
    services_->setReporter([this](const QString& message) {
        // Tests coordinator_ instead of calling coordinator(), so a report does not create one as
        // a side effect.
        if (coordinator_ && coordinator_->statusItem() && QSystemTrayIcon::supportsMessages()) {
            coordinator_->statusItem()->showMessage(QStringLiteral("Pelto"), message);
        }
    });
    // Creates the coordinator if needed but does not start it. services_ is already set, so the
    // stored function can use it without a test.
    coordinator().setKitMenuItems([this](QMenu& menu) { services_->addMenuItems(menu); });
    // The General tab leads to the providers and data, in the main window's Settings sheet.
    services_->commands().openDataManager = [this] {
        // Looked up when the command runs, because the controller is created only after this
        // method has returned.
        if (mainWindowController_) {
            mainWindowController_->openSettings();
        }
    };
}

void AppDelegate::showSettings() {
    // Before launch, or under tests, neither object exists and the call does nothing.
    if (services_) {
        services_->commands().showSettings();
    } else if (mainWindowController_) {
        mainWindowController_->openSettings();
    }
}

void AppDelegate::applicationWillTerminate() {
    // Calling coordinator() here would create one merely to tear it down.
    if (isRunningTests() || !coordinator_) {
        return;
    }
    // Shortcuts and palette go before the pending injections are finished, so the user cannot
    // start a new one from them meanwhile.
    coordinator_->teardown();
    // A paste still waiting gives the user's clipboard back before the app goes.
    if (injectionEngine_) {
        injectionEngine_->finishPendingInjections();
    }
}

} // namespace pelto
