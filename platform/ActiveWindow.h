#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace pelto {

// The window that has the keyboard focus, as far as the window system tells.
struct WindowIdentity {
    std::uint64_t id = 0;
    // The two halves of the X WM_CLASS property (for example "gnome-terminal-server" and
    // "Gnome-terminal"); empty when the window has none.
    QString instanceName;
    QString className;
};

class ActiveWindow {
public:
    virtual ~ActiveWindow() = default;
    // Nothing when no window has the focus, or when it vanished while being asked about.
    virtual std::optional<WindowIdentity> activeWindow() const = 0;
};

} // namespace pelto
