#include "HUDWindowController.h"

#include "QuickInjectQml.h"
#include "ui/DesignFonts.h"

#include <QAccessible>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

namespace pelto {

Q_LOGGING_CATEGORY(lcHUD, "pelto.palette")

namespace {

constexpr int refocusPollMilliseconds = 10;
constexpr int replayHeldMilliseconds = 20;

} // namespace

HUDWindowController::HUDWindowController(RegistryManager& registryManager,
                                         InjectionEngine& injectionEngine,
                                         AccessibilityPermissionService& permissionService,
                                         Pasteboard& pasteboard, const SettingsStore& settings,
                                         ActiveWindow& activeWindow,
                                         std::function<void(int)> onBatchCommand,
                                         std::function<void()> onOpenQuick, QObject* parent)
    : QObject(parent)
    , activeWindow_(activeWindow)
    , injectionEngine_(injectionEngine)
    , viewModel_(registryManager, injectionEngine, permissionService, pasteboard, settings,
                 std::move(onBatchCommand), std::move(onOpenQuick),
                 FuzzySearch(FuzzySearch::defaultCommonNames())) {
    registerDesignFonts();
    importQuickInjectQml();
    panel_ = std::make_unique<HUDPanel>();
    panel_->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    panel_->setInitialProperties(
        {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(&viewModel_)}});
    panel_->setSource(QUrl(QString::fromLatin1(viewUrl)));
    if (panel_->status() == QQuickView::Error) {
        for (const QQmlError& error : panel_->errors()) {
            qCCritical(lcHUD).noquote() << error.toString();
        }
    }

    QPointer<HUDWindowController> self(this);
    viewModel_.onClose = [self] {
        if (self) {
            self->close();
        }
    };
    viewModel_.onPreparePaste = [self](std::function<void()> paste) {
        if (self) {
            self->preparePaste(std::move(paste));
        }
    };
    viewModel_.onCheckReach = [self]() -> std::optional<QString> {
        if (!self || self->panel_->focusMode() == HUDPanel::FocusMode::keyboardGrab) {
            return std::nullopt; // the focus never left the target: it is what has it now
        }
        return self->activeWindow_.unreachableReason(self->target_);
    };
    connect(&viewModel_, &HUDViewModel::injectionStarted, panel_.get(), &HUDPanel::holdKeys);
    // Queued: the list follows the selection through a binding first.
    connect(&viewModel_, &HUDViewModel::selectedIndexChanged, this,
            &HUDWindowController::announceSelection, Qt::QueuedConnection);
    connect(&viewModel_, &HUDViewModel::injectionFailed, this,
            &HUDWindowController::injectionFailed);
    connect(panel_.get(), &QQuickWindow::frameSwapped, this, [this] {
        if (awaitingFirstFrame_) {
            awaitingFirstFrame_ = false;
            emit painted(sinceShow_.elapsed());
        }
    });
    refocusPoll_.setSingleShot(true);
    replayHeld_.setSingleShot(true);
    replayHeld_.setInterval(replayHeldMilliseconds);
    connect(&replayHeld_, &QTimer::timeout, this, &HUDWindowController::replayHeldKeys);
}

HUDWindowController::~HUDWindowController() {
    viewModel_.onClose = nullptr;
    viewModel_.onPreparePaste = nullptr;
    viewModel_.onCheckReach = nullptr;
}

QObject* HUDWindowController::view() const {
    return panel_->rootObject();
}

void HUDWindowController::show() {
    if (replayHeld_.isActive()) {
        replayHeld_.stop();
        replayHeldKeys();
    }
    sinceShow_.start();
    awaitingFirstFrame_ = true;
    hiddenForPaste_ = false;
    refocusPoll_.stop();
    viewModel_.refresh();
    positionPalette();
    if (!activeWindow_.keyboardGrabKeepsFocus()) {
        panel_->requireWindowFocus();
    }
    if (!panel_->isVisible()) {
        // Where the panel has to take the focus, this is where a paste must return it to.
        target_ = activeWindow_.activeWindow();
        if (target_ && target_->id == panel_->winId()) {
            target_.reset();
        }
    }
    if (QObject* root = view()) {
        // Round corners need a compositing manager; without one they would show as black.
        root->setProperty("roundCorners", activeWindow_.composites());
    }
    panel_->show();
    panel_->attachOverlay(topOffset);
    panel_->raise();
    if (QObject* root = view()) {
        QMetaObject::invokeMethod(root, "focusSearch");
    }
}

void HUDWindowController::close() {
    hiddenForPaste_ = false;
    refocusPoll_.stop();
    awaitingFirstFrame_ = false;
    panel_->releaseKeyboard();
    panel_->hide();
    if (panel_->holdsKeys()) {
        replayHeld_.start();
    }
}

