#pragma once

#include "platform/GlobalShortcuts.h"
#include "platform/KeystrokePoster.h"
#include "platform/OverlaySurface.h"

#include <QQuickView>
#include <QTimer>

#include <functional>
#include <vector>

namespace pelto {

// The palette's window: frameless, always on top, translucent, never in the task bar. It gets
// the keyboard without taking the focus from the application the user is typing in: it refuses
// the focus and grabs the keyboard once it is on screen, so that application stays active and
// receives the paste. Where the grab is refused (a window manager or compositor that keeps the
// keyboard to itself), the panel takes the focus like any window instead; see focusMode().
class HUDPanel final : public QQuickView {
    Q_OBJECT
public:
    enum class FocusMode {
        // The focus stays with the target application; the panel holds a keyboard grab.
        keyboardGrab,
        // The panel has the focus; the target must get it back before a paste.
        windowFocus,
        // An overlay surface above every window has the keyboard while the target keeps the
        // focus; the keyboard goes back to the target when the overlay is hidden.
        overlay,
    };

    static constexpr int width = 560;
    static constexpr int height = 390;

    explicit HUDPanel(QWindow* parent = nullptr);

    FocusMode focusMode() const { return focusMode_; }
    // Takes the focus like any window from now on, on a window system where a keyboard grab
    // would not keep the focus with the application below (XWayland).
    void requireWindowFocus();

    // Shows the panel as an overlay from now on where the desktop offers one (the overlay
    // outlives the panel). Without one, on a desktop where no client can grab the keyboard
    // (Wayland), the panel takes the focus like any window.
    void setOverlay(OverlaySurface* overlay);
    // Called right after show(): makes the panel an overlay where one was given, `topMargin`
    // below the top of the screen.
    void attachOverlay(int topMargin);
    // Returns once the desktop has applied what was done to the overlay (its hiding).
    void syncOverlay();
    bool holdsKeyboard() const { return holdsKeyboard_; }

    // Lets the keyboard go (a paste must reach the target, not the panel), or takes it back.
    void releaseKeyboard();
    void takeKeyboard();

    // A chord that acts while the panel holds the keyboard. The global shortcuts cannot fire
    // then, since the grab takes their keys too, so the panel runs their actions itself.
    struct ChordAction {
        KeyChord chord;
        std::function<void()> action;
    };
    void setChordActions(std::vector<ChordAction> actions) { chordActions_ = std::move(actions); }

    // From Return until the value is typed, key events do not reach the palette: they are kept,
    // in order, for the application the value goes to.
    void holdKeys();
    bool holdsKeys() const { return holdingKeys_; }
    // Stops holding and hands over what was kept; a release whose press came before holding
    // began (the Return itself) is left out.
    std::vector<KeyStroke> takeHeldKeys();

    // How often a refused grab is tried again before the panel takes the focus instead.
    void setGrabAttempts(int attempts) { grabAttempts_ = attempts; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void tryGrab();

    FocusMode focusMode_ = FocusMode::keyboardGrab;
    OverlaySurface* overlay_ = nullptr;
    bool wantsKeyboard_ = false;
    bool holdsKeyboard_ = false;
    bool activationRequested_ = false;
    int grabAttempts_ = 10;
    int failedGrabs_ = 0;
    QTimer grabRetry_;
    std::vector<ChordAction> chordActions_;
    bool holdingKeys_ = false;
    std::vector<KeyStroke> heldKeys_;
};

} // namespace pelto
