// Another client that holds global shortcuts: grabs each chord given on the command line
// ("Meta+Shift+M") through the same X11 backend, prints "grabbed <chord> <status>" per chord,
// and prints "pressed <id>" when one is pressed. Runs until killed.
#include "platform/Platform.h"
#include "platform/SystemLog.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    pelto::installSystemLog();
    QApplication application(argc, argv);
    pelto::Platform platform = pelto::createNativePlatform();
    platform.shortcuts->installHandler([](pelto::HotKeyID id) {
        std::printf("pressed %u\n", id.id);
        std::fflush(stdout);
    });
    for (int i = 1; i < argc; ++i) {
        const auto chord = pelto::KeyChord::fromPortableText(QString::fromLocal8Bit(argv[i]));
        const int status =
            chord ? platform.shortcuts->registerShortcut(
                        *chord, pelto::HotKeyID{pelto::fourCharCode("TEST"), std::uint32_t(i)})
                  : -100;
        std::printf("grabbed %s %d\n", argv[i], status);
    }
    std::fflush(stdout);
    return application.exec();
}
