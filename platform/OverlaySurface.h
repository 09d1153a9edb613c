#pragma once

class QWindow;

namespace pelto {

// Shows a window as an overlay above every application window: it can take the keyboard while
// it is on screen and let go of it again, and the application the user was typing in keeps the
// focus throughout, so a paste posted while the keyboard is let go reaches that application.
// Where a desktop has no such surface, the window is an ordinary one instead.
class OverlaySurface {
public:
    virtual ~OverlaySurface() = default;
    // Called once, before the window is first shown (it may set window flags).
    virtual void prepare(QWindow& window) = 0;
    // Called right after each show, before the first frame: makes the window an overlay. False
    // when that failed; the window then stays an ordinary window until it is shown again.
    virtual bool attach(QWindow& window) = 0;
    // Whether the overlay takes key presses; the change has reached the desktop on return, so
    // keys posted afterwards go to the application below.
    virtual void setKeyboardInteractive(QWindow& window, bool interactive) = 0;
};

} // namespace pelto
