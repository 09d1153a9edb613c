#pragma once

#include <QString>

namespace pelto {

// The key chords that make the focused application paste the clipboard.
enum class PasteChord {
    controlV,      // almost every application
    controlShiftV, // terminal emulators, where Ctrl+V is a control character
};

// "Ctrl+V" or "Ctrl+Shift+V".
QString displayText(PasteChord chord);

// Posts synthetic key events to whichever window has the keyboard focus.
class KeystrokePoster {
public:
    virtual ~KeystrokePoster() = default;
    // Releases modifiers the user still holds, then presses and releases the chord (key down, then
    // key up). False when the events cannot be made; then nothing was posted.
    virtual bool postPasteChord(PasteChord chord) = 0;
};

} // namespace pelto
