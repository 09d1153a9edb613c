#include "GnomeShortcutBinder.h"

#include "DesktopCommand.h"
#include "ShortcutSyntax.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace pelto {

namespace {

// Applies to each gsettings call, so the four calls that open bind() may take up to 20 seconds
// together.
constexpr std::chrono::seconds commandTimeout{5};
constexpr const char* listKey = "custom-keybindings";

// Where GLib looks for installed schemas: $GSETTINGS_SCHEMA_DIR, then glib-2.0/schemas in each
// of $XDG_DATA_DIRS (and $XDG_DATA_HOME).
bool schemaInstalled(const QProcessEnvironment& environment) {
    QStringList folders;
    const QString schemaDir = environment.value(QStringLiteral("GSETTINGS_SCHEMA_DIR"));
    if (!schemaDir.isEmpty()) {
        folders << schemaDir.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    }
    QString dataDirs = environment.value(QStringLiteral("XDG_DATA_DIRS"));
    // An empty variable counts as unset here, as the XDG base directory rules have it.
    if (dataDirs.isEmpty()) {
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (dataHome.isEmpty()) {
        dataHome = environment.value(QStringLiteral("HOME")) + QStringLiteral("/.local/share");
    }
    for (const QString& folder :
         QStringList(dataHome) + dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        folders << folder + QStringLiteral("/glib-2.0/schemas");
    }
    const QString file =
        QString::fromLatin1(GnomeShortcutBinder::listSchema) + QStringLiteral(".gschema.xml");
    // One hit is enough, so the order of the folders does not matter. With HOME=/home/user and the
    // other variables unset, the first folder tested is /home/user/.local/share/glib-2.0/schemas.
    return std::any_of(folders.begin(), folders.end(), [&](const QString& folder) {
        return QFileInfo::exists(QDir(folder).filePath(file));
    });
}

} // namespace

GnomeShortcutBinder::GnomeShortcutBinder(QString gsettings)
    : gsettings_(std::move(gsettings)) {}

Expected<std::unique_ptr<GnomeShortcutBinder>, std::string>
GnomeShortcutBinder::create(const QProcessEnvironment& environment) {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) {
        return unexpected(std::string(
            "gsettings is not installed, so Pelto cannot add the shortcut to GNOME's settings."));
    }
    if (!schemaInstalled(environment)) {
        return unexpected(std::string("GNOME's keyboard shortcut settings are not installed "
                                      "(gnome-settings-daemon), so Pelto cannot add the shortcut "
                                      "there."));
    }
    return std::unique_ptr<GnomeShortcutBinder>(new GnomeShortcutBinder(gsettings));
}

// Depends on the id alone, so binding the same id again overwrites its entry instead of adding a
// second one. GSettings requires the slash at the end of the path.
QString GnomeShortcutBinder::entryPath(const DesktopBinding& binding) {
    return QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/"
                          "pelto-%1/")
        .arg(binding.id);
}

