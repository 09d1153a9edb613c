#include "SwayActiveWindow.h"

#include <nlohmann/json.hpp>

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
constexpr std::size_t headerSize = sizeof magic + 2 * sizeof(std::uint32_t);
constexpr std::uint32_t runCommand = 0;
constexpr std::uint32_t getTree = 4;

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

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool readAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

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
    if (!window->ask(getTree, {})) {
        return unexpected(std::string("sway does not answer on its IPC socket (SWAYSOCK)."));
    }
    return window;
}

SwayActiveWindow::SwayActiveWindow(std::string socketPath)
    : socketPath_(std::move(socketPath)) {}

std::optional<std::string> SwayActiveWindow::ask(std::uint32_t type,
                                                 const std::string& payload) const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath_.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        return std::nullopt;
    }
    // sway answers at once; a hung one must not hang the caller.
    const timeval limit{2, 0};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return std::nullopt;
    }

    std::string message(magic, sizeof magic);
    const std::uint32_t header[2] = {std::uint32_t(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += payload;
    if (!writeAll(socket.get(), message.data(), message.size())) {
        return std::nullopt;
    }
    std::array<char, headerSize> answerHeader{};
    if (!readAll(socket.get(), answerHeader.data(), answerHeader.size()) ||
        std::memcmp(answerHeader.data(), magic, sizeof magic) != 0) {
        return std::nullopt;
    }
    std::uint32_t answer[2];
    std::memcpy(answer, answerHeader.data() + sizeof magic, sizeof answer);
    if (answer[1] != type || answer[0] > (64u << 20)) {
        return std::nullopt;
    }
    std::string reply(answer[0], '\0');
    if (!readAll(socket.get(), reply.data(), reply.size())) {
        return std::nullopt;
    }
    return reply;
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
    if (const QString appId = stringAt(*node, "app_id"); !appId.isEmpty()) {
        identity.instanceName = appId;
        identity.className = appId;
    } else if (const auto properties = node->find("window_properties");
               properties != node->end() && properties->is_object()) {
        identity.instanceName = stringAt(*properties, "instance");
        identity.className = stringAt(*properties, "class");
    }
    return identity;
}

std::optional<WindowIdentity> SwayActiveWindow::activeWindow() const {
    const auto tree = ask(getTree, {});
    return tree ? focusedWindow(*tree) : std::nullopt;
}

bool SwayActiveWindow::requestActivation(std::uint64_t windowId) {
    const auto reply = ask(runCommand, "[con_id=" + std::to_string(windowId) + "] focus");
    if (!reply) {
        return false;
    }
    const auto results = nlohmann::json::parse(*reply, nullptr, false);
    return results.is_array() && !results.empty() && results.front().value("success", false);
}

} // namespace pelto
