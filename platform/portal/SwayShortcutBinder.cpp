/*
 * Builds one bindsym line per shortcut and puts it to three uses: bind() sends it to the running
 * sway through swaymsg, a successful bind() appends it to a record file, and instructions() shows
 * it to the user. To answer whether a shortcut is bound, the binder reads that record first and
 * asks sway for its configuration only when the record has no match. Both texts go through the
 * same line matcher, so recorded lines must stay in the form a configuration file would have.
 */
#include "SwayShortcutBinder.h"

#include "DesktopCommand.h"
#include "ShortcutSyntax.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace pelto {

namespace {

constexpr std::chrono::seconds commandTimeout{5};

} // namespace

SwayShortcutBinder::SwayShortcutBinder(QString swaymsg, QString socket)
    : swaymsg_(std::move(swaymsg))
    , socket_(std::move(socket)) {}

Expected<std::unique_ptr<SwayShortcutBinder>, std::string>
SwayShortcutBinder::create(const QProcessEnvironment& environment) {
    const QString socket = environment.value(QStringLiteral("SWAYSOCK"));
    if (socket.isEmpty()) {
        return unexpected(std::string("This is not a sway session (SWAYSOCK is not set)."));
    }
    const QString swaymsg = QStandardPaths::findExecutable(QStringLiteral("swaymsg"));
    if (swaymsg.isEmpty()) {
        return unexpected(
            std::string("swaymsg is not installed, so Pelto cannot add the shortcut to sway."));
    }
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<SwayShortcutBinder>(new SwayShortcutBinder(swaymsg, socket));
}

std::optional<QString> SwayShortcutBinder::bindsymCommand(const DesktopBinding& binding) {
    const auto combination = swayKeyCombination(binding.chord);
    if (!combination) {
        return std::nullopt;
    }
    // sway splits a bindsym line at ';' and ',' and takes one level of quotes off its words
    // before it stores the command, which later goes to sh -c as it stands: a word sh must see
    // in single quotes goes to sway in double quotes around them. Words that would need more
    // are left to the user.
    QStringList words{QStringLiteral("bindsym"), *combination, QStringLiteral("exec")};
    for (const QString& word : QStringList(binding.program) + binding.arguments) {
        if (word.contains(QLatin1Char('\'')) || word.contains(QLatin1Char('"')) ||
            word.contains(QLatin1Char(';')) || word.contains(QLatin1Char(',')) ||
            word.contains(QLatin1Char('\n')) || word.contains(QLatin1Char('\\'))) {
            return std::nullopt;
        }
        // A word that shellQuoted() returns unchanged goes in bare. If it returns '/opt/my
        // apps/pelto' in single quotes, sway gets "'/opt/my apps/pelto'", takes off the double
        // quotes and leaves the single ones for sh.
        const QString quoted = shellQuoted(word);
        words << (quoted == word ? word : QLatin1Char('"') + quoted + QLatin1Char('"'));
    }
    return words.join(QLatin1Char(' '));
}

