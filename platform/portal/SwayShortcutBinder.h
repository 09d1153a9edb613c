#pragma once

#include "engine/Expected.h"
#include "platform/ShortcutBinder.h"

#include <QObject>
#include <QProcessEnvironment>

#include <memory>
#include <string>

namespace pelto {

// sway: the binding is added to the running sway through its IPC socket (`swaymsg bindsym …`),
// which lasts until sway restarts or reloads its configuration; instructions() gives the line for
// the configuration file that keeps it.
class SwayShortcutBinder final : public QObject, public ShortcutBinder {
public:
    // Fails outside a sway session (no SWAYSOCK) or without swaymsg.
    static Expected<std::unique_ptr<SwayShortcutBinder>, std::string>
    create(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    bool canBind() const override { return true; }
    void bind(const DesktopBinding& binding, Done done) override;
    QString instructions(const DesktopBinding& binding) const override;

    // "bindsym Mod4+Shift+m exec /usr/bin/pelto palette", or nothing for a chord sway cannot name
    // or a command its configuration cannot carry.
    static std::optional<QString> bindsymCommand(const DesktopBinding& binding);

private:
    SwayShortcutBinder(QString swaymsg, QString socket);

    QString swaymsg_;
    QString socket_;
};

} // namespace pelto
