#pragma once

#include "BatchStudioViewModel.h"
#include "platform/ActiveWindow.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QQuickView;
class QWindow;

namespace pelto {

class ExportPanel;

// Hosts the batch workspace in a top-level window of its own: the window, its QML engine, the
// view model and the services only the workspace uses (recipe store, save dialog). A request
// while the window is on screen brings it forward with the requested row count; after it was
// closed, the next request starts a fresh workspace (new seed, source from the clipboard).
class BatchStudioWindowController final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* viewUrl = "qrc:/qt/qml/Pelto/Batch/BatchStudioView.qml";
    // How long an injection waits for the target application to get the focus back.
    static constexpr int refocusTimeoutMilliseconds = 1000;

    // Makes the recipe store of each new workspace; by default the one in the data folder.
    using RecipeStoreFactory = std::function<std::unique_ptr<BatchRecipeStoring>()>;
    // Makes the save dialog of each new workspace over its window; by default Qt's dialog.
    using ExportPanelFactory = std::function<std::unique_ptr<ExportPanel>(QWindow* window)>;

    BatchStudioWindowController(RegistryManager& registryManager, InjectionEngine& injectionEngine,
                                AccessibilityPermissionService& permissionService,
                                Pasteboard& pasteboard, const SettingsStore& settings,
                                ActiveWindow& activeWindow, RecipeStoreFactory recipeStores = {},
                                ExportPanelFactory exportPanels = {}, QObject* parent = nullptr);
    ~BatchStudioWindowController() override;

    // Shows the workspace with `rows` records, creating it when it is not on screen.
    void open(int rows);
    void close();
    bool isVisible() const;

    // Null until the first open().
    BatchStudioViewModel* viewModel() const;
    QQuickView* window() const;
    // The loaded BatchStudioView, or null when it failed to load (the errors are logged).
    QObject* view() const;

private:
    struct Workspace;

    void createWorkspace(int rows);
    void rememberTarget();
    bool isOwnWindow(const WindowIdentity& window) const;
    void preparePaste(std::function<void()> paste, std::function<void()> unreachable);
    void pasteWhenTargetIsActive(std::function<void()> paste, std::function<void()> unreachable,
                                 int attemptsLeft);

    RegistryManager& registryManager_;
    InjectionEngine& injectionEngine_;
    AccessibilityPermissionService& permissionService_;
    Pasteboard& pasteboard_;
    const SettingsStore& settings_;
    ActiveWindow& activeWindow_;
    RecipeStoreFactory recipeStores_;
    ExportPanelFactory exportPanels_;
    std::unique_ptr<Workspace> workspace_;
    // The other application's window that was active last: where Inject types.
    std::optional<WindowIdentity> target_;
    QTimer refocusPoll_;
};

} // namespace pelto
