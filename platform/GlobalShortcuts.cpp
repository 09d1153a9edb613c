/*
 * Converts between Qt's portable shortcut text and a chord of modifiers plus one key, refusing on
 * the way in whatever is not exactly one usable chord.
 */
#include "GlobalShortcuts.h"

#include <QKeySequence>

namespace pelto {

namespace {

constexpr Qt::KeyboardModifiers chordModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

std::optional<KeyChord> KeyChord::fromPortableText(const QString& text) {
    const QKeySequence sequence =
        QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    // Empty text gives a count of 0 and "Ctrl+K, Ctrl+C" a count of 2; both are refused.
    if (sequence.count() != 1) {
        return std::nullopt;
    }
    const QKeyCombination combination = sequence[0];
    // A modifier outside the four, such as the keypad's, rejects the text instead of being dropped
    // silently.
    if (combination.key() == Qt::Key_unknown ||
        (combination.keyboardModifiers() & ~chordModifiers)) {
        return std::nullopt;
    }
    return KeyChord{combination.keyboardModifiers(), combination.key()};
}

QString KeyChord::portableText() const {
    return QKeySequence(QKeyCombination(modifiers, key)).toString(QKeySequence::PortableText);
}

QString KeyChord::displayText() const {
    QString text = portableText();
    // Only the display form is renamed; portableText() keeps Meta, the spelling that
    // fromPortableText() reads back.
    text.replace(QStringLiteral("Meta+"), QStringLiteral("Super+"));
    return text;
}

} // namespace pelto
