#pragma once

#include "GlobalShortcuts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pelto {

// A shortcut the desktop itself answers by running a command: the way to a global shortcut where
// Pelto cannot take keys (Wayland desktops without a shortcuts portal).
struct DesktopBinding {
    QString id;   // stable and ASCII, names the binding in the desktop's settings: "palette"
    QString name; // how the desktop's settings list it: "Pelto palette"
    KeyChord chord;
    QString program; // absolute path
    QStringList arguments;
};

// Adds a DesktopBinding to the desktop's own shortcut settings, or says how to add it by hand.
class ShortcutBinder {
public:
    // Nothing on success, else the message for the user.
    using Done = std::function<void(std::optional<QString> error)>;

    virtual ~ShortcutBinder() = default;
    // Whether bind() can add the binding; false when only instructions() can help.
    virtual bool canBind() const = 0;
    // Adds the binding, from the event loop, leaving the user's other bindings as they were;
    // adding it again changes nothing. `done` runs once.
    virtual void bind(const DesktopBinding& binding, Done done) = 0;
    // For the user: how to add the binding by hand (or keep it, where bind() lasts only for the
    // session).
    virtual QString instructions(const DesktopBinding& binding) const = 0;
    // Whether a binding of bind() lasts past this desktop session; where it does not, the
    // instructions say how to keep it.
    virtual bool lasts() const { return true; }
    // Whether the desktop has a key bound to `pelto` with the binding's arguments, wherever it
    // keeps that binding (its chord and program do not matter); nothing when this binder cannot
    // tell. Asks the desktop at once, within a second or two.
    virtual std::optional<bool> bindsPelto(const DesktopBinding& binding) const {
        static_cast<void>(binding);
        return std::nullopt;
    }
};

} // namespace pelto
