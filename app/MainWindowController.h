#pragma once

#include "NotificationCenter.h"
#include "engine/RegistryManager.h"
#include "engine/SettingsStore.h"
#include "platform/ActiveWindow.h"
#include "platform/DesktopTexts.h"
#include "platform/Pasteboard.h"
#include "quickinject/AccessibilityPermissionService.h"
#include "quickinject/InjectionEngine.h"
#include "quickinject/view/InjectionTarget.h"

#include <QElapsedTimer>
#include <QObject>
#include <QVariant>

#include <memory>

class QQuickView;
class QWindow;

namespace pelto {

class DataManagerViewModel;
class QuickInjectionViewModel;
class RootViewModel;

// The main window: lives from start-up without a window, answers "PeltoOpenQuick" and
// "PeltoOpenBatch" from wherever they come (tray menu, palette, global shortcuts, `pelto open`),
// creates the window on the first request and applies each request once the window's content
// exists, then brings the window forward. Closing the window frees its content (view models and
// view); the app stays in the tray and the next request builds a fresh one. Main thread only.
class MainWindowController final : public QObject {
    Q_OBJECT
public:
    // The root view of the window.
    static constexpr const char* viewUrl = "qrc:/qt/qml/Pelto/App/RootView.qml";

    struct Services {
        RegistryManager& registryManager;
        InjectionEngine& injectionEngine;
        AccessibilityPermissionService& permissionService;
        Pasteboard& pasteboard;
        SettingsStore& settings;
        ActiveWindow& activeWindow;
        NotificationCenter& notifications;
    };

    MainWindowController(Services services, ShortcutTexts shortcuts = {},
                         QObject* parent = nullptr);
    ~MainWindowController() override;

    // Subscribes to the open requests and starts following which application is active.
    void start();

    // Handles one request as the notification centre delivers it.
    void handle(const QString& name, const QVariant& value);
    // Creates the window when there is none, shows it and brings it in front of the application
    // the user works in.
    void open();
    // Opens the window with the Settings sheet (the data manager) in front.
    void openSettings();
    // Closes the window and frees its content.
    void close();

    // Null while there is no window.
    QQuickView* window() const;
    RootViewModel* rootViewModel() const;
    QuickInjectionViewModel* quickViewModel() const;
    DataManagerViewModel* dataManagerViewModel() const;
    InjectionTarget& injectionTarget() { return injectionTarget_; }
    // How many windows were created so far.
    int windowsCreated() const { return windowsCreated_; }

    // Whether the window id belongs to one of this process's windows.
    static bool isOwnWindow(std::uint64_t windowId);

signals:
    // A new window exists (it is shown right after).
    void windowCreated(QWindow* window);
    // The window painted its first frame, that long after the request that created it.
    void firstFramePainted(qint64 milliseconds);

private:
    struct Content;

    void ensureContent();
    void bringForward();

    Services services_;
    ShortcutTexts shortcuts_;
    InjectionTarget injectionTarget_;
    std::unique_ptr<Content> content_;
    QElapsedTimer sinceRequest_;
    int windowsCreated_ = 0;
};

} // namespace pelto
