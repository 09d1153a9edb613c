#pragma once

#include "engine/Expected.h"
#include "platform/OverlaySurface.h"

#include <memory>
#include <string>

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace pelto {

// Shows a window on the compositor's overlay layer (wlr layer shell): above every application
// window, placed by the compositor, and never the focused window. It has the keyboard while it is
// on screen (exclusively: an "on demand" surface gets it only when clicked on some compositors,
// sway 1.7 among them), and the keyboard goes back to the focused application when it is hidden.
// Turning the keyboard off while it stays on screen does not give the keyboard back on sway 1.7,
// so the palette hides before a paste.
//
// Qt has no public way to give a window this role: the window bypasses the window manager (with
// QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT set, Qt then makes it a bare surface), and the role is
// assigned to Qt's own surface right after it is shown, before its first frame. Its requests go
// over Qt's connection, on an event queue of our own that only this class dispatches.
class LayerShellOverlay final : public OverlaySurface {
public:
    // Fails, with the reason, when Qt does not run on Wayland, does not leave bypassing windows
    // bare, or the compositor has no layer shell.
    static Expected<std::unique_ptr<LayerShellOverlay>, std::string> create();
    ~LayerShellOverlay() override;

    void prepare(QWindow& window) override;
    bool attach(QWindow& window, int topMargin) override;
    void sync() override;

    std::uint32_t version() const { return version_; }

private:
    LayerShellOverlay() = default;
    void destroyLayerSurface();
    bool roundtrip();

    wl_display* display_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    void* displayWrapper_ = nullptr;
    wl_registry* registry_ = nullptr;
    zwlr_layer_shell_v1* shell_ = nullptr;
    std::uint32_t version_ = 0;
    zwlr_layer_surface_v1* layerSurface_ = nullptr;
    wl_surface* surface_ = nullptr;
    bool configured_ = false;

    friend struct LayerShellEvents;
};

} // namespace pelto
