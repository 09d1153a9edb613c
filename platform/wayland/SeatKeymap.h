#pragma once

#include "engine/Expected.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <xkbcommon/xkbcommon.h>

struct wl_keyboard;

namespace pelto {

class WaylandConnection;

// A compiled XKB keymap.
class Keymap {
public:
    // Nothing when the text does not compile.
    static std::optional<Keymap> fromText(const std::string& text);
    // The keymap of the default rules, model, layout, variant and options (XKB_DEFAULT_*).
    static std::optional<Keymap> fromDefaults();

    // The XKB keycode (evdev code + 8) of the first key that gives the keysym without modifiers
    // in the first layout, or 0 when no key does.
    std::uint32_t keycodeOf(xkb_keysym_t keysym) const;
    // The keymap in the text form wl_keyboard.keymap and the virtual keyboard carry.
    std::string text() const;
    xkb_keymap* get() const { return keymap_.get(); }

private:
    explicit Keymap(xkb_keymap* keymap);
    std::shared_ptr<xkb_keymap> keymap_;
};

// The XKB keycodes of the paste chord's keys.
struct PasteKeys {
    std::uint32_t control = 0;
    std::uint32_t shift = 0;
    std::uint32_t v = 0;

    static std::optional<PasteKeys> in(const Keymap& keymap);
};

// The keymap the seat's keyboard reports now (wl_keyboard.keymap), followed as it changes.
class SeatKeymap {
public:
    explicit SeatKeymap(WaylandConnection& connection);
    ~SeatKeymap();
    SeatKeymap(const SeatKeymap&) = delete;
    SeatKeymap& operator=(const SeatKeymap&) = delete;

    // The seat's keymap text as last reported; empty when the seat has no keyboard.
    const std::string& text() const { return text_; }

    // The keymap to type with: the seat's when it has the paste keys, else the defaults'.
    // The error says why neither is usable.
    Expected<Keymap, std::string> usable() const;

private:
    static void keymapEvent(void* data, wl_keyboard*, std::uint32_t format, int fd,
                            std::uint32_t size);

    wl_keyboard* keyboard_ = nullptr;
    std::string text_;
};

} // namespace pelto
