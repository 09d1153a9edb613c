#pragma once

#include <QString>
#include <Qt>

#include <cstdint>
#include <functional>
#include <optional>

namespace pelto {

// A key with modifiers, as the user writes it in the settings ("Meta+Shift+M"; Meta is the
// Super/Windows key).
struct KeyChord {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key = Qt::Key_unknown;

    // One key with any of Ctrl, Shift, Alt and Meta, in Qt's portable text; nothing otherwise.
    static std::optional<KeyChord> fromPortableText(const QString& text);
    QString portableText() const;
    // As a Linux desktop writes it: "Super+Shift+M".
    QString displayText() const;

    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

// Identifies a registered shortcut: a four-character signature and a number.
struct HotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;

    friend bool operator==(const HotKeyID&, const HotKeyID&) = default;
};

constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) |
           (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

// System-wide keyboard shortcuts: they fire whichever application has the focus.
//
// Statuses are 0 for success, otherwise the window system's error code (on X11 10, BadAccess,
// means another client holds the chord) or one of the negative codes below.
class GlobalShortcuts {
public:
    // Called from the event loop, on the main thread, once per press (held keys do not repeat).
    using Handler = std::function<void(HotKeyID)>;

    static constexpr int noWindowSystem = -1;   // no connection that can grab keys
    static constexpr int keyNotOnKeyboard = -2; // the key has no key code in the current layout
    static constexpr int alreadyRegistered = -3;
    static constexpr int noHandler = -4; // installHandler() has not succeeded

    virtual ~GlobalShortcuts() = default;

    virtual int installHandler(Handler handler) = 0;
    virtual void removeHandler() = 0;
    // Presses of the chord go to the handler with the given id from now on.
    virtual int registerShortcut(const KeyChord& chord, HotKeyID id) = 0;
    virtual void unregisterShortcut(HotKeyID id) = 0;
};

} // namespace pelto
