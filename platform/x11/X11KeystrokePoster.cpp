#include "X11KeystrokePoster.h"

#include "X11Session.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>

namespace pelto {

namespace {

bool isDown(const std::array<char, 32>& keys, KeyCode code) {
    return (keys[code / 8] >> (code % 8)) & 1;
}

// The user may still hold keys of the shortcut that led here (Shift, Super, Alt). The target
// would see them together with our chord (Ctrl+Shift+Super+V is no paste), so they are released
// first. The physical release that follows later is harmless.
void releaseHeldModifiers(Display* display) {
    std::array<char, 32> keys{};
    XQueryKeymap(display, keys.data());
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) {
        return;
    }
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
        const KeyCode code = map->modifiermap[i];
        if (code != 0 && isDown(keys, code)) {
            XTestFakeKeyEvent(display, code, False, CurrentTime);
        }
    }
    XFreeModifiermap(map);
    // Applied before the chord is sent, so the target never sees both together.
    XSync(display, False);
}

bool hasXTest(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return display && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
}

} // namespace

bool X11KeystrokePoster::postKeys(const std::vector<KeyStroke>& keys) {
    Display* display = x11::session().display;
    if (!hasXTest(display)) {
        return false;
    }
    for (const KeyStroke& key : keys) {
        if (key.nativeKeyCode < 8 || key.nativeKeyCode > 255) {
            continue; // not an X keycode
        }
        XTestFakeKeyEvent(display, key.nativeKeyCode, key.press ? True : False, CurrentTime);
    }
    // Ordered after whatever the caller sent before (the paste), before anything it sends next.
    XSync(display, False);
    return true;
}

bool X11KeystrokePoster::postPasteChord(PasteChord chord) {
    Display* display = x11::session().display;
    if (!hasXTest(display)) {
        return false;
    }
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    const bool withShift = chord == PasteChord::controlShiftV;
    if (control == 0 || v == 0 || (withShift && shift == 0)) {
        return false;
    }

    releaseHeldModifiers(display);
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    if (withShift) {
        XTestFakeKeyEvent(display, shift, True, CurrentTime);
    }
    XTestFakeKeyEvent(display, v, True, CurrentTime);
    XTestFakeKeyEvent(display, v, False, CurrentTime);
    if (withShift) {
        XTestFakeKeyEvent(display, shift, False, CurrentTime);
    }
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    // The restore timer starts when we return: the server must have the events by then.
    XSync(display, False);
    return true;
}

} // namespace pelto
