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
    bool lasts() const override { return false; }
    // In sway's configuration (get_config), or bound by bind() in this sway: sway lists the
    // bindings made at run time nowhere, so bind() records them in the runtime folder, in a file
    // named after this sway's socket.
    std::optional<bool> bindsPelto(const DesktopBinding& binding) const override;

    // Whether a line of sway's configuration binds a key to `pelto` with these arguments.
    static bool bindsPelto(const QString& configuration, const QStringList& arguments);

    // "bindsym Mod4+Shift+m exec /usr/bin/pelto palette", or nothing for a chord sway cannot name
    // or a command its configuration cannot carry.
    static std::optional<QString> bindsymCommand(const DesktopBinding& binding);

private:
    SwayShortcutBinder(QString swaymsg, QString socket);
    // The file of this sway's run-time bindings.
    QString recordPath() const;

    QString swaymsg_;
    QString socket_;
};

} // namespace pelto
