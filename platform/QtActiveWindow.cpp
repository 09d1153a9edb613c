/*
 * Reads the active window from Qt's focus window and holds at most one connection to its change
 * signal.
 */
#include "QtActiveWindow.h"

#include <QGuiApplication>
#include <QWindow>

namespace pelto {

QtActiveWindow::~QtActiveWindow() {
    // The connection's context is the application, not this object, so it would otherwise outlive
    // the watcher.
    QObject::disconnect(watch_);
}

std::optional<WindowIdentity> QtActiveWindow::activeWindow() const {
    if (const QWindow* focused = QGuiApplication::focusWindow()) {
        return WindowIdentity{std::uint64_t(focused->winId()), QStringLiteral("pelto"),
                              QStringLiteral("Pelto")};
    }
    return WindowIdentity{};
}

bool QtActiveWindow::watchActivations(std::function<void()> changed) {
    // Dropped before the application is checked, so a call that returns false has still ended the
    // previous watch.
    QObject::disconnect(watch_);
    auto* application = qGuiApp;
    if (!application) {
        return false;
    }
    watch_ = QObject::connect(application, &QGuiApplication::focusWindowChanged, application,
                              [changed = std::move(changed)] {
                                  // An empty function is accepted; focus changes then do nothing.
                                  if (changed) {
                                      changed();
                                  }
                              });
    return true;
}

} // namespace pelto
