#include "MainWindowController.h"

#include "AppResources.h"
#include "app/settings/DataManagerViewModel.h"
#include "app/view/RootViewModel.h"
#include "batch/LocalBatchRecipeStore.h"
#include "batch/view/BatchStudioViewModel.h"
#include "engine/LocalCustomMockStore.h"
#include "platform/QtExportPanel.h"
#include "quickinject/view/QuickInjectQml.h"
#include "quickinject/view/QuickInjectionViewModel.h"
#include "ui/DesignFonts.h"

#include <QColor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

// The main window's own QML module is static; its plugin is linked in and imported here.
Q_IMPORT_QML_PLUGIN(Pelto_AppPlugin)
Q_IMPORT_QML_PLUGIN(Pelto_BatchPlugin)
Q_IMPORT_QML_PLUGIN(Pelto_SettingsPlugin)

namespace pelto {

Q_LOGGING_CATEGORY(lcWindow, "pelto.mainwindow")

// What one window holds; freed as a whole when the window closes.
struct MainWindowController::Content {
    RootViewModel root;
    QuickInjectionViewModel quick;
    // The Settings sheet: the data manager with the custom provider builder.
    LocalCustomMockStore customStore;
    // Declared after customStore because members are built in this order and the store is passed
    // to this constructor.
    DataManagerViewModel dataManager;
    // The batch workspace; its export dialog belongs to the window, so these come with the view.
    std::unique_ptr<BatchRecipeStoring> recipeStore;
    std::unique_ptr<ExportPanel> exportPanel;
    // Follows the store and the export panel it is built with, so it is destroyed before them.
    std::unique_ptr<BatchStudioViewModel> batch;
    // Declared last: the view goes first, while the view models it binds to still exist.
    std::unique_ptr<QQuickView> view;
    // Cleared by the first frame, so the painting time is reported once per window.
    bool awaitingFirstFrame = true;

    // Leaves the recipe store, export panel, batch model and view empty. ensureContent() fills
    // them in, since the panel needs the view and the batch model needs the panel and the row
    // count from root.
    Content(MainWindowController& controller, const Services& services,
            const ShortcutTexts& shortcuts)
        : root(services.settings, services.permissionService, shortcuts)
        , quick(quickActions(controller, services), services.settings, shortcuts)
        , dataManager(services.registryManager, services.permissionService, services.pasteboard,
                      services.settings, LocalStorage(), customStore) {}

