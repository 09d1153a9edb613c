/*
 * Compiles XKB keymaps and tracks the one the seat's keyboard uses, so that the paste chord can be
 * typed with matching key codes. Constructing a SeatKeymap asks the seat for its keyboard and
 * waits one roundtrip, during which keymapEvent stores the text; later changes arrive the same way
 * whenever the connection is dispatched. usable() compiles the stored text afresh on each call,
 * tests it with PasteKeys::in and falls back to the default layout.
 */
#include "SeatKeymap.h"

#include "WaylandConnection.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace pelto {

namespace {

// Made on first use and kept until the process ends. It is null when libxkbcommon cannot set it
// up, which both factories check.
xkb_context* context() {
    static xkb_context* const shared = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return shared;
}

} // namespace

// Takes over the reference the xkb_keymap_new call returned; copies share it, and the last one
// gone releases it.
Keymap::Keymap(xkb_keymap* keymap)
    : keymap_(keymap, &xkb_keymap_unref) {}

std::optional<Keymap> Keymap::fromText(const std::string& text) {
    if (!context() || text.empty()) {
        return std::nullopt;
    }
    xkb_keymap* keymap =
        xkb_keymap_new_from_buffer(context(), text.data(), text.size(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS);
    return keymap ? std::optional<Keymap>(Keymap(keymap)) : std::nullopt;
}

std::optional<Keymap> Keymap::fromDefaults() {
    if (!context()) {
        return std::nullopt;
    }
    xkb_keymap* keymap = xkb_keymap_new_from_names(context(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    return keymap ? std::optional<Keymap>(Keymap(keymap)) : std::nullopt;
}

// Scans upwards, so the lowest matching code wins. Only level 0 of layout 0 counts: with a Russian
// layout first and a US one second, v is not found and the result is 0.
std::uint32_t Keymap::keycodeOf(xkb_keysym_t keysym) const {
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_.get());
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_.get()); code <= last; ++code) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap_.get(), code, 0, 0, &syms);
        for (int i = 0; i < count; ++i) {
            if (syms[i] == keysym) {
                return code;
            }
        }
    }
    return 0;
}

std::string Keymap::text() const {
    char* text = xkb_keymap_get_as_string(keymap_.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

std::optional<PasteKeys> PasteKeys::in(const Keymap& keymap) {
    PasteKeys keys{keymap.keycodeOf(XKB_KEY_Control_L), keymap.keycodeOf(XKB_KEY_Shift_L),
                   keymap.keycodeOf(XKB_KEY_v)};
    // Besides the 0 of a missing key, this keeps out codes that would wrap when 8 is subtracted
    // for the evdev code: 0 - 8 becomes 4294967288.
    if (keys.control < 8 || keys.shift < 8 || keys.v < 8) {
        return std::nullopt;
    }
    return keys;
}

SeatKeymap::SeatKeymap(WaylandConnection& connection) {
    if (!connection.seatHasKeyboard()) {
        return;
    }
    // Static because libwayland keeps the pointer, not a copy. The entries follow the protocol's
    // event order, and the ignored events still need a handler: libwayland aborts on a null one.
    static constexpr wl_keyboard_listener listener{
        &SeatKeymap::keymapEvent,
        [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
        [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
        [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
        [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
           std::uint32_t) {},
        [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
    };
    keyboard_ = wl_seat_get_keyboard(connection.seat());
    wl_keyboard_add_listener(keyboard_, &listener, this);
    // The compositor sends the keymap right after the keyboard is made.
    connection.roundtrip();
}

SeatKeymap::~SeatKeymap() {
    if (!keyboard_) {
        return;
    }
    // Older compositors do not know the release request, so for them only the client's proxy is
    // destroyed.
    if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(keyboard_);
    } else {
        wl_keyboard_destroy(keyboard_);
    }
}

void SeatKeymap::keymapEvent(void* data, wl_keyboard*, std::uint32_t format, int fd,
                             std::uint32_t size) {
    auto* self = static_cast<SeatKeymap*>(data);
    std::string text;
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            // The text ends with a NUL that counts in the size.
            const char* begin = static_cast<const char*>(mapped);
            text.assign(begin, ::strnlen(begin, size));
            ::munmap(mapped, size);
        }
    }
    ::close(fd);
    // An unknown format or a failed mapping leaves the text empty and replaces the earlier keymap,
    // so usable() then turns to the defaults.
    self->text_ = std::move(text);
}

Expected<Keymap, std::string> SeatKeymap::usable() const {
    if (auto seat = Keymap::fromText(text_); seat && PasteKeys::in(*seat)) {
        return *seat;
    }
    if (auto defaults = Keymap::fromDefaults(); defaults && PasteKeys::in(*defaults)) {
        return *defaults;
    }
    return unexpected(std::string(
        "No keyboard layout to type with: the seat reports none with Ctrl, Shift and V, and the "
        "default layout does not compile (is the xkb-data package installed?)."));
}

} // namespace pelto
