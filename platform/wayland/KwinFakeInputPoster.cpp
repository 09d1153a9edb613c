/*
 * Types keys into the focused application by sending evdev codes to KWin. Creation checks that the
 * interface is present and new enough, binds it, introduces the program and waits for the
 * compositor's answer. Both posting methods refuse a broken connection, send their events through
 * key() and end with a roundtrip, whose result is what they return.
 */
#include "KwinFakeInputPoster.h"

#include "WaylandConnection.h"
#include "fake-input-client-protocol.h"

#include <QCoreApplication>

#include <linux/input-event-codes.h>
#include <wayland-client.h>

namespace pelto {

namespace {

// Serves both as the lowest version accepted and as the version bound.
constexpr std::uint32_t keysSince = 4;

} // namespace

Expected<std::unique_ptr<KwinFakeInputPoster>, std::string>
KwinFakeInputPoster::create(std::shared_ptr<WaylandConnection> connection) {
    const WaylandGlobal* global = connection->find(org_kde_kwin_fake_input_interface.name);
    if (!global) {
        return unexpected(std::string(
            "The compositor offers no fake input (org_kde_kwin_fake_input): KWin offers it only "
            "to programs whose installed .desktop file lists it in X-KDE-Wayland-Interfaces; "
            "reinstall Pelto's package and log in again."));
    }
    if (global->version < keysSince) {
        return unexpected(std::string(
            "The compositor's fake input is too old to type keys (KWin 5.24 or later is needed)."));
    }
    auto* input = static_cast<org_kde_kwin_fake_input*>(
        connection->bind(&org_kde_kwin_fake_input_interface, keysSince));
    const QString name = QCoreApplication::applicationName().isEmpty()
                             ? QStringLiteral("Pelto")
                             : QCoreApplication::applicationName();
    // Has to precede any key event. A refusal that ends the connection shows as a failed roundtrip
    // below.
    org_kde_kwin_fake_input_authenticate(
        input, name.toUtf8().constData(),
        "Types the value you chose in the palette into the focused application");
    std::unique_ptr<KwinFakeInputPoster> poster(
        new KwinFakeInputPoster(std::move(connection), input));
    if (!poster->connection_->roundtrip()) {
        return unexpected(std::string("The compositor refused Pelto its fake input."));
    }
    return poster;
}

KwinFakeInputPoster::KwinFakeInputPoster(std::shared_ptr<WaylandConnection> connection,
                                         org_kde_kwin_fake_input* input)
    : connection_(std::move(connection))
    , input_(input)
    , seatKeymap_(*connection_) {}

KwinFakeInputPoster::~KwinFakeInputPoster() {
    org_kde_kwin_fake_input_destroy(input_);
    connection_->flush();
}

// XKB keycodes are evdev codes plus 8: V on a US layout is 55 there and 47 (KEY_V) here. Codes
// below 8 would wrap around, so callers must keep them out.
void KwinFakeInputPoster::key(std::uint32_t xkbKeycode, bool press) {
    org_kde_kwin_fake_input_keyboard_key(input_, xkbKeycode - 8,
                                         press ? WL_KEYBOARD_KEY_STATE_PRESSED
                                               : WL_KEYBOARD_KEY_STATE_RELEASED);
}

bool KwinFakeInputPoster::postPasteChord(PasteChord chord) {
    if (connection_->isBroken()) {
        return false;
    }
    // The compositor turns the codes into keys through its own layout: find where that layout
    // has Ctrl, Shift and V (on a Dvorak layout V is not KEY_V).
    PasteKeys keys{KEY_LEFTCTRL + 8, KEY_LEFTSHIFT + 8, KEY_V + 8};
    // If the seat's keymap cannot be parsed or lacks one of the keys, the US positions above stay
    // in use.
    if (auto seat = Keymap::fromText(seatKeymap_.text())) {
        if (auto found = PasteKeys::in(*seat)) {
            keys = *found;
        }
    }
    const bool withShift = chord == PasteChord::controlShiftV;
    // The modifiers enclose the V key and are released in reverse order, so none is left held
    // down.
    key(keys.control, true);
    if (withShift) {
        key(keys.shift, true);
    }
    key(keys.v, true);
    key(keys.v, false);
    if (withShift) {
        key(keys.shift, false);
    }
    key(keys.control, false);
    return connection_->roundtrip();
}

bool KwinFakeInputPoster::postKeys(const std::vector<KeyStroke>& keys) {
    if (connection_->isBroken()) {
        return false;
    }
    for (const KeyStroke& stroke : keys) {
        // Skips strokes without a usable code: 3 would become 4294967291 after the subtraction.
        if (stroke.nativeKeyCode >= 8) {
            key(stroke.nativeKeyCode, stroke.press);
        }
    }
    return connection_->roundtrip();
}

} // namespace pelto
