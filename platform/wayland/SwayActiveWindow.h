#pragma once

#include "engine/Expected.h"
#include "platform/ActiveWindow.h"

#include <memory>
#include <optional>
#include <string>

namespace pelto {

// The focused window as sway tells over its IPC socket ($SWAYSOCK): the app id of a Wayland
// window (as both halves of the identity), the X class and window of an XWayland one; the id is
// sway's node id. An XWayland window counts as focused only once sway's X window manager has
// made it the active one again (_NET_ACTIVE_WINDOW) and XWayland's input focus is on it: that
// happens a moment after the tree says so, and a paste in between gets nothing.
class SwayActiveWindow final : public ActiveWindow {
public:
    static Expected<std::unique_ptr<SwayActiveWindow>, std::string> create();

    std::optional<WindowIdentity> activeWindow() const override;
    ~SwayActiveWindow() override;
    // Runs `[con_id=…] focus`.
    bool requestActivation(std::uint64_t windowId) override;
    // sway's window and workspace events, over a subscription read from Qt's event loop.
    bool watchActivations(std::function<void()> changed) override;

    // The focused window in a GET_TREE reply; nothing when no window has the focus (an empty
    // workspace) or the reply does not parse.
    static std::optional<WindowIdentity> focusedWindow(const std::string& tree);

private:
    explicit SwayActiveWindow(std::string socketPath);
    // A new connection to sway's socket (-1 when it does not answer).
    int connectSocket() const;
    // One request and its reply over a new connection; nothing when sway does not answer.
    std::optional<std::string> ask(std::uint32_t type, const std::string& payload) const;

    class Watcher;
    class XFocus;
    std::string socketPath_;
    std::unique_ptr<XFocus> xFocus_;
    std::unique_ptr<Watcher> watcher_;
};

} // namespace pelto
