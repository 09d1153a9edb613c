#pragma once

#include "engine/Expected.h"
#include "platform/ShortcutBinder.h"

#include <QObject>
#include <QProcessEnvironment>

#include <memory>
#include <optional>
#include <string>

namespace pelto {

// GNOME: a custom keyboard shortcut in GNOME's settings, written with `gsettings`: the binding's
// own entry (name, command, accelerator) under a path named after its id, added to the list of
// custom shortcuts without touching the entries already there. It lasts, and the user sees and
// changes it in Settings > Keyboard.
class GnomeShortcutBinder final : public QObject, public ShortcutBinder {
public:
    static constexpr const char* listSchema = "org.gnome.settings-daemon.plugins.media-keys";
    static constexpr const char* entrySchema =
        "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";

    // Fails without gsettings or without GNOME's keyboard shortcut settings.
    static Expected<std::unique_ptr<GnomeShortcutBinder>, std::string>
    create(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    bool canBind() const override { return true; }
    void bind(const DesktopBinding& binding, Done done) override;
    QString instructions(const DesktopBinding& binding) const override;
    // Pelto's entry for the arguments ("pelto-palette") is in the list of custom shortcuts and
    // runs them.
    std::optional<bool> bindsPelto(const DesktopBinding& binding) const override;

    // "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/pelto-palette/"
    static QString entryPath(const DesktopBinding& binding);
    // A GVariant text string: 'it''s' becomes 'it\'s' in single quotes.
    static QString variantText(const QString& text);
    // The strings of a GVariant text array ("@as []", "['a', \"b\"]"); nothing when it is not one.
    static std::optional<QStringList> parseStringArray(const QString& text);

private:
    explicit GnomeShortcutBinder(QString gsettings);

    QString gsettings_;
};

} // namespace pelto
