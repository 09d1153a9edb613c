/*
 * Binds nothing itself and instead hands over a sentence with the chord and a shell-quoted command
 * line for the user to enter.
 */
#include "ManualShortcutBinder.h"

#include "DesktopCommand.h"

#include <QTimer>

namespace pelto {

void ManualShortcutBinder::bind(const DesktopBinding& binding, Done done) {
    // The text is built before the timer starts, and the lambda holds no pointer to the binder,
    // which may be gone by then.
    QTimer::singleShot(0, [done, text = instructions(binding)] { done(text); });
}

QString ManualShortcutBinder::instructions(const DesktopBinding& binding) const {
    return QStringLiteral("In your desktop's keyboard settings, bind %1 to the command: %2")
        .arg(binding.chord.displayText(), shellCommandLine(binding.program, binding.arguments));
}

} // namespace pelto
