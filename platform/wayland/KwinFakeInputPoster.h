#pragma once

#include "engine/Expected.h"
#include "platform/KeystrokePoster.h"
#include "platform/wayland/SeatKeymap.h"

#include <memory>
#include <string>

struct org_kde_kwin_fake_input;

namespace pelto {

class WaylandConnection;

// Posts key events through KWin's fake input (org_kde_kwin_fake_input, version 4 for keys). KWin
// offers it only to programs whose installed .desktop file lists it under
// X-KDE-Wayland-Interfaces. Keys travel as evdev codes through the seat's own layout.
class KwinFakeInputPoster final : public KeystrokePoster {
public:
    static Expected<std::unique_ptr<KwinFakeInputPoster>, std::string>
    create(std::shared_ptr<WaylandConnection> connection);
    ~KwinFakeInputPoster() override;

    bool postPasteChord(PasteChord chord) override;
    // Key codes are XKB keycodes (evdev + 8), as Qt reports them on Wayland.
    bool postKeys(const std::vector<KeyStroke>& keys) override;

private:
    KwinFakeInputPoster(std::shared_ptr<WaylandConnection> connection,
                        org_kde_kwin_fake_input* input);
    void key(std::uint32_t xkbKeycode, bool press);

    std::shared_ptr<WaylandConnection> connection_;
    org_kde_kwin_fake_input* input_;
    SeatKeymap seatKeymap_;
};

} // namespace pelto
