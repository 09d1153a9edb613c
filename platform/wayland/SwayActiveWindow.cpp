/*
 * Finds and moves sway's window focus by exchanging framed messages, mostly with JSON payloads,
 * over the Unix socket named by SWAYSOCK. A query or command opens its own connection, sends one
 * message, reads one reply and closes, while the subscription keeps a separate connection open, so
 * events never mix with those replies. The tree reply is searched for the focused node, which
 * becomes a window identity. For an X11 window that identity is held back until XWayland agrees
 * about the focus. The change callback gets no arguments, so a listener learns the new window by
 * asking again.
 */
#include "SwayActiveWindow.h"

#include <QSocketNotifier>

#include <nlohmann/json.hpp>
#include <xcb/xcb.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pelto {

namespace {

constexpr char magic[] = {'i', '3', '-', 'i', 'p', 'c'};
// The magic has no terminating NUL, so a header is 6 + 2 * 4 = 14 bytes.
constexpr std::size_t headerSize = sizeof magic + 2 * sizeof(std::uint32_t);
constexpr std::uint32_t runCommand = 0;
constexpr std::uint32_t subscribe = 2;
constexpr std::uint32_t getTree = 4;

// Owns a descriptor and closes it once, on every way out of a scope. Copying is deleted because a
// second owner would close the same number again. A negative descriptor is accepted and left
// alone, so a failed connect can be passed straight in.
class Socket {
public:
    explicit Socket(int fd)
        : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Moves all `size` bytes with `transfer` (send or recv), across interruptions and short counts.
template <class Byte, class Transfer>
bool transferAll(Byte* data, std::size_t size, Transfer transfer) {
    // A size of 0 succeeds without a call, which is how an empty payload gets through.
    while (size > 0) {
        const ssize_t n = transfer(data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero from recv means the peer closed, and a socket timeout arrives here as an error.
        // Part of the data may have moved by then, so the stream is no longer at a message
        // boundary and must not be reused.
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    return transferAll(data, size, [fd](const char* bytes, std::size_t count) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the process.
        return ::send(fd, bytes, count, MSG_NOSIGNAL);
    });
}

bool readAll(int fd, char* data, std::size_t size) {
    return transferAll(
        data, size, [fd](char* bytes, std::size_t count) { return ::recv(fd, bytes, count, 0); });
}

std::string message(std::uint32_t type, const std::string& payload) {
    std::string bytes(magic, sizeof magic);
    // Payload size first, then type, both in host byte order. A tree request with no payload is
    // the magic, 0 and 4.
    const std::uint32_t header[2] = {std::uint32_t(payload.size()), type};
    bytes.append(reinterpret_cast<const char*>(header), sizeof header);
    return bytes + payload;
}

// The payload size and type of a message header, or nothing when it is not one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parseHeader(const char* header) {
    if (std::memcmp(header, magic, sizeof magic) != 0) {
        return std::nullopt;
    }
    std::uint32_t fields[2];
    // Copied rather than cast: the fields start at offset 6, which is not aligned for a 32-bit
    // read.
    std::memcpy(fields, header + sizeof magic, sizeof fields);
    // The size is about to be allocated or waited for, so anything above 64 MiB counts as a broken
    // header; exactly 64 MiB still passes.
    if (fields[0] > (64u << 20)) {
        return std::nullopt;
    }
    return std::pair(fields[0], fields[1]);
}

// One request and its reply on a connected socket.
std::optional<std::string> exchange(int fd, std::uint32_t type, const std::string& payload) {
    const std::string request = message(type, payload);
    if (!writeAll(fd, request.data(), request.size())) {
        return std::nullopt;
    }
    std::array<char, headerSize> header{};
    if (!readAll(fd, header.data(), header.size())) {
        return std::nullopt;
    }
    const auto fields = parseHeader(header.data());
    // A reply repeats the type of its request; anything else means the stream is out of step.
    if (!fields || fields->second != type) {
        return std::nullopt;
    }
    std::string reply(fields->first, '\0');
    if (!readAll(fd, reply.data(), reply.size())) {
        return std::nullopt;
    }
    return reply;
}

// Depth first, a node before its children and tiled children before floating ones. The result
// points into the tree passed in and is valid only as long as that tree; null when nothing is
// focused.
const nlohmann::json* focusedNode(const nlohmann::json& node) {
    if (node.value("focused", false)) {
        return &node;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        const auto found = node.find(children);
        if (found == node.end() || !found->is_array()) {
            continue;
        }
        for (const auto& child : *found) {
            if (const auto* focused = focusedNode(child)) {
                return focused;
            }
        }
    }
    return nullptr;
}

// A missing key and a value that is not a string, such as null, both give an empty string.
QString stringAt(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

} // namespace

Expected<std::unique_ptr<SwayActiveWindow>, std::string> SwayActiveWindow::create() {
    const char* path = std::getenv("SWAYSOCK");
    if (!path || !*path) {
        return unexpected(
            std::string("SWAYSOCK is not set: this session does not run sway, so Pelto cannot "
                        "ask it for the focused window."));
    }
    std::unique_ptr<SwayActiveWindow> window(new SwayActiveWindow(path));
    // A trial request: SWAYSOCK may still name the socket of a session that has ended, and this
    // reports it here rather than at the first query.
    if (!window->ask(getTree, {})) {
        return unexpected(std::string("sway does not answer on its IPC socket (SWAYSOCK)."));
    }
    return window;
}

SwayActiveWindow::SwayActiveWindow(std::string socketPath)
    : socketPath_(std::move(socketPath)) {
    if (std::getenv("DISPLAY")) {
        xFocus_ = std::make_unique<XFocus>();
    }
}

int SwayActiveWindow::connectSocket() const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its NUL too, so a path exactly as long as sun_path is refused rather
    // than cut short.
    if (socketPath_.size() >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // sway answers at once; a hung one must not hang the caller.
    const timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The time limits set in connectSocket apply to each send and recv, not to the exchange as a
// whole. Nothing is returned for a failed connect, a timeout or a malformed reply alike.
std::optional<std::string> SwayActiveWindow::ask(std::uint32_t type,
                                                 const std::string& payload) const {
    Socket socket(connectSocket());
    if (socket.get() < 0) {
        return std::nullopt;
    }
    return exchange(socket.get(), type, payload);
}

// The subscription: every event sway sends on it may have moved the focus.
class SwayActiveWindow::Watcher {
public:
    Watcher(int fd, std::function<void()> changed)
        : socket_(fd)
        , notifier_(fd, QSocketNotifier::Read)
        , changed_(std::move(changed)) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { read(); });
    }

private:
    void read() {
        char chunk[16384];
        for (;;) {
            // The socket itself is blocking. Without MSG_DONTWAIT the last recv of this loop,
            // which finds nothing left, would hold up the event loop until the receive timeout.
            const ssize_t n = ::recv(socket_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                buffer_.append(chunk, std::size_t(n));
                continue;
            }
            // A closed socket stays readable, so a notifier left on would fire without end. Events
            // already received are still handled below.
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                notifier_.setEnabled(false); // sway went away
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        bool events = false;
        // Reads do not follow message boundaries: the buffer may hold several events or part of
        // one. A header announcing 100 bytes needs 114 in all; with 60 there, it waits for the
        // next read.
        while (buffer_.size() >= headerSize) {
            const auto fields = parseHeader(buffer_.data());
            // Without a valid header the start of the next message cannot be found, so watching
            // stops for good.
            if (!fields) {
                notifier_.setEnabled(false);
                buffer_.clear();
                break;
            }
            if (buffer_.size() < headerSize + fields->first) {
                break;
            }
            // The high bit of the type marks an event, as opposed to a reply.
            events = events || (fields->second & 0x80000000u) != 0;
            buffer_.erase(0, headerSize + fields->first);
        }
        // One call per batch, however many events it held.
        if (events) {
            changed_();
        }
    }

    // Declared before the notifier, so destroyed after it: the descriptor must stay open while the
    // notifier watches it.
    Socket socket_;
    QSocketNotifier notifier_;
    std::function<void()> changed_;
    std::string buffer_;
};

// XWayland's input focus, asked over a connection of our own (DISPLAY); without one every X
// window counts as focused, as sway says.
class SwayActiveWindow::XFocus {
public:
    XFocus()
        : connection_(xcb_connect(nullptr, nullptr)) {
        // xcb_connect never returns null, and even a failed connection has to be passed to
        // xcb_disconnect, so the pointer is kept.
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        constexpr char name[] = "_NET_ACTIVE_WINDOW";
        if (auto* atom = xcb_intern_atom_reply(
                connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr)) {
            activeAtom_ = atom->atom;
            free(atom);
        }
    }
    ~XFocus() { xcb_disconnect(connection_); }

