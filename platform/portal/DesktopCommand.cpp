/*
 * Runs external programs in a chain without blocking, and quotes words for a shell command line.
 * The chain's state sits in one shared Run that the process callbacks keep alive. A process that
 * ends or cannot start appends one result and calls runNext again, so the number of results is
 * also the index of the next command. The chain ends with one call of `done`, or silently once the
 * context object is gone. The quoting functions stand apart from this: they build text and start
 * nothing.
 */
#include "DesktopCommand.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace pelto {

namespace {

struct Run {
    std::vector<DesktopCommand> commands;
    std::chrono::milliseconds timeout{};
    // Turns null when the context is destroyed, which is how runNext knows to stop without calling
    // `done`.
    QPointer<QObject> context;
    std::function<void(const std::vector<CommandResult>&)> done;
    std::vector<CommandResult> results;
};

void runNext(const std::shared_ptr<Run>& run) {
    if (!run->context) {
        return;
    }
    const std::size_t index = run->results.size();
    // With three commands and a failure in the second, `done` gets two results; an empty command
    // list gives it an empty vector.
    if (index == run->commands.size() ||
        (!run->results.empty() && !run->results.back().succeeded)) {
        run->done(run->results);
        return;
    }
    const DesktopCommand& command = run->commands[index];
    auto* process = new QProcess(run->context);
    // A child of the process, so it goes when the process is deleted and cannot fire for a dead
    // one.
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    const QString program = command.program;
    QObject::connect(timer, &QTimer::timeout, process, [process] { process->kill(); });
    QObject::connect(process, &QProcess::finished, process,
                     [run, process, program](int exitCode, QProcess::ExitStatus status) {
                         CommandResult result;
                         result.output = process->readAllStandardOutput();
                         const QString errors =
                             QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                         // A process killed by the timer reports CrashExit, so a timeout ends up
                         // as "did not finish" below.
                         result.succeeded = status == QProcess::NormalExit && exitCode == 0;
                         if (!result.succeeded) {
                             result.error =
                                 status == QProcess::NormalExit
                                     ? QStringLiteral("%1 failed: %2").arg(program, errors)
                                     : QStringLiteral("%1 did not finish").arg(program);
                         }
                         process->deleteLater();
                         run->results.push_back(std::move(result));
                         runNext(run);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [run, process, program](QProcess::ProcessError error) {
                         // Handling the other errors here as well would push two results for one
                         // command, and the index would then skip the next one.
                         if (error != QProcess::FailedToStart) {
                             return; // finished() follows
                         }
                         process->deleteLater();
                         run->results.push_back(
                             {false, {}, QStringLiteral("%1 could not be started").arg(program)});
                         runNext(run);
                     });
    process->start(command.program, command.arguments);
    timer->start(run->timeout);
}

} // namespace

void runDesktopCommands(std::vector<DesktopCommand> commands, std::chrono::milliseconds timeout,
                        QObject* context,
                        std::function<void(const std::vector<CommandResult>&)> done) {
    auto run = std::make_shared<Run>();
    run->commands = std::move(commands);
    run->timeout = timeout;
    run->context = context;
    run->done = std::move(done);
    // From the event loop, also when there is nothing to run.
    QTimer::singleShot(0, context, [run] { runNext(run); });
}

QString shellQuoted(const QString& word) {
    const auto safe = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'/' || c == u'.' || c == u'_' || c == u'-' || c == u'+' || c == u'=' ||
               c == u':' || c == u'@' || c == u'%';
    };
    // An empty word must be quoted too: as '' it stays an argument, bare it would vanish from the
    // line.
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), safe)) {
        return word;
    }
    QString quoted = word;
    // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
    // quote added and the string reopened: it's becomes 'it'\''s'.
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString shellCommandLine(const QString& program, const QStringList& arguments) {
    QStringList words{shellQuoted(program)};
    for (const QString& argument : arguments) {
        words << shellQuoted(argument);
    }
    return words.join(QLatin1Char(' '));
}

} // namespace pelto