void HUDWindowController::replayHeldKeys() {
    // After the paste, which the target has fetched by now (the clipboard was restored).
    const std::vector<KeyStroke> held = panel_->takeHeldKeys();
    if (held.empty()) {
        return;
    }
    if (injectionEngine_.replayKeys(held)) {
        qCInfo(lcHUD) << "Passed on" << held.size() << "key events typed after Return";
    } else {
        qCWarning(lcHUD) << "Keys typed while the value was being typed could not be passed on";
    }
}

bool HUDWindowController::isVisible() const {
    return panel_->isVisible();
}

void HUDWindowController::setChordActions(std::vector<HUDPanel::ChordAction> actions) {
    panel_->setChordActions(std::move(actions));
}

QPoint HUDWindowController::paletteOrigin(const QRect& visibleFrame, const QSize& size) {
    return {visibleFrame.x() + (visibleFrame.width() - size.width()) / 2,
            visibleFrame.y() + topOffset};
}

void HUDWindowController::positionPalette() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect frame = screen ? screen->availableGeometry() : QRect();
    panel_->setPosition(paletteOrigin(frame, QSize(HUDPanel::width, HUDPanel::height)));
}

void HUDWindowController::preparePaste(std::function<void()> paste) {
    if (panel_->focusMode() == HUDPanel::FocusMode::keyboardGrab) {
        // The chord goes wherever the keyboard goes: away from the panel, to the focused
        // application. Once it is posted the panel takes the keyboard back for further keys.
        panel_->releaseKeyboard();
        paste();
        if (panel_->isVisible()) {
            panel_->takeKeyboard();
        }
        return;
    }
    hiddenForPaste_ = true;
    panel_->hide();
    if (panel_->focusMode() == HUDPanel::FocusMode::overlay) {
        // The application below kept the focus; it has the keyboard back once the compositor
        // has taken the overlay away.
        panel_->syncOverlay();
        sinceHidden_.start();
        pasteWhenTargetIsActive(std::move(paste),
                                refocusTimeoutMilliseconds / refocusPollMilliseconds);
        return;
    }
    // The panel had the focus: the application the user came from must get it back first.
    if (!target_) {
        paste();
        return;
    }
    activeWindow_.requestActivation(target_->id);
    pasteWhenTargetIsActive(std::move(paste), refocusTimeoutMilliseconds / refocusPollMilliseconds);
}

void HUDWindowController::pasteWhenTargetIsActive(std::function<void()> paste, int attemptsLeft) {
    const auto active = activeWindow_.activeWindow();
    // Over an overlay the focus never moved: any window of another application having it back
    // will do (the one Pelto saw at show time may have been a window of its own).
    const bool back = panel_->focusMode() == HUDPanel::FocusMode::overlay
                          ? active && active->id != panel_->winId()
                          : active && target_ && active->id == target_->id;
    if (back || attemptsLeft <= 0) {
        if (panel_->focusMode() == HUDPanel::FocusMode::overlay) {
            qCInfo(lcHUD) << "Keyboard back after" << sinceHidden_.elapsed() << "ms";
        }
        if (attemptsLeft <= 0) {
            qCWarning(lcHUD) << "The application that had the focus did not get it back in time; "
                                "pasting anyway";
        }
        paste();
        return;
    }
    refocusPoll_.disconnect();
    connect(&refocusPoll_, &QTimer::timeout, this,
            [this, paste = std::move(paste), attemptsLeft]() mutable {
                pasteWhenTargetIsActive(std::move(paste), attemptsLeft - 1);
            });
    refocusPoll_.start(refocusPollMilliseconds);
}

void HUDWindowController::announceSelection() {
    // The keyboard stays in the search field; a screen reader learns of the new selection as a
    // focus change to the selected row.
    if (!panel_->isVisible() || !QAccessible::isActive()) {
        return;
    }
    QObject* root = view();
    auto* list = root ? root->findChild<QQuickItem*>(QStringLiteral("results")) : nullptr;
    auto* row = list ? list->property("currentItem").value<QQuickItem*>() : nullptr;
    if (row) {
        QAccessibleEvent event(row, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void HUDWindowController::injectionFailed() {
    // The palette stays and takes the keyboard again; what was typed meanwhile is dropped, as
    // the application it was meant for got no value either.
    if (const auto dropped = panel_->takeHeldKeys(); !dropped.empty()) {
        qCInfo(lcHUD) << "Dropped" << dropped.size() << "key events typed during a failed paste";
    }
    // The palette stays to show the message; it was only out of the way for the paste.
    if (hiddenForPaste_) {
        hiddenForPaste_ = false;
        panel_->show();
    }
}

} // namespace pelto
