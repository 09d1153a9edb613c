/*
 * Runs the tray icon and its menu, and routes requests from the menu, the global shortcuts and the
 * palette to the palette window, the clipboard or the main window. start() builds the icon and
 * menu, wires the shortcuts and then asks the registry to reload; each later provider change swaps
 * in a new menu. Requests for the batch and quick inject workspaces go out as posts on the
 * notification centre, so the main window is known here only as a guarded QWindow pointer.
 * statusItem_ doubles as the running flag: without it rebuildMenu() does nothing and notices go to
 * the log alone.
 */
#include "AppCoordinator.h"

#include "AppResources.h"
#include "batch/BatchRowCount.h"
#include "engine/GenerationContext.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace pelto {

Q_LOGGING_CATEGORY(lcCoordinator, "pelto.coordinator")

namespace {

// The length comes from the string itself, so an embedded null byte does not cut the text short.
QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A tray icon has no room for a title next to an image, so the title is drawn as the image.
QIcon titleIcon(const QString& title) {
    QPixmap pixmap(64, 64);
    // A new pixmap holds undefined pixels, so it is cleared before drawing; transparent lets the
    // panel's own colour show behind the white text.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, title);
    // Painting ends before the icon takes its copy, as a pixmap should not be copied while a
    // painter is active on it.
    painter.end();
    return QIcon(pixmap);
}

// Returns a null icon when the file is missing, which start() takes as the cue to draw the title.
// Existence is tested first because an icon built from a missing file need not report isNull(),
// and the resources are registered before that because a ":/" path is found only afterwards.
QIcon glyphIcon(const QString& path) {
    registerAppResources();
    if (!QFile::exists(path)) {
        return {};
    }
    QIcon icon(path);
    // Qt's name for a template image; desktops that tint tray icons use it.
    icon.setIsMask(true);
    return icon;
}

} // namespace

// A missing setting falls back silently, while text that does not parse falls back with a warning,
// so a typo costs the user the custom chord but not the shortcut. It needs no coordinator, which
// lets AppDelegate call it for the hint texts.
KeyChord AppCoordinator::configuredChord(const SettingsStore& settings, const char* key,
                                         const KeyChord& fallback) {
    const auto stored = settings.string(key);
    if (!stored) {
        return fallback;
    }
    if (const auto chord = KeyChord::fromPortableText(fromStd(*stored))) {
        return *chord;
    }
    qCWarning(lcCoordinator).noquote()
        << QStringLiteral("Ignoring the %1 setting \"%2\": not a key chord; using %3")
               .arg(QString::fromLatin1(key), fromStd(*stored), fallback.displayText());
    return fallback;
}

// Keeps references to the services, so they must outlive this object. The chords are read from the
// settings once, here; a setting edited later does not reach hotkeyManager_ through this class.
AppCoordinator::AppCoordinator(RegistryManager& registryManager,
                               AccessibilityPermissionService& permissionService,
                               InjectionEngine& injectionEngine, Pasteboard& pasteboard,
                               GlobalShortcuts& shortcuts, ActiveWindow& activeWindow,
                               const SettingsStore& settings, NotificationCenter& notifications,
                               Options options, QObject* parent)
    : QObject(parent)
    , registryManager_(registryManager)
    , permissionService_(permissionService)
    , injectionEngine_(injectionEngine)
    , pasteboard_(pasteboard)
    , activeWindow_(activeWindow)
    , settings_(settings)
    , notifications_(notifications)
    , options_(std::move(options))
    , hotkeyManager_(shortcuts,
                     configuredChord(settings, HotkeyManager::hudShortcutKey,
                                     HotkeyManager::defaultHUDChord()),
                     configuredChord(settings, HotkeyManager::batchShortcutKey,
                                     HotkeyManager::defaultBatchChord())) {}

// Defined here, where the types the header only forward-declares are complete, as deleting them
// through unique_ptr requires.
AppCoordinator::~AppCoordinator() = default;

