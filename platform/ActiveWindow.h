#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace pelto {

// The window that has the keyboard focus, as far as the window system tells.
struct WindowIdentity {
    std::uint64_t id = 0;
    // The two halves of the X WM_CLASS property (for example "gnome-terminal-server" and
    // "Gnome-terminal"); empty when the window has none.
    QString instanceName;
    QString className;
    // On a Wayland compositor, the X window of an XWayland client; 0 for a Wayland client.
    std::uint32_t x11Window = 0;
};

class ActiveWindow {
public:
    virtual ~ActiveWindow() = default;
    // Nothing when no window has the focus, or when it vanished while being asked about.
    virtual std::optional<WindowIdentity> activeWindow() const = 0;
    // Asks the window manager to give the focus to the window, as a pager would; the answer comes
    // later (or never), so callers watch activeWindow(). False when there is nobody to ask.
    virtual bool requestActivation(std::uint64_t windowId) {
        static_cast<void>(windowId);
        return false;
    }
    // Calls `changed` on the main thread whenever the window system reports that the active
    // window may have changed (replacing an earlier callback). False when this backend cannot
    // tell; then callers read activeWindow() at the moments they care about.
    virtual bool watchActivations(std::function<void()> changed) {
        static_cast<void>(changed);
        return false;
    }
    // Whether a compositing manager draws the screen, so that the see-through parts of a window
    // show what lies behind it; without one they come out black.
    virtual bool composites() const { return true; }
    // Whether a window that grabs the keyboard leaves the focus with the application below (an
    // X server); not where the compositor gives every new window the focus (XWayland).
    virtual bool keyboardGrabKeepsFocus() const { return true; }
    // Whether this session can type only into some windows: the reason why the focused one
    // (nothing when none has it) is out of reach, or nothing when it can be typed into.
    virtual std::optional<QString>
    unreachableReason(const std::optional<WindowIdentity>& window) const {
        static_cast<void>(window);
        return std::nullopt;
    }
};

} // namespace pelto
