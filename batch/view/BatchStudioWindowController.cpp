/*
 * Owns the batch window together with the services built for it, and steers the keyboard focus
 * when its output is to be pasted elsewhere. Opening notes which foreign window is active, then
 * reuses the visible workspace or builds a new one. Each time the window loses the focus, the
 * newly active foreign window becomes the paste target. Before a paste, the view model's hook asks
 * for that target's activation and polls until it has the focus or the attempts run out. The
 * remembered target belongs to the controller, so it survives a rebuild of the workspace.
 */
#include "BatchStudioWindowController.h"

#include "batch/LocalBatchRecipeStore.h"
#include "platform/QtExportPanel.h"
#include "ui/DesignFonts.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are static: their plugins are linked into this library and imported here.
Q_IMPORT_QML_PLUGIN(QRVUIPlugin)
Q_IMPORT_QML_PLUGIN(Pelto_BatchPlugin)

namespace pelto {

Q_LOGGING_CATEGORY(lcBatchWindow, "pelto.batch")

namespace {

constexpr int refocusPollMilliseconds = 10;
// After the window loses the focus, the window manager names the new active window shortly.
constexpr int deactivationSettleMilliseconds = 150;

} // namespace

// Destroyed in reverse order: the view (which binds to the view model) goes first.
struct BatchStudioWindowController::Workspace {
    // The view model keeps references to the store and the panel, so both must stay declared
    // before it.
    std::unique_ptr<BatchRecipeStoring> recipeStore;
    std::unique_ptr<ExportPanel> exportPanel;
    std::unique_ptr<BatchStudioViewModel> viewModel;
    std::unique_ptr<QQuickView> window;
};

BatchStudioWindowController::BatchStudioWindowController(
    RegistryManager& registryManager, InjectionEngine& injectionEngine,
    AccessibilityPermissionService& permissionService, Pasteboard& pasteboard,
    const SettingsStore& settings, ActiveWindow& activeWindow, RecipeStoreFactory recipeStores,
    ExportPanelFactory exportPanels, QObject* parent)
    : QObject(parent)
    , registryManager_(registryManager)
    , injectionEngine_(injectionEngine)
    , permissionService_(permissionService)
    , pasteboard_(pasteboard)
    , settings_(settings)
    , activeWindow_(activeWindow)
    , recipeStores_(std::move(recipeStores))
    , exportPanels_(std::move(exportPanels)) {
    // An empty factory selects the default implementation, so callers pass one only to replace it.
    if (!recipeStores_) {
        recipeStores_ = [] { return std::make_unique<LocalBatchRecipeStore>(); };
    }
    if (!exportPanels_) {
        exportPanels_ = [](QWindow* window) { return std::make_unique<QtExportPanel>(window); };
    }
    // Each timeout stands for one focus check; the check itself starts the timer again if another
    // is needed.
    refocusPoll_.setSingleShot(true);
}

// The hook captures this controller, so it is dropped before the members it would use are
// destroyed.
BatchStudioWindowController::~BatchStudioWindowController() {
    if (workspace_ && workspace_->viewModel) {
        workspace_->viewModel->onPreparePaste = nullptr;
    }
}

// Null until the first open. After close it still returns the last view model, because closing
// only hides the window.
BatchStudioViewModel* BatchStudioWindowController::viewModel() const {
    return workspace_ ? workspace_->viewModel.get() : nullptr;
}

QQuickView* BatchStudioWindowController::window() const {
    return workspace_ ? workspace_->window.get() : nullptr;
}

QObject* BatchStudioWindowController::view() const {
    return workspace_ ? workspace_->window->rootObject() : nullptr;
}

bool BatchStudioWindowController::isVisible() const {
    return workspace_ && workspace_->window->isVisible();
}

// The target must be read before the window is shown and activated, since afterwards the active
// window would be Pelto's own. A visible workspace keeps its content and only takes over a
// differing row count; a closed one is discarded and rebuilt.
void BatchStudioWindowController::open(int rows) {
    rememberTarget();
    if (isVisible()) {
        if (rows != workspace_->viewModel->rowCount()) {
            workspace_->viewModel->setRowCount(rows);
        }
    } else {
        createWorkspace(rows);
        workspace_->window->show();
    }
    workspace_->window->raise();
    workspace_->window->requestActivate();
    qCInfo(lcBatchWindow).noquote() << QStringLiteral("Batch workspace shown with %1 rows")
                                           .arg(workspace_->viewModel->rowCount());
}

void BatchStudioWindowController::close() {
    if (workspace_) {
        workspace_->window->close();
    }
}

void BatchStudioWindowController::createWorkspace(int rows) {
    // A pending focus check holds callbacks handed over by the old view model, so it is stopped
    // before that one is destroyed.
    refocusPoll_.stop();
    workspace_.reset();
    registerDesignFonts();
    auto workspace = std::make_unique<Workspace>();
    // Built first although declared last, because the export panel needs a pointer to it.
    workspace->window = std::make_unique<QQuickView>();
    QQuickView& window = *workspace->window;
    workspace->recipeStore = recipeStores_();
    workspace->exportPanel = exportPanels_(&window);
    workspace->viewModel = std::make_unique<BatchStudioViewModel>(
        registryManager_, injectionEngine_, permissionService_, pasteboard_,
        *workspace->recipeStore, settings_, *workspace->exportPanel, rows);
    workspace->viewModel->onPreparePaste = [this](std::function<void()> paste,
                                                  std::function<void()> unreachable) {
        preparePaste(std::move(paste), std::move(unreachable));
    };

    window.setTitle(QStringLiteral("Pelto — Batch"));
    window.setColor(QColor(QStringLiteral("#16181c")));
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.setMinimumSize(QSize(980, 600));
    window.resize(1280, 800);
    window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Initial properties and the import path only take effect on the load, so both are set before
    // setSource.
    window.setInitialProperties(
        {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(workspace->viewModel.get())}});
    window.setSource(QUrl(QString::fromLatin1(viewUrl)));
    if (window.status() == QQuickView::Error) {
        for (const QQmlError& error : window.errors()) {
            qCCritical(lcBatchWindow).noquote() << error.toString();
        }
    }
    // Leaving for another application makes that one the target of the next injection.
    connect(&window, &QWindow::activeChanged, this, [this, view = &window] {
        if (!view->isActive()) {
            QTimer::singleShot(deactivationSettleMilliseconds, this, [this] { rememberTarget(); });
        }
    });
    // Assigned last, so the accessors never see a half-filled workspace and may use its window
    // without a null check.
    workspace_ = std::move(workspace);
}

