#pragma once

#include "HUDPanel.h"
#include "HUDViewModel.h"
#include "platform/ActiveWindow.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace pelto {

// Owns the palette's window and view model. Created on the first request to show the palette and
// kept for the life of the app; showing again keeps the query and re-searches it.
class HUDWindowController final : public QObject {
    Q_OBJECT
public:
    // The QML view that fills the panel.
    static constexpr const char* viewUrl = "qrc:/qt/qml/Pelto/QuickInject/HUDView.qml";
    // The palette's top edge sits this far below the top of the screen's usable area.
    static constexpr int topOffset = 90;
    // How long a paste waits for the target application to get the focus back.
    static constexpr int refocusTimeoutMilliseconds = 1000;

    HUDWindowController(RegistryManager& registryManager, InjectionEngine& injectionEngine,
                        AccessibilityPermissionService& permissionService, Pasteboard& pasteboard,
                        const SettingsStore& settings, ActiveWindow& activeWindow,
                        std::function<void(int)> onBatchCommand, std::function<void()> onOpenQuick,
                        QObject* parent = nullptr);
    ~HUDWindowController() override;

    // Re-searches the query, places the panel and shows it without taking the focus.
    void show();
    // Hides the panel; it and the view model stay for the next showing. Keys typed after Return
    // while the value was being typed go to the target application now, in order.
    void close();
    bool isVisible() const;

    HUDViewModel& viewModel() { return viewModel_; }
    HUDPanel& panel() { return *panel_; }
    // The loaded HUDView, or null when it failed to load (the errors are logged).
    QObject* view() const;

    // Chords handled inside the panel while it holds the keyboard (the global shortcuts).
    void setChordActions(std::vector<HUDPanel::ChordAction> actions);
    // Before the palette is first shown: the overlay it is shown as, where the desktop has one.
    void setOverlay(OverlaySurface* overlay) { panel_->setOverlay(overlay); }

    // Centred horizontally in the visible frame, topOffset below its top edge.
    static QPoint paletteOrigin(const QRect& visibleFrame, const QSize& size);
    // Places the panel on the screen the user works on: the one under the pointer, else the
    // primary screen.
    void positionPalette();

signals:
    // The panel painted its first frame after show(); elapsed: since show() was called.
    void painted(qint64 elapsedMilliseconds);

private:
    void preparePaste(std::function<void()> paste);
    void pasteWhenTargetIsActive(std::function<void()> paste, int attemptsLeft);
    void injectionFailed();
    void announceSelection();
    void replayHeldKeys();

    ActiveWindow& activeWindow_;
    InjectionEngine& injectionEngine_;
    HUDViewModel viewModel_;
    std::unique_ptr<HUDPanel> panel_;
    // The application that had the focus when the palette opened (used in windowFocus mode).
    std::optional<WindowIdentity> target_;
    bool hiddenForPaste_ = false;
    QTimer refocusPoll_;
    QElapsedTimer sinceHidden_;
    // Keys the server sent before the palette let go of the keyboard may still be on their way
    // through Qt's queue when it closes; they are kept this long, then replayed with the rest.
    QTimer replayHeld_;
    QElapsedTimer sinceShow_;
    bool awaitingFirstFrame_ = false;
};

} // namespace pelto
