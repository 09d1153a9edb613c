#pragma once

#include "platform/ActiveWindow.h"

namespace pelto {

// The window named by the root window's _NET_ACTIVE_WINDOW, or the X input focus when the window
// manager does not publish one.
class X11ActiveWindow final : public ActiveWindow {
public:
    std::optional<WindowIdentity> activeWindow() const override;
};

} // namespace pelto
