// Another client that holds the whole keyboard for a while, as a window manager or a screen
// locker may: prints "holding" once its grab is in place and "released" when it lets go after the
// given number of milliseconds, then runs until killed.
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const int holdMilliseconds = argc > 1 ? std::atoi(argv[1]) : 1000;
    QWindow window;
    window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window.setGeometry(0, 0, 4, 4);
    window.show();
    QTimer retry;
    QObject::connect(&retry, &QTimer::timeout, [&] {
        if (window.isExposed() && window.setKeyboardGrabEnabled(true)) {
            retry.stop();
            std::puts("holding");
            std::fflush(stdout);
            QTimer::singleShot(holdMilliseconds, [&] {
                window.setKeyboardGrabEnabled(false);
                std::puts("released");
                std::fflush(stdout);
            });
        }
    });
    retry.start(20);
    return QGuiApplication::exec();
}
