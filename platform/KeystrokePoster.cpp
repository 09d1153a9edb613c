/*
 * Maps each paste chord to its label; a value outside the enum gives an empty string.
 */
#include "KeystrokePoster.h"

namespace pelto {

QString displayText(PasteChord chord) {
    switch (chord) {
    case PasteChord::controlV:
        return QStringLiteral("Ctrl+V");
    case PasteChord::controlShiftV:
        return QStringLiteral("Ctrl+Shift+V");
    }
    return {};
}

} // namespace pelto