void AppCoordinator::start() {
    statusItem_ = std::make_unique<QSystemTrayIcon>();
    statusItem_->setToolTip(QStringLiteral("Pelto"));
    if (QIcon glyph = glyphIcon(options_.glyphPath); !glyph.isNull()) {
        statusItem_->setIcon(glyph);
        statusItemTitle_.clear();
    } else {
        statusItemTitle_ = QStringLiteral("Pelto");
        statusItem_->setIcon(titleIcon(statusItemTitle_));
    }
    // A click opens the menu, as the right button does.
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only Trigger is handled: a right click arrives as Context, and the menu given to
                // setContextMenu() already answers it.
                if (reason == QSystemTrayIcon::Trigger && menu_) {
                    menu_->popup(QCursor::pos());
                }
            });
    statusItem_->show();
    // The icon is shown before this test because Qt keeps a visible icon waiting and adds it when
    // a tray starts later.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCWarning(lcCoordinator) << "No system tray found; the Pelto icon appears when one starts";
        // Without an icon the user would not know Pelto runs, nor how to reach or quit it.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            noTrayNotice_ = std::make_unique<QMessageBox>(
                QMessageBox::Information, QStringLiteral("Pelto"),
                QStringLiteral("Pelto is running, but this desktop shows no system tray icons."),
                QMessageBox::Ok);
            noTrayNotice_->setInformativeText(
                QStringLiteral("Open the palette with %1 and the batch workspace with %2. Run "
                               "\"pelto\" to open the main window and \"pelto quit\" to quit.")
                    .arg(options_.paletteTexts.palette, options_.paletteTexts.batch));
            // Not modal and opened without exec(), so start() goes on to register the shortcuts
            // and load the registry while the notice is up.
            noTrayNotice_->setModal(false);
            noTrayNotice_->show();
        }
    }
    // Connected before registerHotkeys(), so a shortcut found taken during registration is still
    // reported.
    connect(&hotkeyManager_, &HotkeyManager::shortcutTaken, this, &AppCoordinator::notify);
    rebuildMenu();

    providersSubscription_ = connect(&registryManager_, &RegistryManager::providersChanged, this,
                                     &AppCoordinator::rebuildMenu);

    // The pointer turns null when the coordinator is destroyed, so a callback that runs late does
    // nothing instead of touching freed memory.
    QPointer<AppCoordinator> weak(this);
    hotkeyManager_.onHUDShortcut = [weak] {
        if (weak) {
            weak->togglePalette();
        }
    };
    hotkeyManager_.onBatchStudioShortcut = [weak] {
        if (weak) {
            weak->openBatch(defaultBatchRowCount);
        }
    };
    // The callbacks are set by now, so a press right after registration has something to run.
    hotkeyManager_.registerHotkeys();

    // The load runs off the main thread; its result arrives as the first provider change.
    firstLoad_ = connect(&registryManager_, &RegistryManager::providersChanged, this, [this] {
        // Runs once: later changes reach only the subscription made above. Qt keeps the lambda
        // alive until it returns, even though it has just disconnected itself.
        disconnect(firstLoad_);
        qCInfo(lcCoordinator).noquote() << QStringLiteral("Registry loaded with %1 providers")
                                               .arg(registryManager_.providers().size());
        rebuildMenu();
    });
    // Comes last, so both providersChanged handlers are in place before the load can report.
    registryManager_.reload();
}

