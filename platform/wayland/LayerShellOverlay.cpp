/*
 * Gives a Qt window the layer-shell overlay role, so that it floats above other windows and takes
 * the keyboard. Creation borrows Qt's Wayland connection but puts its own objects on a separate
 * event queue, then looks up the layer shell in the registry. For each showing, prepare() must
 * come before Qt shows the window and attach() after its surface exists. attach() sends the
 * placement and waits for the configure event, which sets the flag that decides its result.
 */
#include "LayerShellOverlay.h"

#include "LayerShellProtocol.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
#include <cstring>

namespace pelto {

Q_LOGGING_CATEGORY(lcOverlay, "pelto.palette")

namespace {

// The highest version whose requests this class uses.
constexpr std::uint32_t supportedVersion = 4;

} // namespace

struct LayerShellEvents {
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<LayerShellOverlay*>(data);
        if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !self->shell_) {
            // Binding above either side's version is an error, so the lower one counts: a
            // compositor with version 5 gives 4, one with 3 gives 3.
            self->version_ = std::min(version, supportedVersion);
            self->shell_ = static_cast<zwlr_layer_shell_v1*>(
                wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, self->version_));
        }
    }
    // Does nothing, but libwayland aborts on an event whose listener entry is null.
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}

    static void configure(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial,
                          std::uint32_t, std::uint32_t) {
        auto* self = static_cast<LayerShellOverlay*>(data);
        // The compositor must get this acknowledgement before the surface's next commit. The size
        // it suggests is ignored; attach() has asked for the window's own.
        zwlr_layer_surface_v1_ack_configure(surface, serial);
        self->configured_ = true;
    }
    static void closed(void* data, zwlr_layer_surface_v1*) {
        // The compositor took the surface away (its output went): the window stays hidden
        // until it is shown again, which makes a new one.
        auto* self = static_cast<LayerShellOverlay*>(data);
        self->configured_ = false;
    }
};

namespace {

const wl_registry_listener registryListener{&LayerShellEvents::global,
                                            &LayerShellEvents::globalRemove};
const zwlr_layer_surface_v1_listener surfaceListener{&LayerShellEvents::configure,
                                                     &LayerShellEvents::closed};

} // namespace

Expected<std::unique_ptr<LayerShellOverlay>, std::string> LayerShellOverlay::create() {
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        return unexpected(std::string("Qt does not run on Wayland"));
    }
    // A Wayland surface can have only one role, so Qt must leave the window without one for
    // attach() to assign the overlay role.
    if (qEnvironmentVariableIntValue("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT") != 1) {
        return unexpected(
            std::string("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT is not 1, so Qt gives every "
                        "window a role of its own"));
    }
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration(
                                 QByteArrayLiteral("wl_display")))
                           : nullptr;
    if (!display) {
        return unexpected(std::string("Qt does not hand out its Wayland connection"));
    }
    std::unique_ptr<LayerShellOverlay> overlay(new LayerShellOverlay);
    overlay->display_ = display;
    // With a queue of its own, roundtrip() dispatches only this object's events and never runs
    // Qt's handlers in the middle of a call.
    overlay->queue_ = wl_display_create_queue(display);
    // The queue is set on a wrapper, which leaves Qt's own display object alone. The registry made
    // through it inherits the queue, and so do the layer shell and its surfaces.
    overlay->displayWrapper_ = wl_proxy_create_wrapper(display);
    wl_proxy_set_queue(static_cast<wl_proxy*>(overlay->displayWrapper_), overlay->queue_);
    overlay->registry_ =
        wl_display_get_registry(static_cast<wl_display*>(overlay->displayWrapper_));
    wl_registry_add_listener(overlay->registry_, &registryListener, overlay.get());
    // The globals arrive during this roundtrip, so shell_ is final afterwards.
    if (!overlay->roundtrip()) {
        return unexpected(std::string("the connection to the compositor broke"));
    }
    if (!overlay->shell_) {
        return unexpected(
            std::string("the compositor offers no layer shell (zwlr_layer_shell_v1)"));
    }
    return overlay;
}

// Also cleans up after a create() that failed halfway, hence the null checks. The queue goes last,
// since the objects before it are attached to it.
LayerShellOverlay::~LayerShellOverlay() {
    destroyLayerSurface();
    if (shell_) {
        // The destroy request exists only from version 3 on; for older ones just the client's side
        // is freed.
        if (version_ >= 3) {
            zwlr_layer_shell_v1_destroy(shell_);
        } else {
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell_));
        }
    }
    if (registry_) {
        wl_registry_destroy(registry_);
    }
    if (displayWrapper_) {
        wl_proxy_wrapper_destroy(displayWrapper_);
    }
    if (queue_) {
        wl_event_queue_destroy(queue_);
    }
}

bool LayerShellOverlay::roundtrip() {
    return wl_display_roundtrip_queue(display_, queue_) >= 0;
}

// Leaves surface_ itself alone apart from forgetting it, because it belongs to Qt. Does no harm
// when nothing is attached.
void LayerShellOverlay::destroyLayerSurface() {
    if (layerSurface_) {
        zwlr_layer_surface_v1_destroy(layerSurface_);
        layerSurface_ = nullptr;
    }
    surface_ = nullptr;
    configured_ = false;
}

void LayerShellOverlay::prepare(QWindow& window) {
    // Qt reads the flag when it sets up the window's surface, so setting it after the window is
    // shown comes too late.
    window.setFlag(Qt::BypassWindowManagerHint, true);
}

bool LayerShellOverlay::attach(QWindow& window, int topMargin) {
    // Qt made a new surface for this showing; the role of the last one went with it.
    destroyLayerSurface();
    auto* surface = static_cast<wl_surface*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow(
            QByteArrayLiteral("surface"), &window));
    if (!surface) {
        qCWarning(lcOverlay) << "The palette's window has no Wayland surface yet";
        return false;
    }
    surface_ = surface;
    // The null output lets the compositor choose the screen.
    layerSurface_ = zwlr_layer_shell_v1_get_layer_surface(
        shell_, surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "pelto-palette");
    zwlr_layer_surface_v1_add_listener(layerSurface_, &surfaceListener, this);
    // The window needs its final, non-zero size by now: zero is allowed only for a direction
    // anchored at both edges, and here only the top is.
    zwlr_layer_surface_v1_set_size(layerSurface_, std::uint32_t(window.width()),
                                   std::uint32_t(window.height()));
    zwlr_layer_surface_v1_set_anchor(layerSurface_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP);
    // Anchored to the top alone, the surface is centred horizontally. A margin of 120 moves it
    // down by that much, and -20 counts as 0.
    zwlr_layer_surface_v1_set_margin(layerSurface_, std::max(topMargin, 0), 0, 0, 0);
    // -1 ignores the space that panels reserve, so the margin counts from the edge of the screen.
    zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layerSurface_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    // This first commit, made without a buffer, is what asks for the configure event; the
    // roundtrip then waits for it.
    wl_surface_commit(surface);
    roundtrip();
    if (!configured_) {
        qCWarning(lcOverlay) << "The compositor did not configure the palette's overlay surface";
        destroyLayerSurface();
        return false;
    }
    return true;
}

void LayerShellOverlay::sync() {
    // Flushes Qt's requests too: they share the connection, and the compositor answers in order.
    roundtrip();
}

} // namespace pelto
