#pragma once

#include "engine/Expected.h"
#include "platform/KeystrokePoster.h"
#include "platform/wayland/SeatKeymap.h"

#include <memory>
#include <string>

struct xkb_state;
struct zwp_virtual_keyboard_v1;

namespace pelto {

class WaylandConnection;

// Posts key events through a virtual keyboard (zwp_virtual_keyboard_manager_v1, wlroots
// compositors). The keyboard carries the seat's keymap, so key codes mean what they mean on the
// user's own keyboard; it lives as long as this object, since a compositor without other input
// devices may drop the first key of a new one.
class VirtualKeyboardPoster final : public KeystrokePoster {
public:
    static Expected<std::unique_ptr<VirtualKeyboardPoster>, std::string>
    create(std::shared_ptr<WaylandConnection> connection);
    ~VirtualKeyboardPoster() override;

    bool postPasteChord(PasteChord chord) override;
    // Key codes are XKB keycodes (evdev + 8), as Qt reports them on Wayland.
    bool postKeys(const std::vector<KeyStroke>& keys) override;

private:
    VirtualKeyboardPoster(std::shared_ptr<WaylandConnection> connection,
                          zwp_virtual_keyboard_v1* keyboard);
    // Hands the keyboard the seat's current keymap when it changed since the last upload.
    bool prepare();
    void key(std::uint32_t xkbKeycode, bool press);
    bool finish();

    std::shared_ptr<WaylandConnection> connection_;
    zwp_virtual_keyboard_v1* keyboard_;
    SeatKeymap seatKeymap_;
    std::optional<Keymap> keymap_;
    std::string seatText_;
    std::string uploadedText_;
    std::unique_ptr<xkb_state, void (*)(xkb_state*)> state_;
};

} // namespace pelto
