// Asks the desktop for a remote desktop keyboard session and posts the paste chord through it:
// prints the session's state on stdout, one line each, and posts Ctrl+V for each line "paste"
// (Ctrl+Shift+V for "paste-terminal") read from stdin.
#include "Say.h"
#include "platform/portal/RemoteDesktopKeystrokePoster.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <string>
#include <unistd.h>

using namespace pelto;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto session = RemoteDesktopSession::create();
    if (!session) {
        say(QStringLiteral("unavailable: %1").arg(QString::fromStdString(session.error())));
        return 2;
    }
    // The checker and the poster are built on the same session, so one grant from the desktop
    // serves both and the state handler can ask for trust when the session starts.
    RemoteDesktopTrustChecker trust(*session);
    RemoteDesktopKeystrokePoster poster(*session);
    (*session)->setStateHandler([&](RemoteDesktopSession::State state) {
        switch (state) {
        // Idle prints nothing, so a script must not wait for a line about it.
        case RemoteDesktopSession::State::idle:
            break;
        case RemoteDesktopSession::State::starting:
            say(QStringLiteral("starting"));
            break;
        case RemoteDesktopSession::State::started:
            say(QStringLiteral("started trusted=%1").arg(trust.isTrusted()));
            break;
        case RemoteDesktopSession::State::failed:
            say(QStringLiteral("failed: %1")
                    .arg(QString::fromStdString((*session)->failureReason())));
            break;
        }
    });
    // Asks and posts once before access is requested, so the output shows how both answer without
    // a grant.
    say(QStringLiteral("before trusted=%1 posted=%2")
            .arg(trust.isTrusted())
            .arg(poster.postPasteChord(PasteChord::controlV)));
    // Comes after the state handler is set, so that the states this request leads to are printed.
    trust.requestTrust();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        // End of input or a failed read ends the program. A descriptor at its end stays readable,
        // so returning without quitting would fire the notifier again and again.
        if (size <= 0) {
            app.quit();
            return;
        }
        const std::string line(buffer, std::size_t(size));
        // Only the word "terminal" is looked for, anywhere in the bytes read; other input, "paste"
        // included, selects Ctrl+V.
        const bool terminal = line.find("terminal") != std::string::npos;
        say(QStringLiteral("posted %1")
                .arg(poster.postPasteChord(terminal ? PasteChord::controlShiftV
                                                    : PasteChord::controlV)));
    });
    return app.exec();
}
