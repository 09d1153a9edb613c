/*
 * Answers which X window is active, tells a callback when that changes, and asks the window
 * manager to activate another. Each query starts from x11::session(), so it runs on the connection
 * Qt owns and gives a fallback answer when there is none. activeWindow() takes the window from the
 * root property or the input focus, then climbs its ancestors until one carries WM_CLASS. The only
 * state kept between calls is the XWayland flag and the current Watcher. Requests that wait for a
 * reply block the caller for a round trip; those without one are flushed by hand.
 */
#include "X11ActiveWindow.h"

#include "X11Session.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace pelto {

namespace {

// xcb hands out replies allocated with malloc and owned by the caller, so they need free(), not
// delete.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// The 1 is only_if_exists: a name no client has interned yet gives XCB_ATOM_NONE instead of a new
// atom. Callers read that as "nobody on this server uses it"; a failed request gives the same
// result.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The root window's _NET_ACTIVE_WINDOW: nothing when the window manager does not publish it,
// XCB_WINDOW_NONE when it says that no window is active.
std::optional<xcb_window_t> activeFromRoot(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_atom_t active = internAtom(connection, "_NET_ACTIVE_WINDOW");
    if (active == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, active, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A missing property comes back as a valid reply with format 0 and no value, so a non-null
    // reply alone does not prove there are four bytes to read.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Focus can also be None (0) or PointerRoot (1), which are not windows. Both end up as
// XCB_WINDOW_NONE, so callers have one value to test.
xcb_window_t inputFocus(xcb_connection_t* connection) {
    const Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!reply || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        return xcb_window_t(XCB_WINDOW_NONE);
    }
    return reply->focus;
}

// Kept apart because activeWindow() climbs to the parent on noClass but gives up on windowGone.
enum class ClassLookup { found, noClass, windowGone };

// WM_CLASS is "instance\0class\0".
ClassLookup readClass(xcb_connection_t* connection, xcb_window_t window, WindowIdentity& identity) {
    // Windows belong to other programs and may be destroyed at any moment. Taking the error here
    // keeps a BadWindow out of the event queue Qt reads; it is ours to free.
    xcb_generic_error_t* error = nullptr;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        &error));
    const bool gone = error != nullptr || !reply;
    std::free(error);
    if (gone) {
        return ClassLookup::windowGone;
    }
    if (reply->type == XCB_ATOM_NONE) {
        return ClassLookup::noClass;
    }
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty tail. value(i) yields an empty
    // array for a missing part, so parts[i] is indexed only when it exists.
    const QByteArray value(bytes, length);
    const QList<QByteArray> parts = value.split('\0');
    identity.id = window;
    identity.instanceName = parts.value(0).isEmpty() ? QString() : QString::fromLocal8Bit(parts[0]);
    identity.className = parts.value(1).isEmpty() ? QString() : QString::fromLocal8Bit(parts[1]);
    return ClassLookup::found;
}

xcb_window_t parentOf(xcb_connection_t* connection, xcb_window_t window) {
    const Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    return reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

// Sees the root window's property changes in the events Qt reads from the shared connection.
class X11ActiveWindow::Watcher final : public QAbstractNativeEventFilter {
public:
    Watcher(xcb_atom_t activeAtom, std::function<void()> changed)
        : activeAtom_(activeAtom)
        , changed_(std::move(changed)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // The application object may already be gone at shutdown, in which case there is no filter
    // list to leave.
    ~Watcher() override {
        if (QCoreApplication::instance()) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type marks events sent with SendEvent; masking it off leaves the
        // plain event code.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == activeAtom_) {
            changed_();
        }
        return false; // Qt still sees every event
    }

private:
    xcb_atom_t activeAtom_;
    std::function<void()> changed_;
};

// The XWayland answer is taken once, here, so the QGuiApplication must exist before this object is
// made.
X11ActiveWindow::X11ActiveWindow()
    : xwayland_(x11::isXWayland()) {}

bool X11ActiveWindow::keyboardGrabKeepsFocus() const {
    return !xwayland_;
}

std::optional<QString>
X11ActiveWindow::unreachableReason(const std::optional<WindowIdentity>& window) const {
    if (!xwayland_ || window) {
        return std::nullopt;
    }
    // XWayland names an active window only while an X11 window has the focus.
    return QStringLiteral("Pelto runs under XWayland, which types only into X11 windows, and the "
                          "window you were in is a Wayland window");
}
X11ActiveWindow::~X11ActiveWindow() = default;

bool X11ActiveWindow::watchActivations(std::function<void()> changed) {
    // The old watcher goes first: after a false return no callback is installed, not even the
    // earlier one.
    watcher_.reset();
    const x11::Session session = x11::session();
    if (!session.connection || !QCoreApplication::instance()) {
        return false;
    }
    const xcb_atom_t active = internAtom(session.connection, "_NET_ACTIVE_WINDOW");
    if (active == XCB_ATOM_NONE) {
        return false;
    }
    // Qt selects events on the root window too; a new mask replaces this client's old one, so
    // property changes are added to what is selected already.
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        session.connection, xcb_get_window_attributes(session.connection, session.root), nullptr));
    if (!attributes) {
        return false;
    }
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(session.connection, session.root, XCB_CW_EVENT_MASK, &mask);
    // Nothing here waits for a reply, so without the flush the new mask could sit in the output
    // buffer.
    xcb_flush(session.connection);
    watcher_ = std::make_unique<Watcher>(active, std::move(changed));
    return true;
}

