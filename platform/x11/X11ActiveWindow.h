#pragma once

#include "platform/ActiveWindow.h"

#include <memory>

namespace pelto {

// The window named by the root window's _NET_ACTIVE_WINDOW, or the X input focus when the window
// manager does not publish one.
class X11ActiveWindow final : public ActiveWindow {
public:
    X11ActiveWindow();
    ~X11ActiveWindow() override;
    std::optional<WindowIdentity> activeWindow() const override;
    // A _NET_ACTIVE_WINDOW request with source 2 (pager), which window managers honour without
    // their focus-stealing prevention.
    bool requestActivation(std::uint64_t windowId) override;
    // PropertyNotify of _NET_ACTIVE_WINDOW on the root window, taken from Qt's event loop.
    bool watchActivations(std::function<void()> changed) override;
    bool composites() const override;
    bool keyboardGrabKeepsFocus() const override;
    // Under XWayland, a Wayland window (no X window active) is out of reach.
    std::optional<QString>
    unreachableReason(const std::optional<WindowIdentity>& window) const override;

private:
    bool xwayland_;
    class Watcher;
    std::unique_ptr<Watcher> watcher_;
};

} // namespace pelto