bool BatchStudioWindowController::isOwnWindow(const WindowIdentity& window) const {
    if (workspace_ && window.id == workspace_->window->winId()) {
        return true;
    }
    // Pelto's other windows (the palette) are never a target either.
    const QString name = QGuiApplication::desktopFileName();
    // Without the empty check, an unset desktop file name would match any window that reports no
    // instance or class name.
    return !name.isEmpty() && (window.instanceName.compare(name, Qt::CaseInsensitive) == 0 ||
                               window.className.compare(name, Qt::CaseInsensitive) == 0);
}

// When no window is active, or one of Pelto's own is, the earlier target stays in place.
void BatchStudioWindowController::rememberTarget() {
    const auto active = activeWindow_.activeWindow();
    if (active && !isOwnWindow(*active)) {
        target_ = active;
    }
}

// Calls one of the two callbacks, perhaps only after this has returned. A newer request stops the
// timer, and then neither callback of the waiting one runs. The first check is immediate, so a
// timeout of 50 ms, for instance, would give 5 waits of 10 ms and up to 6 checks.
void BatchStudioWindowController::preparePaste(std::function<void()> paste,
                                               std::function<void()> unreachable) {
    if (!target_) {
        unreachable();
        return;
    }
    refocusPoll_.stop();
    activeWindow_.requestActivation(target_->id);
    pasteWhenTargetIsActive(std::move(paste), std::move(unreachable),
                            refocusTimeoutMilliseconds / refocusPollMilliseconds);
}

void BatchStudioWindowController::pasteWhenTargetIsActive(std::function<void()> paste,
                                                          std::function<void()> unreachable,
                                                          int attemptsLeft) {
    const auto active = activeWindow_.activeWindow();
    // The target is read afresh on each attempt, as rememberTarget may replace it while the
    // polling runs.
    if (active && target_ && active->id == target_->id) {
        paste();
        return;
    }
    if (attemptsLeft <= 0) {
        // Out of attempts, whoever has the focus decides: nobody or Pelto itself means the paste
        // has no destination.
        if (!active || isOwnWindow(*active)) {
            qCWarning(lcBatchWindow) << "The target application did not get the focus back; "
                                        "the output is copied instead";
            unreachable();
            return;
        }
        // Somebody else has the focus; the user may have moved on to it.
        qCWarning(lcBatchWindow) << "The target application did not get the focus back in time; "
                                    "pasting into the active window";
        paste();
        return;
    }
    // Removes the previous attempt's handler, whose callbacks have been moved out; otherwise it
    // would run again beside the new one on the next timeout.
    refocusPoll_.disconnect();
    connect(&refocusPoll_, &QTimer::timeout, this,
            [this, paste = std::move(paste), unreachable = std::move(unreachable),
             attemptsLeft]() mutable {
                pasteWhenTargetIsActive(std::move(paste), std::move(unreachable), attemptsLeft - 1);
            });
    refocusPoll_.start(refocusPollMilliseconds);
}

} // namespace pelto
