#pragma once

#include <cstdint>

// Declared, not included: Xlib's macros (Bool, Status, …) break Qt headers included after them.
struct _XDisplay;
struct xcb_connection_t;

namespace pelto::x11 {

// The X connection Pelto shares with Qt (so that its requests are ordered with Qt's clipboard
// requests), or nothing when Qt does not run on X11.
struct Session {
    _XDisplay* display = nullptr;
    xcb_connection_t* connection = nullptr;
    std::uint32_t root = 0;
};

// Nothing (all members null) outside an xcb QGuiApplication.
Session session();

// Whether the X server is XWayland (it has the XWAYLAND extension): a Wayland compositor's
// helper, which gives every new window the focus and lets X11 clients reach only X11 windows.
bool isXWayland();

} // namespace pelto::x11