void SwayShortcutBinder::bind(const DesktopBinding& binding, Done done) {
    const auto command = bindsymCommand(binding);
    if (!command) {
        // bindsymCommand() gives nothing for two reasons; asking for the key combination again
        // tells an unusable command from a key without a name.
        const QString why =
            swayKeyCombination(binding.chord)
                ? QStringLiteral("sway cannot carry this shortcut's command; add it by hand.")
                : QStringLiteral("sway has no name for the key of %1; choose another key.")
                      .arg(binding.chord.displayText());
        // Reported from the event loop, so `done` does not run inside bind(); with `this` as
        // context, the call is dropped if the binder is destroyed first.
        QTimer::singleShot(0, this, [done, why] { done(why); });
        return;
    }
    // The callback holds its own copies of the record path and the line, so it needs neither
    // `binding` nor this object when the answer comes.
    runDesktopCommands(
        {{swaymsg_, {QStringLiteral("-s"), socket_, QStringLiteral("--"), *command}}},
        commandTimeout, this,
        [done, record = recordPath(), line = *command](const std::vector<CommandResult>& results) {
            const CommandResult& result = results.back();
            // [{"success": false, "error": "…"}] on a refused command, with a
            // non-zero exit status.
            const QJsonArray replies = QJsonDocument::fromJson(result.output).array();
            const QJsonObject reply =
                replies.isEmpty() ? QJsonObject() : replies.first().toObject();
            if (result.succeeded && reply.value(QLatin1String("success")).toBool()) {
                QDir().mkpath(QFileInfo(record).path());
                // The binding is already live here, so a record that cannot be opened does not
                // turn success into an error. Appending keeps the lines of earlier bindings.
                if (QFile file(record); file.open(QIODevice::Append | QIODevice::Text)) {
                    file.write((line + QLatin1Char('\n')).toUtf8());
                }
                done(std::nullopt);
                return;
            }
            const QString why = reply.value(QLatin1String("error")).toString();
            done(QStringLiteral("sway did not take the shortcut: %1")
                     .arg(why.isEmpty() ? result.error : why));
        });
}

QString SwayShortcutBinder::recordPath() const {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // With the socket /run/user/1000/sway-ipc.1000.42.sock the file is
    // sway-bindings-sway-ipc.1000.42.sock, so another sway's record is not mistaken for this
    // one's.
    return QStringLiteral("%1/pelto/sway-bindings-%2").arg(runtime, QFileInfo(socket_).fileName());
}

bool SwayShortcutBinder::bindsPelto(const QString& configuration, const QStringList& arguments) {
    const QString tail = QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    for (QString line : configuration.split(QLatin1Char('\n'))) {
        // Indentation, tabs and runs of spaces become single spaces, which the literal matches
        // below rely on.
        line = line.simplified();
        if (!line.startsWith(QLatin1String("bindsym ")) &&
            !line.startsWith(QLatin1String("bindcode "))) {
            continue;
        }
        const qsizetype exec = line.indexOf(QLatin1String(" exec "));
        if (exec < 0 || !line.endsWith(tail)) {
            continue;
        }
        // What follows exec (its options, then the program) ends in a program named pelto.
        QString program = line.mid(exec + 6, line.size() - exec - 6 - tail.size());
        program.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
        // The space or slash before the name keeps out programs such as "mypelto".
        if (program == QLatin1String("pelto") || program.endsWith(QLatin1String(" pelto")) ||
            program.endsWith(QLatin1String("/pelto"))) {
            return true;
        }
    }
    return false;
}

std::optional<bool> SwayShortcutBinder::bindsPelto(const DesktopBinding& binding) const {
    const QStringList& arguments = binding.arguments;
    if (QFile record(recordPath()); record.open(QIODevice::ReadOnly | QIODevice::Text) &&
                                    bindsPelto(QString::fromUtf8(record.readAll()), arguments)) {
        return true;
    }
    QProcess swaymsg;
    swaymsg.start(swaymsg_, {QStringLiteral("-s"), socket_, QStringLiteral("-t"),
                             QStringLiteral("get_config"), QStringLiteral("-r")});
    // Blocks the caller for up to two seconds. No answer from swaymsg means unknown, not unbound,
    // hence nothing instead of false.
    if (!swaymsg.waitForFinished(2000) || swaymsg.exitCode() != 0) {
        return std::nullopt;
    }
    const QJsonObject reply = QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object();
    return bindsPelto(reply.value(QLatin1String("config")).toString(), arguments);
}

QString SwayShortcutBinder::instructions(const DesktopBinding& binding) const {
    const auto command = bindsymCommand(binding);
    if (!command) {
        return QStringLiteral("Bind %1 in sway's configuration to run: %2")
            .arg(binding.chord.displayText(), shellCommandLine(binding.program, binding.arguments));
    }
    return QStringLiteral(
               "To keep %1 after sway restarts, add this line to ~/.config/sway/config:\n"
               "%2")
        .arg(binding.chord.displayText(), *command);
}

} // namespace pelto
