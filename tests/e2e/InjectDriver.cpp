// Drives one injection through the real desktop backend, as the palette will: the value goes
// into whatever window has the focus. Prints "trusted=0|1", then "result=ok" or
// "result=<error message>", and keeps running (and so keeps owning the restored clipboard, as
// the app would) until it is ended or 60 s pass.
#include "platform/Platform.h"
#include "platform/SystemLog.h"
#include "quickinject/InjectionEngine.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    pelto::installSystemLog();
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TEXT\n", argv[0]);
        return 64;
    }
    pelto::Platform platform = pelto::createNativePlatform();
    pelto::AccessibilityPermissionService permission(*platform.trust, *platform.urlOpener,
                                                     platform.accessibilitySettingsUrl);
    pelto::InjectionEngine engine(permission, *platform.pasteboard, *platform.keystrokes,
                                  *platform.activeWindow, *platform.settings);
    std::printf("platform=%s\ntrusted=%d\n", qPrintable(platform.name), permission.isTrusted());
    std::fflush(stdout);

    engine.inject(QString::fromLocal8Bit(argv[1]))
        .then(&application, [](pelto::InjectionResult result) {
            std::printf("result=%s\n", result ? qPrintable(pelto::description(*result)) : "ok");
            std::fflush(stdout);
        });

    QTimer::singleShot(60000, &application, &QCoreApplication::quit);
    return application.exec();
}
