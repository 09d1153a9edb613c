// Registers global shortcuts through the desktop's shortcuts portal and reports on stdout, one
// line each, what the test waits for: the state of the portal session and every activation.
// The arguments are registered at start (ids 1, 2, …); lines "register CHORD" and
// "unregister ID" on stdin change the set later.
#include "Say.h"
#include "platform/portal/PortalGlobalShortcuts.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

using namespace pelto;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList chords = app.arguments().mid(1);
    auto shortcuts = PortalGlobalShortcuts::create();
    if (!shortcuts) {
        say(QStringLiteral("unavailable: %1").arg(QString::fromStdString(shortcuts.error())));
        return 2;
    }
    (*shortcuts)->setStateHandler([&](PortalGlobalShortcuts::State state) {
        switch (state) {
        case PortalGlobalShortcuts::State::starting:
            say(QStringLiteral("starting"));
            break;
        case PortalGlobalShortcuts::State::active:
            say(QStringLiteral("active: %1")
                    .arg((*shortcuts)->boundTrigger({fourCharCode("PELT"), 1})));
            break;
        case PortalGlobalShortcuts::State::failed:
            say(QStringLiteral("failed: %1")
                    .arg(QString::fromStdString((*shortcuts)->failureReason())));
            break;
        }
    });
    (*shortcuts)->installHandler([](HotKeyID id) {
        say(QStringLiteral("activated %1").arg(id.id));
    });
    (*shortcuts)->setDescription({fourCharCode("PELT"), 1}, QStringLiteral("Open the palette"));
    // Registered before the session exists: they take effect when it does.
    std::uint32_t id = 0;
    for (const QString& text : chords) {
        const auto chord = KeyChord::fromPortableText(text);
        const int status =
            chord ? (*shortcuts)->registerShortcut(*chord, {fourCharCode("PELT"), ++id}) : -100;
        say(QStringLiteral("registered %1 %2").arg(text).arg(status));
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (size <= 0) {
            input.setEnabled(false);
            return;
        }
        for (const QString& line :
             QString::fromUtf8(buffer, size).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString argument = line.section(QLatin1Char(' '), 1).trimmed();
            if (line.startsWith(QLatin1String("register "))) {
                const auto chord = KeyChord::fromPortableText(argument);
                const int status =
                    chord ? (*shortcuts)->registerShortcut(*chord, {fourCharCode("PELT"), ++id})
                          : -100;
                say(QStringLiteral("registered %1 %2").arg(argument).arg(status));
            } else if (line.startsWith(QLatin1String("unregister "))) {
                (*shortcuts)->unregisterShortcut({fourCharCode("PELT"), argument.toUInt()});
                say(QStringLiteral("unregistered %1").arg(argument));
            }
        }
    });
    return app.exec();
}
