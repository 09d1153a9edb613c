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

} // namespace pelto::x11
