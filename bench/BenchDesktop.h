#pragma once

#include "TwoHundredProviders.h"
#include "app/NotificationCenter.h"
#include "support/FakeDesktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <memory>

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(100);
    }
    return true;
}

// The app's shared services over a loaded 200-provider registry, with stand-ins for the desktop.
struct BenchDesktop : FakeDesktop {
    BenchDesktop()
        : FakeDesktop(pelto::InjectionEngine::defaultRestoreDelay,
                      std::make_shared<TwoHundredProviders>()) {
        registry.reload();
        waitFor([&] { return registry.providers().size() == 200; });
    }

    pelto::NotificationCenter notifications;
};
