#pragma once

#include "AppCoordinator.h"
#include "AppServices.h"
#include "MainWindowController.h"
#include "NotificationCenter.h"
#include "engine/RegistryManager.h"
#include "platform/Platform.h"
#include "quickinject/AccessibilityPermissionService.h"
#include "quickinject/InjectionEngine.h"

#include <QObject>

#include <functional>
#include <memory>

namespace pelto {

// Owns the long-lived objects (registry, permission service, injection engine, coordinator) and
// runs start-up and termination. The registry, the engine and the coordinator are created on
// first use; they live until the delegate goes, which happens after the event loop ended.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    using RegistryFactory = std::function<std::unique_ptr<RegistryManager>()>;

    // The platform and the notification centre outlive the delegate. Without a factory the
    // registry loads the built-in catalogue and the user's custom file.
    AppDelegate(Platform& platform, NotificationCenter& notifications,
                RegistryFactory registryFactory = {}, AppCoordinator::Options options = {},
                QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    // True under a test runner: XCTestConfigurationFilePath or PELTO_UNDER_TEST in the environment.
    static bool isRunningTests();

    RegistryManager& registryManager();
    AccessibilityPermissionService& permissionService() { return permissionService_; }
    InjectionEngine& injectionEngine();
    AppCoordinator& coordinator();
    bool hasCoordinator() const { return coordinator_ != nullptr; }
    // The main window's controller; created with the coordinator's start, absent under tests.
    MainWindowController* mainWindowController() const { return mainWindowController_.get(); }
    // The product kit's services; absent until start-up created them, and when that failed.
    AppServices* services() const { return services_.get(); }
    // A Pelto started at login starts quietly: no welcome window.
    void setLaunchedAtLogin(bool launchedAtLogin) { launchedAtLogin_ = launchedAtLogin; }
    // The kit's Settings window; without the kit, the main window's Settings sheet.
    void showSettings();

private:
    void startMainWindowController();
    // The product kit; on failure the app runs on without it (logged).
    void startServices();
    // The configured shortcuts as the hints write them.
    ShortcutTexts configuredTexts() const;
    // Those, and what this session needs before Pelto types.
    ShortcutTexts sessionTexts() const;

    Platform& platform_;
    NotificationCenter& notifications_;
    RegistryFactory registryFactory_;
    AppCoordinator::Options options_;
    AccessibilityPermissionService permissionService_;
    // Declared in dependency order, so they are destroyed users first.
    std::unique_ptr<RegistryManager> registryManager_;
    std::unique_ptr<InjectionEngine> injectionEngine_;
    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<MainWindowController> mainWindowController_;
    std::unique_ptr<AppServices> services_;
    bool launchedAtLogin_ = false;
};

} // namespace pelto
