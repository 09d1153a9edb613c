/*
 * Types key chords on the user's behalf through a Wayland virtual keyboard. create() makes the
 * keyboard, gives it a keymap and confirms with a roundtrip that the compositor took it. Each post
 * then calls prepare(), which uploads the keymap again if the seat's has changed, sends the
 * strokes through key() and waits in finish(). An xkb_state mirrors the keys sent, because the
 * modifiers have to be reported to the compositor separately.
 */
#include "VirtualKeyboardPoster.h"

#include "WaylandConnection.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <QLoggingCategory>

#include <chrono>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace pelto {

Q_LOGGING_CATEGORY(lcVirtualKeyboard, "pelto.keystrokes")

namespace {

// Cutting to 32 bits makes the value wrap after about 49.7 days, which Wayland allows for event
// times.
std::uint32_t timestamp() {
    using namespace std::chrono;
    return std::uint32_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A memory file holding the text with its closing NUL, as keymaps travel.
int keymapFile(const std::string& text) {
    const int fd = ::memfd_create("pelto-keymap", MFD_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    const std::size_t size = text.size() + 1;
    std::size_t written = 0;
    // A write may take only part of the text, so it goes on from the bytes already written.
    while (written < size) {
        const ssize_t n = ::write(fd, text.c_str() + written, size - written);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        written += std::size_t(n);
    }
    return fd;
}

} // namespace

Expected<std::unique_ptr<VirtualKeyboardPoster>, std::string>
VirtualKeyboardPoster::create(std::shared_ptr<WaylandConnection> connection) {
    auto* manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        connection->bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
    if (!manager) {
        return unexpected(std::string(
            "The compositor offers no virtual keyboard (zwp_virtual_keyboard_manager_v1); "
            "wlroots compositors such as sway do."));
    }
    wl_seat* seat = connection->seat();
    if (!seat) {
        // The manager is needed only to make the keyboard. Destroying it leaves keyboards already
        // made from it working.
        zwp_virtual_keyboard_manager_v1_destroy(manager);
        return unexpected(std::string("The compositor has no seat to type on."));
    }
    auto* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    zwp_virtual_keyboard_manager_v1_destroy(manager);
    std::unique_ptr<VirtualKeyboardPoster> poster(
        new VirtualKeyboardPoster(std::move(connection), keyboard));
    // The keymap has to come first: the protocol treats a key sent before any keymap as an error,
    // which would end the connection.
    if (!poster->prepare()) {
        return unexpected(std::string(
            "No keyboard layout to type with: the seat's does not compile or lacks Ctrl, Shift "
            "or V, and so does the default one (is the xkb-data package installed?)."));
    }
    // A compositor that refuses the keyboard ends the connection with a protocol error.
    if (!poster->connection_->roundtrip()) {
        return unexpected(std::string("The compositor refused Pelto a virtual keyboard."));
    }
    return poster;
}

// Building seatKeymap_ already uses the connection and waits for a roundtrip, so connection_ must
// stay declared before it. That order also lets the keymap release its keyboard while the
// connection is still open.
VirtualKeyboardPoster::VirtualKeyboardPoster(std::shared_ptr<WaylandConnection> connection,
                                             zwp_virtual_keyboard_v1* keyboard)
    : connection_(std::move(connection))
    , keyboard_(keyboard)
    , seatKeymap_(*connection_)
    , state_(nullptr, &xkb_state_unref) {}

// The destroy request only sits in libwayland's buffer until the flush sends it.
VirtualKeyboardPoster::~VirtualKeyboardPoster() {
    zwp_virtual_keyboard_v1_destroy(keyboard_);
    connection_->flush();
}

bool VirtualKeyboardPoster::prepare() {
    if (connection_->isBroken()) {
        return false;
    }
    // The compositor reports our own upload back as the seat's keymap once we typed.
    const std::string& seatText = seatKeymap_.text();
    // Say the seat reports A and B is uploaded: a later report of A or of B needs no work, while a
    // third text C leads to a new upload.
    if (keymap_ && (seatText == seatText_ || seatText == uploadedText_)) {
        return true;
    }
    auto keymap = seatKeymap_.usable();
    if (!keymap) {
        qCWarning(lcVirtualKeyboard).noquote() << QString::fromStdString(keymap.error());
        return false;
    }
    // libxkbcommon writes the keymap out anew, so this text can differ from the seat's even for
    // the same layout. That is why both are remembered.
    const std::string text = keymap->text();
    const int fd = keymapFile(text);
    if (fd < 0) {
        return false;
    }
    // libwayland duplicates the descriptor when it queues the request, so ours can be closed
    // before anything is sent.
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   std::uint32_t(text.size() + 1));
    ::close(fd);
    keymap_ = *keymap;
    seatText_ = seatText;
    uploadedText_ = text;
    // The fresh state has no modifier down, which matches the zeros sent below.
    state_.reset(xkb_state_new(keymap_->get()));
    // Our keyboard starts with nothing held, whatever the user holds on theirs.
    zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0);
    return state_ != nullptr;
}

// Wayland takes evdev codes, 8 less than XKB's: XKB 55, the V key, goes out as 47. Codes below 8
// would wrap, so callers keep them out.
void VirtualKeyboardPoster::key(std::uint32_t xkbKeycode, bool press) {
    zwp_virtual_keyboard_v1_key(keyboard_, timestamp(), xkbKeycode - 8,
                                press ? WL_KEYBOARD_KEY_STATE_PRESSED
                                      : WL_KEYBOARD_KEY_STATE_RELEASED);
    const auto changed =
        xkb_state_update_key(state_.get(), xkbKeycode, press ? XKB_KEY_DOWN : XKB_KEY_UP);
    // Compositors do not work out a virtual keyboard's modifiers from its keys. Pressing Control
    // changes the state and sends the Control bit; pressing v changes nothing and sends no
    // modifiers.
    if (changed != 0) {
        zwp_virtual_keyboard_v1_modifiers(
            keyboard_, xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE));
    }
}

bool VirtualKeyboardPoster::finish() {
    // The compositor has delivered the keys when the roundtrip returns.
    return connection_->roundtrip();
}

bool VirtualKeyboardPoster::postPasteChord(PasteChord chord) {
    if (!prepare()) {
        return false;
    }
    const auto keys = PasteKeys::in(*keymap_);
    if (!keys) {
        return false;
    }
    const bool withShift = chord == PasteChord::controlShiftV;
    // The modifiers go down before v and come up after it, in reverse order, so that v is seen
    // with the whole chord held and nothing stays pressed.
    key(keys->control, true);
    if (withShift) {
        key(keys->shift, true);
    }
    key(keys->v, true);
    key(keys->v, false);
    if (withShift) {
        key(keys->shift, false);
    }
    key(keys->control, false);
    return finish();
}

bool VirtualKeyboardPoster::postKeys(const std::vector<KeyStroke>& keys) {
    if (!prepare()) {
        return false;
    }
    for (const KeyStroke& stroke : keys) {
        // Strokes with codes that cannot be converted are skipped, and the rest keep their order.
        // Releases are not added, so the list must hold one for each press.
        if (stroke.nativeKeyCode >= 8) {
            key(stroke.nativeKeyCode, stroke.press);
        }
    }
    return finish();
}

} // namespace pelto