    // Whether XWayland's window manager (the compositor) has made `window` the active one and
    // the X focus is on it or inside it. The compositor lets X11 clients read a clipboard that a
    // Wayland client owns only while one of theirs is active, so a paste before then gets nothing.
    bool isOn(std::uint32_t window) const {
        if (xcb_connection_has_error(connection_)) {
            return true;
        }
        if (activeAtom_ != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* active = xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, root_, activeAtom_, XCB_ATOM_WINDOW, 0, 1),
                nullptr);
            // Four bytes are one window id; an empty or failed reply names no window.
            const bool named =
                active && xcb_get_property_value_length(active) == 4 &&
                *static_cast<const xcb_window_t*>(xcb_get_property_value(active)) == window;
            const bool published = active && active->type != XCB_ATOM_NONE;
            free(active);
            // A property that names another window settles it. When there is no property, the
            // input focus alone decides.
            if (published && !named) {
                return false;
            }
        }
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        if (!focus) {
            return true;
        }
        xcb_window_t current = focus->focus;
        free(focus);
        // A client may focus a window inside its toplevel; a few levels is all toolkits use.
        for (int depth = 0; depth < 8 && current > XCB_INPUT_FOCUS_POINTER_ROOT; ++depth) {
            // Climbs from the focused window towards the root. If the focus is on C, inside B,
            // inside the toplevel A, then asking about A matches on the third step.
            if (current == window) {
                return true;
            }
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(connection_, xcb_query_tree(connection_, current), nullptr);
            if (!tree) {
                return false;
            }
            // A child of the root has no parent worth checking, and XCB_NONE ends the loop.
            current = tree->parent == tree->root ? XCB_NONE : tree->parent;
            free(tree);
        }
        return false;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t activeAtom_ = XCB_ATOM_NONE;
};

SwayActiveWindow::~SwayActiveWindow() = default;

bool SwayActiveWindow::watchActivations(std::function<void()> changed) {
    // The old subscription goes first, so after a failure nothing is being watched.
    watcher_.reset();
    const int fd = connectSocket();
    if (fd < 0) {
        return false;
    }
    // exchange reads exactly the reply's bytes, so events that follow it stay in the socket for
    // the Watcher.
    const auto reply = exchange(fd, subscribe, R"(["window","workspace"])");
    const auto answer = reply ? nlohmann::json::parse(*reply, nullptr, false) : nlohmann::json();
    if (!answer.is_object() || !answer.value("success", false)) {
        ::close(fd);
        return false;
    }
    // From here the Watcher owns the descriptor; until now each failure had to close it by hand.
    watcher_ = std::make_unique<Watcher>(fd, std::move(changed));
    return true;
}

std::optional<WindowIdentity> SwayActiveWindow::focusedWindow(const std::string& tree) {
    const auto root = nlohmann::json::parse(tree, nullptr, false);
    if (root.is_discarded()) {
        return std::nullopt;
    }
    const nlohmann::json* node = focusedNode(root);
    if (!node) {
        return std::nullopt;
    }
    const std::string kind = node->value("type", std::string());
    const auto id = node->find("id");
    if ((kind != "con" && kind != "floating_con") || id == node->end() ||
        !id->is_number_unsigned()) {
        return std::nullopt; // a workspace, an output or the root: no window
    }
    WindowIdentity identity;
    identity.id = id->get<std::uint64_t>();
    // A node with an app_id uses it for both names: "foot" gives instance "foot" and class "foot".
    // Otherwise the names come from the X11 window properties.
    if (const QString appId = stringAt(*node, "app_id"); !appId.isEmpty()) {
        identity.instanceName = appId;
        identity.className = appId;
    } else if (const auto properties = node->find("window_properties");
               properties != node->end() && properties->is_object()) {
        identity.instanceName = stringAt(*properties, "instance");
        identity.className = stringAt(*properties, "class");
        if (const auto window = node->find("window"); window != node->end() &&
                                                      window->is_number_unsigned() &&
                                                      window->get<std::uint64_t>() <= UINT32_MAX) {
            // Set only when the id fits 32 bits, as a truncated one could name a different window.
            identity.x11Window = window->get<std::uint32_t>();
        }
    }
    return identity;
}

// Nothing means either that no window is focused or that XWayland has not caught up yet, so a
// caller waiting for an X11 window has to ask again.
std::optional<WindowIdentity> SwayActiveWindow::activeWindow() const {
    const auto tree = ask(getTree, {});
    auto focused = tree ? focusedWindow(*tree) : std::nullopt;
    if (focused && focused->x11Window != 0 && xFocus_ && !xFocus_->isOn(focused->x11Window)) {
        return std::nullopt; // not yet: XWayland has not been told
    }
    return focused;
}

// The id is the one focusedWindow reports: 42 sends "[con_id=42] focus". True means sway accepted
// the command; activeWindow may still return nothing for a moment if it is an X11 window.
bool SwayActiveWindow::requestActivation(std::uint64_t windowId) {
    const auto reply = ask(runCommand, "[con_id=" + std::to_string(windowId) + "] focus");
    if (!reply) {
        return false;
    }
    const auto results = nlohmann::json::parse(*reply, nullptr, false);
    return results.is_array() && !results.empty() && results.front().value("success", false);
}

} // namespace pelto
