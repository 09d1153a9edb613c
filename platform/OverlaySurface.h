#pragma once

class QWindow;

namespace pelto {

// Shows a window as an overlay above every application window: it has the keyboard while it is
// on screen, and the application the user was typing in keeps the focus throughout, so once the
// overlay is hidden that application has the keyboard again without being activated. Where a
// desktop has no such surface, the window is an ordinary one instead.
class OverlaySurface {
public:
    virtual ~OverlaySurface() = default;
    // Called once, before the window is first shown (it may set window flags).
    virtual void prepare(QWindow& window) = 0;
    // Called right after each show, before the first frame: makes the window an overlay,
    // centred at the top of the screen, `topMargin` below its edge. False when that failed; the
    // window then stays an ordinary window until it is shown again.
    virtual bool attach(QWindow& window, int topMargin) = 0;
    // Returns once the desktop has applied everything done to the window so far (hiding it, for
    // one), so that keys posted afterwards go to the application below.
    virtual void sync() = 0;
};

} // namespace pelto
