/*
 * Shows the palette window and gets it the keyboard by one of three routes: a grab, the ordinary
 * window focus or an overlay. Showing the panel only records that it wants the keyboard; the
 * attempt itself waits for the expose event, is repeated by a timer while the grab is refused, and
 * ends in asking for the focus. An overlay skips all this and has to be given before show() and
 * attached right after it. While keys are held back for the target application, the key handlers
 * store them before chords or the QML scene can see them.
 */
#include "HUDPanel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QSurfaceFormat>

#include <algorithm>
#include <utility>

namespace pelto {

Q_LOGGING_CATEGORY(lcPanel, "pelto.palette")

namespace {

// Comparing only these leaves out flags such as the keypad modifier, which would otherwise keep a
// chord from matching.
constexpr Qt::KeyboardModifiers chordModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

// A refused grab is usually the window manager still mapping the panel, or a key of the
// shortcut still held by another client's grab; either passes within a few frames.
constexpr int grabRetryMilliseconds = 20;

} // namespace

HUDPanel::HUDPanel(QWindow* parent)
    : QQuickView(parent) {
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
             Qt::WindowDoesNotAcceptFocus);
    setTitle(QStringLiteral("Pelto"));
    QSurfaceFormat surface = format();
    // The transparent color needs an alpha channel, and the format must be set before the native
    // window is created.
    surface.setAlphaBufferSize(8);
    setFormat(surface);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeViewToRootObject);
    resize(width, height);
    setMinimumSize(QSize(width, height));
    setMaximumSize(QSize(width, height));
    grabRetry_.setSingleShot(true);
    connect(&grabRetry_, &QTimer::timeout, this, &HUDPanel::tryGrab);
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        // No Wayland client can grab the keyboard: without an overlay the panel takes the focus.
        focusMode_ = FocusMode::windowFocus;
        setFlag(Qt::WindowDoesNotAcceptFocus, false);
    }
}

// Only the grab mode is replaced; an overlay keeps its own way of getting the keyboard.
void HUDPanel::requireWindowFocus() {
    if (focusMode_ == FocusMode::keyboardGrab) {
        focusMode_ = FocusMode::windowFocus;
        setFlag(Qt::WindowDoesNotAcceptFocus, false);
    }
}

void HUDPanel::setOverlay(OverlaySurface* overlay) {
    overlay_ = overlay;
    if (overlay_) {
        overlay_->prepare(*this);
    }
}

void HUDPanel::syncOverlay() {
    if (overlay_) {
        overlay_->sync();
    }
}

void HUDPanel::attachOverlay(int topMargin) {
    if (!overlay_) {
        return;
    }
    if (overlay_->attach(*this, topMargin)) {
        focusMode_ = FocusMode::overlay;
        holdsKeyboard_ = true;
        qCInfo(lcPanel) << "The palette is an overlay and has the keyboard";
        return;
    }
    // From now on an ordinary window: without the overlay's role a window that bypasses the
    // window manager would never be mapped, so it is shown again without that hint.
    qCWarning(lcPanel)
        << "The palette could not be shown as an overlay; it takes the focus instead";
    overlay_ = nullptr;
    focusMode_ = FocusMode::windowFocus;
    setFlags(flags() & ~(Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus));
    // Hiding and showing maps the window again with the new flags. It also runs hideEvent() and
    // showEvent(), which reset the keyboard state; the mode was changed before that, so the next
    // expose does not try a grab.
    hide();
    show();
    requestActivate();
}

void HUDPanel::releaseKeyboard() {
    // Stopped first, or a retry already scheduled would take the keyboard back after it was let
    // go.
    grabRetry_.stop();
    if (focusMode_ == FocusMode::overlay) {
        holdsKeyboard_ = false;
        return;
    }
    if (holdsKeyboard_) {
        setKeyboardGrabEnabled(false);
        holdsKeyboard_ = false;
    }
}

void HUDPanel::takeKeyboard() {
    if (!isVisible()) {
        return;
    }
    if (focusMode_ == FocusMode::overlay) {
        holdsKeyboard_ = true; // it has the keyboard whenever it is on screen
        return;
    }
    // Every request starts with the full number of attempts, whatever happened earlier during this
    // showing.
    failedGrabs_ = 0;
    tryGrab();
}

