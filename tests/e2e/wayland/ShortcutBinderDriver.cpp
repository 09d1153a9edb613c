// Adds a desktop binding through one of Pelto's shortcut binders and prints the outcome:
// `pelto-e2e-binder sway|gnome|manual CHORD PROGRAM ARGUMENT...` prints "bound" or
// "error: <message>", then "instructions: <text>".
#include "Say.h"
#include "platform/portal/GnomeShortcutBinder.h"
#include "platform/portal/ManualShortcutBinder.h"
#include "platform/portal/SwayShortcutBinder.h"

#include <QCoreApplication>

using namespace pelto;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The program's own name counts, so four is the least: name, binder, chord and program. This
    // check is what makes the indexes up to 3 below valid.
    if (arguments.size() < 4) {
        say(QStringLiteral("usage: pelto-e2e-binder sway|gnome|manual CHORD PROGRAM ARGUMENT..."));
        return 64;
    }
    const auto chord = KeyChord::fromPortableText(arguments[2]);
    if (!chord) {
        say(QStringLiteral("error: not a chord: %1").arg(arguments[2]));
        return 64;
    }
    // With "sway CHORD foot -e top", arguments[3] is "foot" and mid(4) is "-e", "top"; with
    // nothing after the program the list is empty.
    const DesktopBinding binding{QStringLiteral("palette"), QStringLiteral("Pelto palette"), *chord,
                                 arguments[3], arguments.mid(4)};
    std::unique_ptr<ShortcutBinder> binder;
    if (arguments[1] == QLatin1String("sway")) {
        auto sway = SwayShortcutBinder::create();
        if (!sway) {
            say(QStringLiteral("error: %1").arg(QString::fromStdString(sway.error())));
            return 1;
        }
        binder = std::move(*sway);
    } else if (arguments[1] == QLatin1String("gnome")) {
        auto gnome = GnomeShortcutBinder::create();
        if (!gnome) {
            say(QStringLiteral("error: %1").arg(QString::fromStdString(gnome.error())));
            return 1;
        }
        binder = std::move(*gnome);
    } else {
        // Reached for each first argument other than "sway" and "gnome", not just for "manual".
        // This binder has no creation step that can fail.
        binder = std::make_unique<ManualShortcutBinder>();
    }
    // The callback leaves its result here because app.quit() makes exec return 0 whatever the
    // outcome.
    int status = 0;
    binder->bind(binding, [&](std::optional<QString> error) {
        say(error ? QStringLiteral("error: %1").arg(*error) : QStringLiteral("bound"));
        say(QStringLiteral("instructions: %1").arg(binder->instructions(binding)));
        status = error ? 1 : 0;
        app.quit();
    });
    // Runs until the callback quits it. The callback holds binder, binding and status by
    // reference, which works because all three live in main until after the loop.
    app.exec();
    return status;
}
