/*
 * Quoting is checked as plain text, while running is checked with real programs such as printf and
 * sh. Because runDesktopCommands() reports through a callback, runAll() spins an event loop until
 * the results are in and hands them back as a return value.
 */
#include "platform/portal/DesktopCommand.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pelto;

namespace {

TEST(DesktopCommand, WordsAreQuotedOnlyWhereTheShellWouldSplitOrExpandThem) {
    struct Row {
        QString word;
        QString quoted;
    };
    // Single quotes cannot be escaped inside single quotes, so it's is closed, given an escaped
    // quote and opened again: 'it'\''s'. An empty word needs '' or the shell would drop the
    // argument.
    const std::vector<Row> rows{
        {QStringLiteral("/usr/bin/pelto"), QStringLiteral("/usr/bin/pelto")},
        {QStringLiteral("palette"), QStringLiteral("palette")},
        {QStringLiteral("/opt/my apps/pelto"), QStringLiteral("'/opt/my apps/pelto'")},
        {QStringLiteral("it's"), QStringLiteral("'it'\\''s'")},
        {QStringLiteral("$HOME"), QStringLiteral("'$HOME'")},
        {QString(), QStringLiteral("''")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(shellQuoted(row.word), row.quoted) << row.word.toStdString();
    }
    EXPECT_EQ(shellCommandLine(QStringLiteral("/opt/my apps/pelto"), {QStringLiteral("palette")}),
              QStringLiteral("'/opt/my apps/pelto' palette"));
}

std::vector<CommandResult> runAll(std::vector<DesktopCommand> commands) {
    QObject context;
    QEventLoop loop;
    std::vector<CommandResult> results;
    runDesktopCommands(std::move(commands), std::chrono::seconds(5), &context,
                       [&](const std::vector<CommandResult>& done) {
                           // The results are copied because done is only a reference to the
                           // caller's list.
                           results = done;
                           loop.quit();
                       });
    // Ends the wait after 10 s, twice the timeout given above, so a lost callback gives an empty
    // list and not a hang.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return results;
}

TEST(DesktopCommand, RunsInOrderAndStopsAtTheFirstFailure) {
    const auto results = runAll({
        {QStringLiteral("printf"), {QStringLiteral("%s"), QStringLiteral("a b")}},
        {QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo broken >&2; exit 3")}},
        {QStringLiteral("printf"), {QStringLiteral("never")}},
    });
    // The failing command is still reported, but the one after it has no entry.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].succeeded);
    EXPECT_EQ(results[0].output, "a b");
    EXPECT_FALSE(results[1].succeeded);
    // The message carries the program's error output without the line break that echo added.
    EXPECT_EQ(results[1].error, QStringLiteral("sh failed: broken"));
}

TEST(DesktopCommand, AProgramThatIsNotThereFails) {
    const auto results = runAll({{QStringLiteral("/nonexistent/program"), {}}});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].succeeded);
    EXPECT_EQ(results[0].error, QStringLiteral("/nonexistent/program could not be started"));
}

} // namespace