// Needs an exposed window that still wants the keyboard, so a retry that comes too late does
// nothing. In windowFocus mode it goes straight to the activation request at the end.
void HUDPanel::tryGrab() {
    if (!wantsKeyboard_ || !isExposed() || focusMode_ == FocusMode::overlay) {
        return;
    }
    if (focusMode_ == FocusMode::keyboardGrab) {
        if (holdsKeyboard_) {
            return;
        }
        if (setKeyboardGrabEnabled(true)) {
            holdsKeyboard_ = true;
            qCInfo(lcPanel) << "The palette has the keyboard";
            return;
        }
        // With 10 attempts and 20 ms between them, the tenth refusal, about 180 ms after the
        // first, falls through to the focus.
        if (++failedGrabs_ < grabAttempts_) {
            grabRetry_.start(grabRetryMilliseconds);
            return;
        }
        qCInfo(lcPanel) << "The keyboard grab was refused; the palette takes the focus instead";
        // Not undone when the panel is hidden: later showings ask for the focus without trying a
        // grab.
        focusMode_ = FocusMode::windowFocus;
        setFlag(Qt::WindowDoesNotAcceptFocus, false);
    }
    // Once per showing, so further expose events do not ask for the focus again.
    if (!activationRequested_) {
        activationRequested_ = true;
        requestActivate();
    }
}

void HUDPanel::holdKeys() {
    holdingKeys_ = true;
    heldKeys_.clear();
}

std::vector<KeyStroke> HUDPanel::takeHeldKeys() {
    holdingKeys_ = false;
    return std::exchange(heldKeys_, {});
}

// Releases are matched to held presses by native key code. If Return went down before holding
// began, its release is swallowed, while an A pressed and released afterwards is kept as both
// events; the target never gets a release without its press.
void HUDPanel::keyReleaseEvent(QKeyEvent* event) {
    if (holdingKeys_) {
        const auto code = std::uint32_t(event->nativeScanCode());
        const bool pressedWhileHolding =
            std::any_of(heldKeys_.begin(), heldKeys_.end(), [code](const KeyStroke& key) {
                return key.press && key.nativeKeyCode == code;
            });
        if (pressedWhileHolding) {
            heldKeys_.push_back(KeyStroke{code, false});
        }
        event->accept();
        return;
    }
    QQuickView::keyReleaseEvent(event);
}

void HUDPanel::keyPressEvent(QKeyEvent* event) {
    if (holdingKeys_) {
        heldKeys_.push_back(KeyStroke{std::uint32_t(event->nativeScanCode()), true});
        event->accept();
        return;
    }
    // Auto-repeat is left out so that keeping a chord pressed runs its action once. Repeats still
    // go on to the scene as ordinary keys.
    if (!event->isAutoRepeat()) {
        for (const ChordAction& entry : chordActions_) {
            if (event->key() == entry.chord.key &&
                (event->modifiers() & chordModifiers) == entry.chord.modifiers && entry.action) {
                event->accept();
                entry.action();
                return;
            }
        }
    }
    QQuickView::keyPressEvent(event);
}

void HUDPanel::exposeEvent(QExposeEvent* event) {
    QQuickView::exposeEvent(event);
    // While a retry is scheduled the timer makes the next attempt; extra expose events would
    // otherwise use up the attempts within a moment.
    if (isExposed() && wantsKeyboard_ && !holdsKeyboard_ && !grabRetry_.isActive()) {
        tryGrab();
    }
}

void HUDPanel::showEvent(QShowEvent* event) {
    QQuickView::showEvent(event);
    wantsKeyboard_ = true;
    failedGrabs_ = 0;
    activationRequested_ = false;
}

void HUDPanel::focusInEvent(QFocusEvent* event) {
    QQuickView::focusInEvent(event);
    if (focusMode_ == FocusMode::windowFocus) {
        qCInfo(lcPanel) << "The palette has the focus";
    }
}

void HUDPanel::hideEvent(QHideEvent* event) {
    // Cleared before the keyboard is released, so that no later attempt can grab it for a hidden
    // panel.
    wantsKeyboard_ = false;
    releaseKeyboard();
    QQuickView::hideEvent(event);
}

} // namespace pelto