// Builds a whole new menu and only then swaps it in, so the tray icon goes from one complete menu
// to the next.
void AppCoordinator::rebuildMenu() {
    if (!statusItem_) {
        return;
    }
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("Open Pelto"), this, &AppCoordinator::openPeltoFromMenu);
    menu->addAction(QStringLiteral("Quick Inject Palette"), this,
                    &AppCoordinator::showQuickInjectPaletteFromMenu);
    QMenu* quickGenerateMenu = menu->addMenu(QStringLiteral("Quick Generate"));
    const auto& providers = registryManager_.providers();
    if (providers.empty()) {
        // Stands in for an empty submenu, both before the first load and when a load yields no
        // providers.
        quickGenerateMenu->addAction(QStringLiteral("Loading Providers..."))->setEnabled(false);
    }
    for (const auto& provider : providers) {
        QString title = fromStd(provider.displayName);
        // A name such as "R&D" becomes "R&&D", which the menu draws as "R&D"; a single & would
        // vanish and underline the D.
        title.replace(QLatin1Char('&'), QStringLiteral("&&")); // not a mnemonic
        QAction* item = quickGenerateMenu->addAction(title);
        // The item carries the id, not the provider, so quickGenerate() looks the provider up at
        // click time and can tell when it has gone.
        item->setData(fromStd(provider.id.uppercaseString()));
        connect(item, &QAction::triggered, this, [this, item] { generateProviderFromMenu(item); });
    }
    menu->addSeparator();
    // The second separator is added only with the kit's items, so without them "Quit Pelto"
    // follows a single line.
    if (kitMenuItems_) {
        kitMenuItems_(*menu);
        menu->addSeparator();
    }
    // No key hint: a tray menu's shortcut works nowhere while the menu is closed.
    menu->addAction(QStringLiteral("Quit Pelto"), this, &AppCoordinator::quitFromMenu);

    // An item pressed by a screen reader is triggered while the menu stays open without the
    // keyboard; every triggered item (a submenu's too) closes the menu, as a click does.
    connect(menu.get(), &QMenu::triggered, menu.get(), &QMenu::close);
    // setContextMenu() takes no ownership, so the icon is pointed at the new menu before the old
    // one is let go.
    statusItem_->setContextMenu(menu.get());
    if (menu_) {
        // It may be on screen with a menu of its own running; let that finish first.
        menu_.release()->deleteLater();
    }
    menu_ = std::move(menu);
}

// Shortcuts go first, so no press can reopen the palette while the rest is taken down. The palette
// controller is closed but kept, and parts that were not created are skipped.
void AppCoordinator::teardown() {
    hotkeyManager_.unregisterHotkeys();
    if (hudWindowController_) {
        hudWindowController_->close();
    }
    disconnect(providersSubscription_);
    disconnect(firstLoad_);
    if (statusItem_) {
        statusItem_->hide();
        // The icon lets go of the menu and is deleted before menu_ is reset, so it does not
        // outlive the menu it points at.
        statusItem_->setContextMenu(nullptr);
        statusItem_.reset();
    }
    menu_.reset();
}

void AppCoordinator::togglePalette() {
    // A controller that exists but is hidden counts as closed: the first press creates and shows
    // it, the second closes it, the third shows the same one again.
    if (hudWindowController_ && hudWindowController_->isVisible()) {
        hudWindowController_->close();
        qCInfo(lcCoordinator) << "Quick Inject Palette closed";
        return;
    }
    showPalette();
}

void AppCoordinator::dismissNoTrayNotice() {
    if (noTrayNotice_) {
        // Hidden, not deleted, so a pointer obtained from noTrayNotice() stays valid.
        noTrayNotice_->hide();
    }
}

void AppCoordinator::showPalette() {
    dismissNoTrayNotice();
    // Started before the controller is built, so the first figure includes the cost of creating
    // it; each request restarts the timer.
    paletteRequested_.start();
    // The controller is kept after first use, so the callbacks and connections below are set up
    // once and not repeated on each request.
    if (!hudWindowController_) {
        QPointer<AppCoordinator> weak(this);
        hudWindowController_ = std::make_unique<HUDWindowController>(
            registryManager_, injectionEngine_, permissionService_, pasteboard_, settings_,
            activeWindow_,
            [weak](int rows) {
                if (weak) {
                    weak->openBatch(rows);
                }
            },
            [weak] {
                if (weak) {
                    weak->openQuick();
                }
            });
        hudWindowController_->setOverlay(options_.paletteOverlay);
        hudWindowController_->viewModel().setDesktopTexts(options_.paletteTexts);
        // While the palette holds the keyboard the global shortcuts cannot fire; the palette
        // runs their actions itself, so a second press still closes it.
        hudWindowController_->setChordActions({
            {hotkeyManager_.hudChord(),
             [weak] {
                 if (weak) {
                     weak->togglePalette();
                 }
             }},
            {hotkeyManager_.batchChord(),
             [weak] {
                 if (weak) {
                     // The controller exists here without a test, since it is the one that runs
                     // this action.
                     weak->hudWindowController_->close();
                     weak->openBatch(defaultBatchRowCount);
                 }
             }},
        });
        connect(&hudWindowController_->viewModel(), &HUDViewModel::notice, this,
                &AppCoordinator::notify);
        // The signal's own argument is ignored; the time reported counts from the request in
        // showPalette().
        connect(hudWindowController_.get(), &HUDWindowController::painted, this, [this](qint64) {
            const qint64 elapsed = paletteRequested_.elapsed();
            qCInfo(lcCoordinator).noquote()
                << QStringLiteral("Quick Inject Palette painted %1 ms after the request")
                       .arg(elapsed);
            emit palettePainted(elapsed);
        });
    }
    hudWindowController_->show();
    // Opened some other way because its shortcut is held elsewhere: say so where the user looks.
    if (const QString taken = hotkeyManager_.takenShortcutsText(); !taken.isEmpty()) {
        hudWindowController_->viewModel().showNotice(taken);
    }
    qCInfo(lcCoordinator) << "Quick Inject Palette shown";
}

