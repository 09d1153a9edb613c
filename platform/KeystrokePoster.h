#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace pelto {

// The key chords that make the focused application paste the clipboard.
enum class PasteChord {
    controlV,      // almost every application
    controlShiftV, // terminal emulators, where Ctrl+V is a control character
};

// "Ctrl+V" or "Ctrl+Shift+V".
QString displayText(PasteChord chord);

// One key event as the window system reported it: its native key code (on X11 the keycode), so
// that replaying it gives the same character in the current layout.
struct KeyStroke {
    std::uint32_t nativeKeyCode = 0;
    bool press = true;

    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Posts synthetic key events to whichever window has the keyboard focus.
class KeystrokePoster {
public:
    virtual ~KeystrokePoster() = default;
    // Releases modifiers the user still holds, then presses and releases the chord (key down, then
    // key up). False when the events cannot be made; then nothing was posted.
    virtual bool postPasteChord(PasteChord chord) = 0;
    // Posts the key events in order, as the keyboard would have sent them. False when they cannot
    // be made (the base: this backend cannot post keys); then nothing was posted.
    virtual bool postKeys(const std::vector<KeyStroke>& keys) {
        static_cast<void>(keys);
        return false;
    }
};

} // namespace pelto
