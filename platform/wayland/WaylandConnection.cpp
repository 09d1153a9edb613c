/*
 * Keeps a Wayland connection apart from Qt's and runs it from Qt's event loop. Opening it waits
 * for the registry to fill the list of globals, from which bind() and seat() make objects.
 * Incoming data wakes the socket notifier and goes through dispatch(), while a hook before the
 * thread sleeps handles events left over from a roundtrip and sends queued requests. A separate
 * function lists the globals over a short-lived connection. A connection that has failed stays
 * failed, and the methods that talk to the compositor check for that first.
 */
#include "WaylandConnection.h"

#include <QAbstractEventDispatcher>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <wayland-client.h>

namespace pelto {

Q_LOGGING_CATEGORY(lcWayland, "pelto.wayland")

struct RegistryEvents {
    static void global(void* data, wl_registry*, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        static_cast<WaylandConnection*>(data)->globals_.push_back({name, interface, version});
    }
    // The name is the compositor's number for the global, not its interface, so of two outputs
    // only the one unplugged leaves the list.
    static void globalRemove(void* data, wl_registry*, std::uint32_t name) {
        auto& globals = static_cast<WaylandConnection*>(data)->globals_;
        std::erase_if(globals, [name](const WaylandGlobal& global) { return global.name == name; });
    }
    static constexpr wl_registry_listener listener{&global, &globalRemove};
};

// The capabilities are a bit mask that the compositor sends after the bind and again when a device
// type comes or goes.
struct SeatEvents {
    static void capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
        static_cast<WaylandConnection*>(data)->seatCapabilities_ = capabilities;
    }
    static void name(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener listener{&capabilities, &name};
};

namespace {

const char* const noCompositor = "No Wayland compositor answers here (WAYLAND_DISPLAY is not set "
                                 "or its socket is gone): this is not a Wayland session.";

} // namespace

// One roundtrip is enough, since the compositor announces its globals before it answers the sync
// behind it. The listener writes to a local vector, so the connection has to be closed before
// returning.
Expected<std::vector<WaylandGlobal>, std::string> readWaylandGlobals() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        return unexpected(std::string(noCompositor));
    }
    std::vector<WaylandGlobal> globals;
    static constexpr wl_registry_listener listener{
        [](void* data, wl_registry*, std::uint32_t name, const char* interface,
           std::uint32_t version) {
            static_cast<std::vector<WaylandGlobal>*>(data)->push_back({name, interface, version});
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &globals);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) {
        return unexpected(std::string("The Wayland compositor closed the connection at once."));
    }
    return globals;
}

Expected<std::unique_ptr<WaylandConnection>, std::string> WaylandConnection::open() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        return unexpected(std::string(noCompositor));
    }
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
    // This wait fills globals_. On failure the unique_ptr's destructor closes the display.
    if (!connection->roundtrip()) {
        return unexpected(std::string("The Wayland compositor closed the connection at once."));
    }
    return connection;
}

WaylandConnection::WaylandConnection(wl_display* display)
    : display_(display) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &RegistryEvents::listener, this);

    notifier_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { dispatch(); });
    // Requests made from a handler (or anywhere else) go out before the thread sleeps, and
    // events already read by a roundtrip are dispatched then too.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) {
        // With this object as the context, Qt drops the hook when it is destroyed. A thread that
        // has no event dispatcher yet gets no hook.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (!isBroken()) {
                wl_display_dispatch_pending(display_);
                flush();
            }
        });
    }
}

WaylandConnection::~WaylandConnection() {
    // The notifier must go before the disconnect closes the descriptor it watches, and the seat
    // and registry before the display they belong to.
    notifier_.reset();
    if (seat_) {
        if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(seat_);
        } else {
            wl_seat_destroy(seat_);
        }
    }
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

// The pointer leads into globals_, so it holds only until the next registry event is dispatched.
const WaylandGlobal* WaylandConnection::find(std::string_view interface) const {
    const auto found = std::find_if(globals_.begin(), globals_.end(), [&](const auto& global) {
        return global.interface == interface;
    });
    return found == globals_.end() ? nullptr : &*found;
}

void* WaylandConnection::bind(const wl_interface* interface, std::uint32_t maxVersion) const {
    const WaylandGlobal* global = find(interface->name);
    if (!global) {
        return nullptr;
    }
    // Asking for more than the compositor offers is a protocol error, and more than our generated
    // code knows would bring events it cannot handle. Offered 9, allowed 5 and known 8 gives 5.
    const std::uint32_t version =
        std::min({global->version, maxVersion, std::uint32_t(interface->version)});
    return wl_registry_bind(registry_, global->name, interface, version);
}

wl_seat* WaylandConnection::seat() {
    if (!seat_) {
        // Version 5 at most: the keyboard events handled in platform/wayland stop there.
        seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        if (seat_) {
            // Binding alone does not bring the capabilities; the roundtrip does, so
            // seatHasKeyboard() can trust the mask right after the first call. Without a seat the
            // next call tries again.
            wl_seat_add_listener(seat_, &SeatEvents::listener, this);
            roundtrip();
        }
    }
    return seat_;
}

bool WaylandConnection::seatHasKeyboard() {
    // seat() has to run first, because it is what gets the mask filled.
    return seat() && (seatCapabilities_ & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
}

bool WaylandConnection::roundtrip() {
    if (isBroken()) {
        return false;
    }
    // Blocks until the compositor has handled all requests so far, and runs the listeners for
    // events that arrive meanwhile, so callers' state may change during the call.
    return wl_display_roundtrip(display_) >= 0;
}

bool WaylandConnection::flush() {
    if (isBroken()) {
        return false;
    }
    // EAGAIN: the socket is full; the rest goes out with the next flush.
    return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

void WaylandConnection::dispatch() {
    if (isBroken()) {
        // A dead socket would keep waking the notifier.
        notifier_->setEnabled(false);
        return;
    }
    // Events queued earlier must be dispatched before reading more is allowed.
    while (wl_display_prepare_read(display_) != 0) {
        // prepare_read refuses while events are queued; each pass runs their handlers until the
        // queue is empty. Its success must be followed by a read or a cancel.
        wl_display_dispatch_pending(display_);
    }
    // The socket was reported readable, so this does not block.
    if (wl_display_read_events(display_) < 0 && errno != EAGAIN) {
        qCWarning(lcWayland) << "Lost the Wayland connection:" << std::strerror(errno);
    }
    // Reading only put the events in the queue; their handlers run here, and the requests they
    // make go out with the flush.
    wl_display_dispatch_pending(display_);
    flush();
    // Checked again because reading, a handler or the flush may have met the error.
    if (isBroken()) {
        notifier_->setEnabled(false);
    }
}

// libwayland keeps a fatal error for the life of the display, so this does not turn false again.
bool WaylandConnection::isBroken() const {
    return wl_display_get_error(display_) != 0;
}

} // namespace pelto