std::optional<WindowIdentity> X11ActiveWindow::activeWindow() const {
    const x11::Session session = x11::session();
    if (!session.connection) {
        return std::nullopt;
    }
    const auto published = activeFromRoot(session.connection, session.root);
    // A published XCB_WINDOW_NONE is an answer too: it leads to nullopt below, not to the input
    // focus.
    xcb_window_t window = published ? *published : inputFocus(session.connection);
    if (window == XCB_WINDOW_NONE || window == session.root) {
        return std::nullopt;
    }
    // The focus may sit on a child of the application's top-level window, which carries WM_CLASS.
    const xcb_window_t focused = window;
    // If the focus is on a child without WM_CLASS whose parent has it, the first pass moves to the
    // parent and the second returns the parent's id and class. Eight windows at most are tried,
    // which bounds the round trips.
    for (int depth = 0; depth < 8 && window != XCB_WINDOW_NONE && window != session.root; ++depth) {
        WindowIdentity identity;
        switch (readClass(session.connection, window, identity)) {
        case ClassLookup::found:
            return identity;
        case ClassLookup::windowGone:
            return std::nullopt;
        case ClassLookup::noClass:
            window = parentOf(session.connection, window);
            break;
        }
    }
    // No window tried had a class: the caller still gets the id of the window first found, with
    // empty names.
    return WindowIdentity{focused, {}, {}};
}

bool X11ActiveWindow::requestActivation(std::uint64_t windowId) {
    const x11::Session session = x11::session();
    if (!session.connection || windowId == 0) {
        return false;
    }
    const xcb_atom_t active = internAtom(session.connection, "_NET_ACTIVE_WINDOW");
    if (active == XCB_ATOM_NONE) {
        return false;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(windowId);
    message.type = active;
    message.data.data32[0] = 2; // source: a pager, which acts for the user
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = XCB_WINDOW_NONE;
    // Sent to the root with the substructure masks, since the window manager listens there, not on
    // the target window.
    xcb_send_event(session.connection, 0, session.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(session.connection);
    // True means the request was sent; whether the window becomes active is up to the window
    // manager.
    return true;
}

bool X11ActiveWindow::composites() const {
    const x11::Session session = x11::session();
    if (!session.connection) {
        return true;
    }
    // A compositing manager owns the selection _NET_WM_CM_Sn of its screen n.
    int screen = 0;
    // Screens are counted until the root matches. session() takes the root of the first screen, so
    // the loop stops at 0 and the name is _NET_WM_CM_S0.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(session.connection)); it.rem;
         xcb_screen_next(&it), ++screen) {
        if (it.data->root == session.root) {
            break;
        }
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const xcb_atom_t selection = internAtom(session.connection, name.constData());
    // Owning a selection needs its atom, so a name never interned has no owner.
    if (selection == XCB_ATOM_NONE) {
        return false;
    }
    const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        session.connection, xcb_get_selection_owner(session.connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace pelto