QString GnomeShortcutBinder::variantText(const QString& text) {
    QString escaped = text;
    // Backslashes go first; done second, this would double the ones put in front of the quotes.
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

std::optional<QStringList> GnomeShortcutBinder::parseStringArray(const QString& text) {
    QString rest = text.trimmed();
    // GVariant prints an empty array with its type, as "@as []", because no element shows what it
    // holds.
    if (rest.startsWith(QLatin1String("@as"))) {
        rest = rest.mid(3).trimmed();
    }
    if (!rest.startsWith(QLatin1Char('[')) || !rest.endsWith(QLatin1Char(']'))) {
        return std::nullopt;
    }
    QStringList strings;
    qsizetype i = 1;
    // The index of the closing bracket: scanning stops there, and `i` starts just past the opening
    // one.
    const qsizetype end = rest.size() - 1;
    const auto skipSpace = [&] {
        while (i < end && rest[i].isSpace()) {
            ++i;
        }
    };
    skipSpace();
    while (i < end) {
        const QChar quote = rest[i];
        if (quote != u'\'' && quote != u'"') {
            return std::nullopt;
        }
        QString value;
        for (++i; i < end && rest[i] != quote; ++i) {
            if (rest[i] == u'\\' && i + 1 < end) {
                ++i;
            }
            value += rest[i];
        }
        // The bracket came before the closing quote, as in ['a], so the text is rejected.
        if (i >= end) {
            return std::nullopt;
        }
        ++i; // the closing quote
        strings << value;
        skipSpace();
        if (i < end) {
            if (rest[i] != u',') {
                return std::nullopt;
            }
            // Strings need a comma between them, so ['a' 'b'] is rejected, while a comma before
            // the bracket, as in ['a',], is accepted.
            ++i;
            skipSpace();
        }
    }
    return strings;
}

void GnomeShortcutBinder::bind(const DesktopBinding& binding, Done done) {
    const auto accelerator = gnomeAccelerator(binding.chord);
    if (!accelerator) {
        // Deferred so that `done` runs after bind() has returned, as it does on the other paths.
        QTimer::singleShot(0, this, [done] {
            done(QStringLiteral("GNOME cannot name this shortcut's key; choose another key."));
        });
        return;
    }
    const QString path = entryPath(binding);
    const QString entry = QString::fromLatin1(entrySchema) + QLatin1Char(':') + path;
    // The command ends up quoted twice, first for the shell and then for GVariant: the argument
    // it's becomes 'it'\''s' and is then sent as '\'it\'\\\'\'s\''.
    const auto set = [&](const QString& key, const QString& value) {
        return DesktopCommand{gsettings_, {QStringLiteral("set"), entry, key, variantText(value)}};
    };
    // The entry first, so that GNOME never lists a half-made one; then the list, read afresh.
    std::vector<DesktopCommand> commands{
        set(QStringLiteral("name"), binding.name),
        set(QStringLiteral("command"), shellCommandLine(binding.program, binding.arguments)),
        set(QStringLiteral("binding"), *accelerator),
        {gsettings_,
         {QStringLiteral("get"), QString::fromLatin1(listSchema), QString::fromLatin1(listKey)}},
    };
    runDesktopCommands(
        std::move(commands), commandTimeout, this,
        [this, path, done](const std::vector<CommandResult>& results) {
            // The chain stops at the first failure, so the last result speaks for all of them. If
            // it succeeded, all four commands ran and its output is that of the `get`.
            if (!results.back().succeeded) {
                done(QStringLiteral("GNOME's settings did not take the shortcut: %1")
                         .arg(results.back().error));
                return;
            }
            const auto list = parseStringArray(QString::fromUtf8(results.back().output).trimmed());
            // An unreadable list ends the attempt before anything is written to it; writing a
            // guess would drop the user's other shortcuts.
            if (!list) {
                done(QStringLiteral("GNOME's list of custom shortcuts could not be read: %1")
                         .arg(QString::fromUtf8(results.back().output).trimmed()));
                return;
            }
            // An earlier bind() of this id listed the path, and the `set` calls above have already
            // updated its entry.
            if (list->contains(path)) {
                done(std::nullopt);
                return;
            }
            // The whole list is replaced by the `set`, so the existing paths are written again in
            // their order with the new one last. From "@as []" it becomes a list of just this
            // path.
            QStringList entries;
            for (const QString& existing : *list + QStringList(path)) {
                entries << variantText(existing);
            }
            runDesktopCommands(
                {{gsettings_,
                  {QStringLiteral("set"), QString::fromLatin1(listSchema),
                   QString::fromLatin1(listKey),
                   QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']')}}},
                commandTimeout, this, [done](const std::vector<CommandResult>& added) {
                    if (!added.back().succeeded) {
                        done(QStringLiteral("GNOME's settings did not take the shortcut: %1")
                                 .arg(added.back().error));
                        return;
                    }
                    done(std::nullopt);
                });
        });
}

std::optional<bool> GnomeShortcutBinder::bindsPelto(const DesktopBinding& binding) const {
    const auto get = [this](const QStringList& words) -> std::optional<QString> {
        QProcess gsettings;
        gsettings.start(gsettings_, QStringList{QStringLiteral("get")} + words);
        if (!gsettings.waitForFinished(2000) || gsettings.exitCode() != 0) {
            return std::nullopt;
        }
        return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
    };
    const QString path = entryPath(binding);
    const auto list = get({QString::fromLatin1(listSchema), QStringLiteral("custom-keybindings")});
    const auto entries = list ? parseStringArray(*list) : std::nullopt;
    if (!entries) {
        return std::nullopt;
    }
    if (!entries->contains(path)) {
        return false;
    }
    const auto value = get(
        {QString::fromLatin1(entrySchema) + QLatin1Char(':') + path, QStringLiteral("command")});
    // One GVariant string, read as a list of one.
    const auto command =
        value ? parseStringArray(QLatin1Char('[') + *value + QLatin1Char(']')) : std::nullopt;
    return command && command->size() == 1 &&
           command->front().endsWith(QLatin1Char(' ') + binding.arguments.join(QLatin1Char(' ')));
}

QString GnomeShortcutBinder::instructions(const DesktopBinding& binding) const {
    // One arg() call with all three values fills the markers in a single pass, so a %1 inside the
    // name or the command stays as it is.
    return QStringLiteral(
               "In Settings > Keyboard > View and Customize Shortcuts > Custom Shortcuts, "
               "add a shortcut named \"%1\" with the command %2 and the shortcut %3.")
        .arg(binding.name, shellCommandLine(binding.program, binding.arguments),
             binding.chord.displayText());
}

} // namespace pelto
