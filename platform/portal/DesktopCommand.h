#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

namespace pelto {

// What a program run by runDesktopCommands said.
struct CommandResult {
    bool succeeded = false; // started, finished in time, exit status 0
    QByteArray output;      // standard output
    QString error;          // when it did not succeed: why, with its standard error
};

struct DesktopCommand {
    QString program;
    QStringList arguments;
};

// Runs the programs one after the other from the event loop (argument lists, never a shell),
// each within `timeout`; stops at the first that does not succeed. `done` gets the results so far
// (the last one failed when fewer than all ran, or when it did not succeed). Nothing runs after
// `context` is gone.
void runDesktopCommands(std::vector<DesktopCommand> commands, std::chrono::milliseconds timeout,
                        QObject* context,
                        std::function<void(const std::vector<CommandResult>&)> done);

// The word as a POSIX shell reads it back: as it stands when it holds only safe characters, else
// in single quotes.
QString shellQuoted(const QString& word);
// The program and its arguments as one shell command line, each word quoted where it needs it.
QString shellCommandLine(const QString& program, const QStringList& arguments);

} // namespace pelto
