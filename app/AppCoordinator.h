#pragma once

#include "NotificationCenter.h"
#include "engine/RegistryManager.h"
#include "engine/SettingsStore.h"
#include "platform/ActiveWindow.h"
#include "platform/GlobalShortcuts.h"
#include "platform/Pasteboard.h"
#include "quickinject/AccessibilityPermissionService.h"
#include "quickinject/HotkeyManager.h"
#include "quickinject/InjectionEngine.h"
#include "quickinject/view/HUDWindowController.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMessageBox;
class QSystemTrayIcon;

namespace pelto {
class OverlaySurface;
}

namespace pelto {

// The app's spine once it runs: the tray icon and its menu, the global shortcuts wired to the
// palette and the batch workspace, and the requests to show the main window's workspaces.
// Everything here runs on the main thread.
class AppCoordinator final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The tray image; when it does not exist, the icon shows the title "Pelto" instead.
        QString glyphPath = QStringLiteral(":/pelto/MenubarGlyph-64.png");
        // Where the desktop offers one, the palette is shown as this overlay.
        OverlaySurface* paletteOverlay = nullptr;
        // What this session needs before Pelto types, for the palette's hints.
        ShortcutTexts paletteTexts = {};
    };

    AppCoordinator(RegistryManager& registryManager,
                   AccessibilityPermissionService& permissionService,
                   InjectionEngine& injectionEngine, Pasteboard& pasteboard,
                   GlobalShortcuts& shortcuts, ActiveWindow& activeWindow,
                   const SettingsStore& settings, NotificationCenter& notifications,
                   Options options, QObject* parent = nullptr);
    ~AppCoordinator() override;

    // Tray icon and menu, the subscription to the registry, the shortcuts, the first reload.
    void start();
    // A new menu from the registry's current providers; only while the tray icon exists.
    void rebuildMenu();
    // Shortcuts off, palette closed, tray icon gone, subscriptions dropped.
    void teardown();

    // Closes the palette when it is on screen, shows it otherwise.
    void togglePalette();
    // Creates the palette on first use; re-searches its query and shows it without taking the
    // focus from the application the user works in.
    void showPalette();
    // Asks the main window for the batch workspace with that many rows.
    void openBatch(int rows);
    // Asks the main window for the quick inject workspace.
    void openQuick();
    // Brings the main window back, or asks for the quick inject workspace when there is none.
    void openMainWindow();
    // Copies one value of the provider the menu item names; a stale item does nothing.
    void quickGenerate(QAction* item);

    // Tells the user something they must learn outside Pelto's windows: a tray notification
    // where there is a tray, the log always.
    void notify(const QString& message);
    // Where there is no tray: the window that says Pelto runs and how to reach it; else null. It
    // goes once the user has reached Pelto (the palette or the main window).
    QMessageBox* noTrayNotice() const { return noTrayNotice_.get(); }

    // The four menu actions.
    void openPeltoFromMenu() { openMainWindow(); }
    void showQuickInjectPaletteFromMenu() { showPalette(); }
    void generateProviderFromMenu(QAction* item) { quickGenerate(item); }
    void quitFromMenu();

    // The product kit's items, added between "Quick Generate" and "Quit Pelto" on every rebuild.
    void setKitMenuItems(std::function<void(QMenu&)> addItems) {
        kitMenuItems_ = std::move(addItems);
    }

    // The main window, once it exists, registers here so "Open Pelto" can bring it back.
    void setMainWindow(QWindow* window) { mainWindow_ = window; }

    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }
    // The text the tray icon shows when there is no image ("Pelto"); empty with the image.
    QString statusItemTitle() const { return statusItemTitle_; }
    QMenu* menu() const { return menu_.get(); }
    HotkeyManager& hotkeyManager() { return hotkeyManager_; }
    // The palette's controller; null until the palette was first shown.
    HUDWindowController* hudWindowController() const { return hudWindowController_.get(); }

    // The chords in the settings, or the defaults when a setting is missing or unreadable.
    static KeyChord configuredChord(const SettingsStore& settings, const char* key,
                                    const KeyChord& fallback);

signals:
    // The palette painted its first frame after a request to show it, that long after it.
    void palettePainted(qint64 milliseconds);

private:
    void activateApplication();
    void dismissNoTrayNotice();

    RegistryManager& registryManager_;
    AccessibilityPermissionService& permissionService_;
    InjectionEngine& injectionEngine_;
    Pasteboard& pasteboard_;
    ActiveWindow& activeWindow_;
    const SettingsStore& settings_;
    NotificationCenter& notifications_;
    Options options_;
    HotkeyManager hotkeyManager_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    std::unique_ptr<QMenu> menu_;
    QString statusItemTitle_;
    QPointer<QWindow> mainWindow_;
    std::unique_ptr<HUDWindowController> hudWindowController_;
    std::unique_ptr<QMessageBox> noTrayNotice_;
    // When the palette was last asked for, to report how long it took to appear.
    QElapsedTimer paletteRequested_;
    QMetaObject::Connection providersSubscription_;
    QMetaObject::Connection firstLoad_;
    std::function<void(QMenu&)> kitMenuItems_;
};

} // namespace pelto
