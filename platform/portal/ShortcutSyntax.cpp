/*
 * Writes a key chord as text in three shortcut syntaxes. The public functions for these differ
 * only in the modifier names and separator they hand to compose(), which puts the modifiers in
 * front of the name from keysymName(). A key without a name gives nullopt all the way up, so no
 * caller gets a chord with its key left out.
 */
#include "ShortcutSyntax.h"

#include <array>

namespace pelto {

namespace {

struct NamedKey {
    Qt::Key key;
    const char* name;
};

// The names are XKB's and case-sensitive, with Prior and Next for the page keys. The size is
// written out: one entry more than 29 does not compile until it is raised.
constexpr std::array<NamedKey, 29> namedKeys{{
    {Qt::Key_Space, "space"},
    {Qt::Key_Return, "Return"},
    {Qt::Key_Enter, "KP_Enter"},
    {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backspace, "BackSpace"},
    {Qt::Key_Escape, "Escape"},
    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Delete, "Delete"},
    {Qt::Key_Home, "Home"},
    {Qt::Key_End, "End"},
    {Qt::Key_PageUp, "Prior"},
    {Qt::Key_PageDown, "Next"},
    {Qt::Key_Left, "Left"},
    {Qt::Key_Right, "Right"},
    {Qt::Key_Up, "Up"},
    {Qt::Key_Down, "Down"},
    {Qt::Key_Print, "Print"},
    {Qt::Key_Pause, "Pause"},
    {Qt::Key_Period, "period"},
    {Qt::Key_Comma, "comma"},
    {Qt::Key_Slash, "slash"},
    {Qt::Key_Backslash, "backslash"},
    {Qt::Key_Semicolon, "semicolon"},
    {Qt::Key_Apostrophe, "apostrophe"},
    {Qt::Key_QuoteLeft, "grave"},
    {Qt::Key_Minus, "minus"},
    {Qt::Key_Equal, "equal"},
    {Qt::Key_BracketLeft, "bracketleft"},
    {Qt::Key_BracketRight, "bracketright"},
}};

// The callers fill this by position, so the order of the fields must not change without theirs.
struct ModifierNames {
    const char* control;
    const char* alt;
    const char* shift;
    const char* super;
};

// Modifiers in the order desktops write them, joined by `separator` (or each wrapped in <> when
// the separator is empty), then the key.
std::optional<QString> compose(const KeyChord& chord, const ModifierNames& names,
                               const QString& separator) {
    const auto key = keysymName(chord.key);
    if (!key) {
        return std::nullopt;
    }
    QString text;
    const auto add = [&](Qt::KeyboardModifier modifier, const char* name) {
        if (!chord.modifiers.testFlag(modifier)) {
            return;
        }
        text += separator.isEmpty() ? QStringLiteral("<%1>").arg(QLatin1String(name))
                                    : QLatin1String(name) + separator;
    };
    // The order of these calls is the order in the text: Meta, Shift and M give SHIFT+LOGO+m for
    // the portal and <Shift><Super>m for GNOME.
    add(Qt::ControlModifier, names.control);
    add(Qt::AltModifier, names.alt);
    add(Qt::ShiftModifier, names.shift);
    add(Qt::MetaModifier, names.super);
    return text + *key;
}

} // namespace

std::optional<QString> keysymName(Qt::Key key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Qt numbers the letters without gaps, so the offset picks the letter: M is 12 after A and
        // gives "m", in lower case.
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // F5 lies 4 after F1, and adding 1 gives "F5".
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    }
    for (const NamedKey& named : namedKeys) {
        if (named.key == key) {
            return QString::fromLatin1(named.name);
        }
    }
    return std::nullopt;
}

std::optional<QString> portalTrigger(const KeyChord& chord) {
    return compose(chord, {"CTRL", "ALT", "SHIFT", "LOGO"}, QStringLiteral("+"));
}

std::optional<QString> swayKeyCombination(const KeyChord& chord) {
    return compose(chord, {"Ctrl", "Mod1", "Shift", "Mod4"}, QStringLiteral("+"));
}

std::optional<QString> gnomeAccelerator(const KeyChord& chord) {
    return compose(chord, {"Control", "Alt", "Shift", "Super"}, QString());
}

} // namespace pelto