    // Static because it runs while Content is still being constructed. The registry and the
    // controller are held through QPointer and checked on each call; the pasteboard, permission
    // service and settings are plain references, so they must outlive the window's content.
    static QuickInjectionViewModel::Actions quickActions(MainWindowController& controller,
                                                         const Services& services) {
        QPointer<RegistryManager> registry(&services.registryManager);
        QPointer<MainWindowController> self(&controller);
        Pasteboard& pasteboard = services.pasteboard;
        AccessibilityPermissionService& permission = services.permissionService;
        SettingsStore& settings = services.settings;
        return {
            .providersSource = [registry]() -> const std::vector<AnyMockProvider>& {
                // The source returns a reference, so the fallback for a vanished registry has to
                // be an object that outlives the call.
                static const std::vector<AnyMockProvider> none;
                return registry ? registry->providers() : none;
            },
            .copyValue =
                [&pasteboard](const QString& value) {
                    pasteboard.clear();
                    return pasteboard.setText(value);
                },
            .injectValue =
                [self](const QString& value, std::function<void(InjectValueResult)> done) {
                    // The callback is still called when the controller is gone, so that whoever
                    // waits for the outcome gets one.
                    if (!self) {
                        done(InjectValueResult{std::nullopt, true});
                        return;
                    }
                    self->injectionTarget_.inject(value, std::move(done));
                },
            .trustStatus = [&permission] { return permission.isTrusted(); },
            .requestTrust = [&permission] { permission.requestTrust(); },
            .saveFavorites =
                [&settings](const QString& text) {
                    settings.setString(QuickInjectionViewModel::favoritesKey, text.toStdString());
                },
        };
    }
};

MainWindowController::MainWindowController(Services services, ShortcutTexts shortcuts,
                                           QObject* parent)
    : QObject(parent)
    , services_(services)
    , shortcuts_(std::move(shortcuts))
    , injectionTarget_(services.activeWindow, services.injectionEngine,
                       &MainWindowController::isOwnWindow) {}

// The content is freed in the body, while the controller's own members still exist, because its
// callbacks reach back into them.
MainWindowController::~MainWindowController() {
    if (content_) {
        // The view says it hides while it goes; nobody here listens any more.
        content_->view->disconnect(this);
        content_.reset();
    }
}

void MainWindowController::start() {
    connect(&services_.notifications, &NotificationCenter::posted, this,
            &MainWindowController::handle);
    // Failure here is not fatal: handle() and open() note the active window themselves, which is
    // enough to have a target.
    if (!injectionTarget_.start()) {
        qCInfo(lcWindow) << "The window system does not report activations; the main window "
                            "injects into the application active when it was opened";
    }
}

// Names other than the two open requests are ignored, so the notification center may carry
// anything else.
void MainWindowController::handle(const QString& name, const QVariant& value) {
    const bool quick = name == NotificationCenter::openQuick;
    if (!quick && name != NotificationCenter::openBatch) {
        return;
    }
    // The stopwatch runs only when a window has to be created; bringing an existing one forward
    // must not restart a measurement still waiting for its first frame.
    if (!content_) {
        sinceRequest_.start();
    }
    // The application the user comes from receives what the window injects.
    injectionTarget_.noteActiveWindow();
    ensureContent();
    if (quick) {
        content_->root.openQuick();
    } else {
        // The log line below reads the count back from the batch model, so it shows what the
        // workspace holds and not merely what was asked for.
        content_->root.openBatch(value);
        qCInfo(lcWindow).noquote() << QStringLiteral("Batch workspace shown with %1 rows")
                                          .arg(content_->batch->rowCount());
    }
    bringForward();
}

void MainWindowController::open() {
    if (!content_) {
        sinceRequest_.start();
    }
    // Has to come before the window is shown, since afterwards Pelto itself would be the active
    // application.
    injectionTarget_.noteActiveWindow();
    ensureContent();
    bringForward();
}

// open() goes first because content_ may be empty until then; it also connects the handler that
// refreshes the sheet when the flag turns on.
void MainWindowController::openSettings() {
    open();
    content_->root.setShowingSettings(true);
}

// Frees the content immediately, unlike a close by the user. Hiding the view also queues the
// deferred cleanup set up in ensureContent(), which then finds content_ empty and does nothing. As
// the view is deleted here, this must not be called from within one of the view's own events.
void MainWindowController::close() {
    if (content_) {
        content_->view->close();
        content_.reset();
    }
}

// Null while no window exists. The pointer, like those from the accessors below, is valid only
// until the window closes, so ask again instead of keeping it.
QQuickView* MainWindowController::window() const {
    return content_ ? content_->view.get() : nullptr;
}

RootViewModel* MainWindowController::rootViewModel() const {
    return content_ ? &content_->root : nullptr;
}

QuickInjectionViewModel* MainWindowController::quickViewModel() const {
    return content_ ? &content_->quick : nullptr;
}

DataManagerViewModel* MainWindowController::dataManagerViewModel() const {
    return content_ ? &content_->dataManager : nullptr;
}

bool MainWindowController::isOwnWindow(std::uint64_t windowId) {
    const auto windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [windowId](QWindow* window) {
        // The handle is tested first because winId() creates a native window for a QWindow that
        // has none yet; a mere query must not do that.
        return window->handle() && window->winId() == WId(windowId);
    });
}

