#pragma once

#include "engine/Expected.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;
struct wl_display;
struct wl_interface;
struct wl_registry;
struct wl_seat;

namespace pelto {

// One global the compositor announces: its interface name and the highest version it speaks.
struct WaylandGlobal {
    std::uint32_t name = 0;
    std::string interface;
    std::uint32_t version = 0;

    friend bool operator==(const WaylandGlobal&, const WaylandGlobal&) = default;
};

// The globals of the compositor at $WAYLAND_DISPLAY, read over a short connection of its own
// (no event loop needed); the error says why there is no Wayland session to ask.
Expected<std::vector<WaylandGlobal>, std::string> readWaylandGlobals();

// A connection of our own to the compositor, apart from Qt's: the backends bind what Qt does not
// offer (data control, virtual keyboard, fake input) here. Its events are dispatched from the Qt
// event loop of the thread that made it; requests are flushed before the loop sleeps.
class WaylandConnection final : public QObject {
    Q_OBJECT
public:
    // Connects to $WAYLAND_DISPLAY and reads the list of globals. The error says why there is no
    // Wayland session to talk to.
    static Expected<std::unique_ptr<WaylandConnection>, std::string> open();
    ~WaylandConnection() override;

    wl_display* display() const { return display_; }
    const std::vector<WaylandGlobal>& globals() const { return globals_; }
    // The global with this interface name, or nullptr when the compositor does not offer it.
    const WaylandGlobal* find(std::string_view interface) const;
    // Binds a global at the lower of its version and `maxVersion`; nullptr when not offered.
    void* bind(const wl_interface* interface, std::uint32_t maxVersion) const;
    // The first seat, bound on first use (nullptr when there is none).
    wl_seat* seat();
    // Whether the seat has (or had, at the last roundtrip) a keyboard.
    bool seatHasKeyboard();

    // Sends the requests made so far and waits until the compositor has answered them,
    // dispatching the events that come in meanwhile. False when the connection is broken.
    bool roundtrip();
    // Sends the requests made so far without waiting. False when the connection is broken.
    bool flush();
    // Reads and dispatches whatever events have arrived, without blocking.
    void dispatch();
    bool isBroken() const;

private:
    explicit WaylandConnection(wl_display* display);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::uint32_t seatCapabilities_ = 0;
    std::vector<WaylandGlobal> globals_;
    std::unique_ptr<QSocketNotifier> notifier_;

    friend struct RegistryEvents;
    friend struct SeatEvents;
};

} // namespace pelto