void AppCoordinator::openBatch(int rows) {
    dismissNoTrayNotice();
    // Read before posting, so the log tells whether anyone listened when the request was made.
    const bool received = notifications_.hasReceivers();
    notifications_.post(NotificationCenter::openBatch, rows);
    qCInfo(lcCoordinator).noquote()
        << QStringLiteral("Posted %1 with %2 rows%3")
               .arg(NotificationCenter::openBatch)
               .arg(rows)
               .arg(received ? QString() : QStringLiteral("; nothing listens yet"));
    activateApplication();
}

void AppCoordinator::openQuick() {
    dismissNoTrayNotice();
    const bool received = notifications_.hasReceivers();
    notifications_.post(NotificationCenter::openQuick);
    qCInfo(lcCoordinator).noquote()
        << QStringLiteral("Posted %1%2")
               .arg(NotificationCenter::openQuick,
                    received ? QString() : QStringLiteral("; nothing listens yet"));
    activateApplication();
}

void AppCoordinator::openMainWindow() {
    dismissNoTrayNotice();
    activateApplication();
    // The pointer is null both before a window registers and after it is destroyed; either way the
    // request becomes a post through openQuick().
    if (mainWindow_) {
        // The states are flags, so a window can be maximised and minimised at once; testing the
        // bit catches that case too.
        if (mainWindow_->windowStates() & Qt::WindowMinimized) {
            mainWindow_->showNormal();
        }
        mainWindow_->show();
        mainWindow_->raise();
        mainWindow_->requestActivate();
        return;
    }
    openQuick();
}

// Acts only on a window that is already visible; a hidden one is not shown from here.
void AppCoordinator::activateApplication() {
    if (mainWindow_ && mainWindow_->isVisible()) {
        mainWindow_->raise();
        mainWindow_->requestActivate();
    }
}

// Each failed check returns before the clipboard is touched, so a stale item leaves its contents
// alone.
void AppCoordinator::quickGenerate(QAction* item) {
    if (!item || item->data().typeId() != QMetaType::QString) {
        return;
    }
    const auto id = Uuid::parse(item->data().toString().toStdString());
    if (!id) {
        return;
    }
    const auto provider = registryManager_.provider(*id);
    if (!provider) {
        return;
    }
    const std::string value = provider->generate(defaultGenerationContext(settings_));
    const QString name = fromStd(provider->displayName);
    // The value is made first, so what the user had on the clipboard stays until its replacement
    // is ready.
    pasteboard_.clear();
    if (pasteboard_.setText(fromStd(value))) {
        if (statusItem_) {
            statusItem_->setToolTip(name + QStringLiteral(" copied to clipboard"));
        }
        qCInfo(lcCoordinator).noquote() << QStringLiteral("Quick generated %1").arg(name);
    } else {
        if (statusItem_) {
            statusItem_->setToolTip(QStringLiteral("Could not copy ") + name);
        }
        qCCritical(lcCoordinator).noquote()
            << QStringLiteral("Quick generate failed to write %1 to clipboard").arg(name);
    }
}

void AppCoordinator::notify(const QString& message) {
    qCInfo(lcCoordinator).noquote() << QStringLiteral("Notice: %1").arg(message);
    if (statusItem_ && QSystemTrayIcon::isSystemTrayAvailable()) {
        statusItem_->showMessage(QStringLiteral("Pelto"), message);
    }
}

void AppCoordinator::quitFromMenu() {
    // Asks the event loop to end; the teardown is not done here but in
    // AppDelegate::applicationWillTerminate().
    QCoreApplication::quit();
}

} // namespace pelto