void MainWindowController::ensureContent() {
    if (content_) {
        return;
    }
    registerDesignFonts();
    registerAppResources(); // the application icon in the header
    importQuickInjectQml();
    content_ = std::make_unique<Content>(*this, services_, shortcuts_);
    ++windowsCreated_;
    Content& content = *content_;
    connect(&services_.registryManager, &RegistryManager::providersChanged, &content.quick,
            &QuickInjectionViewModel::followRegistry);

    content.view = std::make_unique<QQuickView>();
    QQuickView& view = *content.view;
    view.setTitle(QStringLiteral("Pelto"));
    view.setColor(QColor(QStringLiteral("#16181D")));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setMinimumSize(QSize(1200, 760));
    view.resize(1280, 800);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    content.recipeStore = std::make_unique<LocalBatchRecipeStore>();
    content.exportPanel = std::make_unique<QtExportPanel>(&view);
    content.batch = std::make_unique<BatchStudioViewModel>(
        services_.registryManager, services_.injectionEngine, services_.permissionService,
        services_.pasteboard, *content.recipeStore, services_.settings, *content.exportPanel,
        content.root.batchRowCount());
    // Injections go to the application the user came from, never into the source editor.
    content.batch->onPreparePaste = [this](std::function<void()> paste,
                                           std::function<void()> unreachable) {
        injectionTarget_.prepare(std::move(paste), std::move(unreachable));
    };
    connect(&content.root, &RootViewModel::batchRowsRequested, content.batch.get(),
            &BatchStudioViewModel::setRowCount);
    view.setInitialProperties(
        {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(&content.root)},
         {QStringLiteral("quickViewModel"), QVariant::fromValue<QObject*>(&content.quick)},
         {QStringLiteral("batchViewModel"), QVariant::fromValue<QObject*>(content.batch.get())},
         {QStringLiteral("dataManagerViewModel"),
          QVariant::fromValue<QObject*>(&content.dataManager)}});
    view.setSource(QUrl(QString::fromLatin1(viewUrl)));
    if (view.status() == QQuickView::Error) {
        for (const QQmlError& error : view.errors()) {
            qCCritical(lcWindow).noquote() << error.toString();
        }
    }
    connect(&view, &QQuickWindow::frameSwapped, this, [this] {
        if (content_ && content_->awaitingFirstFrame) {
            content_->awaitingFirstFrame = false;
            const qint64 elapsed = sinceRequest_.elapsed();
            qCInfo(lcWindow).noquote()
                << QStringLiteral("Main window painted %1 ms after the request").arg(elapsed);
            emit firstFramePainted(elapsed);
        }
    });
    // The user may have granted direct typing meanwhile.
    connect(&view, &QWindow::activeChanged, this, [this] {
        if (content_ && content_->view->isActive()) {
            content_->root.refreshPermission();
            content_->quick.refreshTrust();
            content_->dataManager.refreshTrust();
        }
    });
    // The custom file's folder may have changed while the sheet was closed.
    connect(&content.root, &RootViewModel::isShowingSettingsChanged, this, [&content] {
        if (content.root.isShowingSettings()) {
            content.dataManager.refreshPath();
            content.dataManager.refreshTrust();
            qCInfo(lcWindow) << "Settings sheet shown";
        } else {
            qCInfo(lcWindow) << "Settings sheet closed";
        }
    });
    // A closed window is hidden; its content is freed once the close event is over, never inside
    // it. Nothing else hides this window.
    connect(&view, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible) {
            return;
        }
        QTimer::singleShot(0, this, [this] {
            if (content_ && !content_->view->isVisible()) {
                content_.reset();
                qCInfo(lcWindow) << "Main window closed";
            }
        });
    });
    // What the window shows, for the log (end-to-end tests follow it there).
    const auto logShown = [&content] {
        qCInfo(lcWindow).noquote()
            << (!content.root.hasCompletedOnboarding() ? QStringLiteral("the first-run page")
                : content.root.showsBatch()            ? QStringLiteral("the Batch workspace")
                                            : QStringLiteral("the Quick Inject workspace"))
                   .prepend(QStringLiteral("Main window shows "));
    };
    connect(&content.root, &RootViewModel::workspaceChanged, this, logShown);
    connect(&content.root, &RootViewModel::onboardingChanged, this, logShown);
    qCInfo(lcWindow) << "Main window created";
    logShown();
    emit windowCreated(&view);
}

// Requires content_ to be set, so callers run ensureContent() first.
void MainWindowController::bringForward() {
    QQuickView& view = *content_->view;
    // A minimized window is restored first, so that raising and activating act on one the user can
    // see.
    if (view.windowStates() & Qt::WindowMinimized) {
        view.showNormal();
    }
    view.show();
    view.raise();
    view.requestActivate();
    // Window managers keep an application from taking the focus on its own; asking as a pager
    // does (the user's request is what brought us here) gets past that.
    services_.activeWindow.requestActivation(view.winId());
}

} // namespace pelto
