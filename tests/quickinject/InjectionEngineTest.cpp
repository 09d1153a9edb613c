/*
 * Checks the injection path from clipboard to keystroke against fake desktop parts, plus the
 * permission service that gates it. An injection saves the clipboard, writes the value with a
 * secret marker, posts a paste chord and puts the saved content back after a delay, and the future
 * reports the outcome. The fixture tests share one engine and its fakes, so a test sets up the
 * fakes first, then injects, then looks at what the pasteboard and keystroke fakes recorded. Early
 * failures finish the future inside the call, while the delayed restore needs a running event
 * loop, which the fixture's waiting helper provides. The plain tests at the end build their own
 * objects, because they need no clipboard traffic.
 */
#include "quickinject/InjectionEngine.h"

#include "platform/fake/FakePlatform.h"
#include "support/FakeDesktop.h"
#include "support/LogCapture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pelto;
using namespace std::chrono_literals;

namespace {

const QString plainText = QStringLiteral("text/plain");

// The exact content an injection is expected to put on the clipboard: the text formats plus the
// hint entry. Tests compare whole contents against it, so an injected value that lost its hint
// fails even when its text is right.
PasteboardContent secretValue(const QString& text) {
    PasteboardContent content = PasteboardContent::fromText(text);
    content.formats.emplace_back(QStringLiteral("x-kde-passwordManagerHint"), QByteArray("secret"));
    return content;
}

// The fakes and the engine come in as inherited members, which is why tests name them without a
// prefix. GoogleTest builds a new fixture for each TEST_F, so nothing carries over between tests;
// rows of a table inside one test do share the fakes and have to reset what they change.
class InjectionEngineTest : public ::testing::Test, protected FakeDesktop {
protected:
    // Spins the event loop until the future finishes, because the engine's timers can fire only
    // while events are processed. It uses EXPECT rather than ASSERT since the fatal form cannot be
    // used in a function that returns a value.
    InjectionResult await(QFuture<InjectionResult> future) {
        // Generous: the wait is 120 ms; a loaded machine may take longer, never 10 s.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        // Calling result() on an unfinished future would block this thread, and the timers that
        // could finish it with it. After a timeout an error is returned instead, so a test that
        // expects success fails on its comparison too.
        return future.isFinished() ? future.result()
                                   : InjectionResult(InjectionError::eventPostFailed);
    }
};

// The texts are pinned word for word, so a change of wording in the product has to be made here as
// well.
TEST(InjectionErrors, DescriptionsAreTheUserFacingMessages) {
    EXPECT_EQ(description(InjectionError::accessibilityPermissionMissing),
              QStringLiteral("Accessibility permission is required before Pelto can inject text."));
    EXPECT_EQ(description(InjectionError::pasteboardWriteFailed),
              QStringLiteral("Unable to write generated text to the clipboard."));
    EXPECT_EQ(description(InjectionError::eventPostFailed),
              QStringLiteral("Unable to create the paste keyboard event."));
    EXPECT_EQ(AccessibilityPermissionService::description(
                  AccessibilityPermissionService::PermissionError::settingsURLUnavailable),
              QStringLiteral("Unable to open Accessibility settings."));
}

TEST_F(InjectionEngineTest, UntrustedFailsWithoutTouchingTheClipboard) {
    const PasteboardContent image{{{QStringLiteral("image/png"), QByteArray("\x89PNG", 4)}}};
    pasteboard.writeFromElsewhere(image);
    // Taken after the setup write, so any difference later on comes from the engine.
    const auto changeCount = pasteboard.changeCount();
    trust.trusted = false;

    QFuture<InjectionResult> future = engine.inject(QStringLiteral("value"));
    // Fatal on purpose of the next line: result() on a future that is still running would block,
    // and no event loop runs here to finish it.
    ASSERT_TRUE(future.isFinished()) << "fails at once";
    EXPECT_EQ(future.result(), InjectionError::accessibilityPermissionMissing);
    // This comparison is itself the one read that the count below allows. Another content() call
    // in this test would make that count 2.
    EXPECT_EQ(pasteboard.content(), image);
    EXPECT_EQ(pasteboard.changeCount(), changeCount);
    EXPECT_EQ(pasteboard.reads, 1) << "only this test's own read";
    EXPECT_TRUE(keystrokes.posted.empty());
    EXPECT_EQ(trust.requests, 0) << "inject never prompts";
}

// Mend: whatever the user had copied comes back in every format, not only as plain text.
TEST_F(InjectionEngineTest, PreviousContentComesBackInEveryFormat) {
    struct Row {
        const char* name;
        PasteboardContent previous;
    };
    // The rows cover several formats at once, formats without any text, bytes that are not
    // printable, and an empty clipboard. A restore that went through plain text would lose the
    // HTML, the image and the hint.
    const std::vector<Row> rows{
        {"plain text", PasteboardContent::fromText(QStringLiteral("the user's text"))},
        {"rich text",
         PasteboardContent{{{plainText, QByteArray("bold")},
                            {QStringLiteral("text/html"), QByteArray("<b>bold</b>")}}}},
        {"image only",
         PasteboardContent{{{QStringLiteral("image/png"), QByteArray("\x89PNG\r\n", 6)}}}},
        {"file list",
         PasteboardContent{{{QStringLiteral("text/uri-list"), QByteArray("file:///tmp/a\r\n")}}}},
        {"a password manager's secret",
         PasteboardContent{{{plainText, QByteArray("hunter2")},
                            {QStringLiteral("x-kde-passwordManagerHint"), QByteArray("secret")}}}},
        {"nothing", PasteboardContent{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row left its content behind, and the row without content relies on this
        // call alone to start from an empty clipboard.
        pasteboard.clear();
        if (!row.previous.isEmpty()) {
            pasteboard.writeFromElsewhere(row.previous);
        }
        // Being optional, it tells "no chord was posted" apart from "the clipboard was empty when
        // the chord was posted".
        std::optional<PasteboardContent> atPaste;
        // Looks at the clipboard at the moment of the chord, the one time the target depends on
        // it. By the end of the wait the old content is back, so a later look could not show what
        // was pasted.
        keystrokes.onPost = [&](PasteChord) { atPaste = pasteboard.content(); };

        EXPECT_EQ(await(engine.inject(QStringLiteral("generated"))), InjectionResult());
        ASSERT_TRUE(atPaste);
        EXPECT_EQ(*atPaste, secretValue(QStringLiteral("generated")))
            << "the target pastes the value, marked so that clipboard histories skip it";
        // By now the future has finished, and it does so after the restore, so no further waiting
        // is needed.
        EXPECT_EQ(pasteboard.content(), row.previous);
    }
}

TEST_F(InjectionEngineTest, RestoresOnlyAfterTheDelayWithoutBlockingTheEventLoop) {
    pasteboard.writeFromElsewhere(PasteboardContent::fromText(QStringLiteral("before")));
    QElapsedTimer elapsed;
    // Started before the injection, so the measured time covers the whole delay.
    elapsed.start();
    QFuture<InjectionResult> future = engine.inject(QStringLiteral("value"));
    EXPECT_FALSE(future.isFinished());
    EXPECT_EQ(pasteboard.text(), QStringLiteral("value")) << "still there for the target to read";
    // An injection counts as pending until its restore is done; the count is back at 0 once the
    // future has finished.
    EXPECT_EQ(engine.pendingInjections(), 1);

    bool eventLoopRan = false;
    // Falls due long before the 120 ms restore, so it shows that other events are handled while
    // the injection is waiting.
    QTimer::singleShot(1, [&] { eventLoopRan = true; });
    EXPECT_EQ(await(future), InjectionResult());
    EXPECT_TRUE(eventLoopRan);
    EXPECT_GE(elapsed.elapsed(), 120 - 1) << "QTimer may round down by a millisecond";
    EXPECT_EQ(pasteboard.text(), QStringLiteral("before"));
    EXPECT_EQ(engine.pendingInjections(), 0);
}

TEST_F(InjectionEngineTest, FailuresBeforeTheChordPutThePreviousContentBackAtOnce) {
    struct Row {
        const char* name;
        bool writeFails;
        bool chordFails;
        InjectionError expected;
        // A chord that fails to post is not recorded by the fake, so both rows expect 0: one never
        // gets as far as the chord, the other tries and fails.
        std::size_t chordsPosted;
    };
    const std::vector<Row> rows{
        {"write fails", true, false, InjectionError::pasteboardWriteFailed, 0},
        {"event fails", false, true, InjectionError::eventPostFailed, 0},
    };
    const PasteboardContent previous{{{plainText, QByteArray("before")},
                                      {QStringLiteral("text/html"), QByteArray("<i>before</i>")}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        pasteboard.writeFromElsewhere(previous);
        // Set after the setup write, so the engine's own write is the next one and takes the
        // failure. Both failure switches are assigned in each row, which keeps the first row's
        // failure out of the second.
        pasteboard.failNextWrite = row.writeFails;
        keystrokes.fails = row.chordFails;
        keystrokes.posted.clear();

        QFuture<InjectionResult> future = engine.inject(QStringLiteral("value"));
        // No event loop has run since the call, so this holds only if the failure is reported and
        // the old content put back before inject returns.
        ASSERT_TRUE(future.isFinished());
        EXPECT_EQ(future.result(), row.expected);
        EXPECT_EQ(pasteboard.content(), previous);
        EXPECT_EQ(keystrokes.posted.size(), row.chordsPosted);
        EXPECT_EQ(engine.pendingInjections(), 0);
        // The log line carries the same text the user is shown, filed under the injection
        // category.
        EXPECT_TRUE(log.contains("injection", description(row.expected).toStdString()));
    }
}

TEST_F(InjectionEngineTest, AFailedWriteOverAnEmptyClipboardLeavesItEmpty) {
    pasteboard.failNextWrite = true;
    QFuture<InjectionResult> future = engine.inject(QStringLiteral("value"));
    // Read without waiting, which relies on a failed write finishing the future inside the call.
    EXPECT_EQ(future.result(), InjectionError::pasteboardWriteFailed);
    EXPECT_TRUE(pasteboard.content().isEmpty());
}

TEST_F(InjectionEngineTest, SomebodyElsesWriteDuringTheWaitStays) {
    pasteboard.writeFromElsewhere(PasteboardContent::fromText(QStringLiteral("before")));
    const PasteboardContent theirs =
        PasteboardContent::fromText(QStringLiteral("copied meanwhile"));
    QFuture<InjectionResult> future = engine.inject(QStringLiteral("value"));
    // At 10 ms the write lands well inside the 120 ms wait. The engine finds content that is not
    // its own when the restore is due and has to leave it alone; putting "before" back would
    // destroy what the user just copied.
    QTimer::singleShot(10, [&] { pasteboard.writeFromElsewhere(theirs); });
    EXPECT_EQ(await(future), InjectionResult()) << "still a success";
    EXPECT_EQ(pasteboard.content(), theirs);
}

// Mend: a second injection while the first waits must not save the first one's value as "the
// user's content": the content from before the first comes back, once, after the last.
TEST_F(InjectionEngineTest, OverlappingInjectionsRestoreTheContentFromBeforeTheFirst) {
    pasteboard.writeFromElsewhere(PasteboardContent::fromText(QStringLiteral("original")));
    QFuture<InjectionResult> first = engine.inject(QStringLiteral("first"));
    // At this point the clipboard holds "first". Saving it now would bring an injected value back
    // at the end instead of "original".
    QFuture<InjectionResult> second = engine.inject(QStringLiteral("second"));
    EXPECT_EQ(engine.pendingInjections(), 2);

    EXPECT_EQ(await(first), InjectionResult());
    EXPECT_EQ(await(second), InjectionResult());
    // The setup write is not part of this list, since writeFromElsewhere stands for another
    // program. Three entries mean two values and a single restore; a restore between the two
    // injections would show up as a fourth.
    const std::vector<PasteboardContent> expected{
        secretValue(QStringLiteral("first")), secretValue(QStringLiteral("second")),
        PasteboardContent::fromText(QStringLiteral("original"))};
    EXPECT_EQ(pasteboard.writes, expected);
    // Checked through the recorded writes, because a look at content() would raise this count.
    EXPECT_EQ(pasteboard.reads, 1) << "the user's content is read once for both";
}

// Mend: an owner that does not hand over its content (a stopped process) costs the restore, not
// the injection: the value is typed at once, the clipboard is left as it is, and it is said.
TEST_F(InjectionEngineTest, AnOwnerThatDoesNotAnswerIsTypedOverWithoutARestore) {
    LogCapture log;
    pasteboard.writeFromElsewhere(PasteboardContent::fromText(QStringLiteral("frozen")));
    pasteboard.ownerAnswers = false;
    // Has to be connected before the injection starts: a signal sent while inject is still running
    // would otherwise be missed.
    QSignalSpy unavailable(&engine, &InjectionEngine::previousContentUnavailable);

    QFuture<InjectionResult> future = engine.inject(QStringLiteral("value"));
    // Checked before any event has been processed, so the chord must have been posted inside the
    // call.
    EXPECT_EQ(keystrokes.posted.size(), 1u) << "typed without waiting for the owner";
    EXPECT_EQ(await(future), InjectionResult());
    EXPECT_EQ(unavailable.count(), 1);
    EXPECT_EQ(pasteboard.text(), QStringLiteral("value")) << "nothing to restore";
    EXPECT_TRUE(log.contains("injection",
                             "The clipboard's owner did not hand over its content in time; typing "
                             "without saving it, so it will not be restored"));
    EXPECT_FALSE(log.contains("injection", "frozen")) << "never the content";
}

TEST_F(InjectionEngineTest, FinishingPendingInjectionsRestoresAtOnce) {
    pasteboard.writeFromElsewhere(PasteboardContent::fromText(QStringLiteral("before")));
    QFuture<InjectionResult> future = engine.inject(QStringLiteral("value"));
    // Does the waiting restore now instead of at the end of the delay. The test never runs the
    // event loop, so the finished future below can only come from this call.
    engine.finishPendingInjections();
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result(), InjectionResult());
    EXPECT_EQ(pasteboard.text(), QStringLiteral("before"));
}

TEST_F(InjectionEngineTest, DestroyingTheEngineRestoresPendingInjections) {
    pasteboard.writeFromElsewhere(PasteboardContent::fromText(QStringLiteral("before")));
    // Declared outside the inner block, so that it outlives the engine and can be asked
    // afterwards.
    QFuture<InjectionResult> future;
    {
        // A second engine on the fixture's own fakes. It is destroyed at the closing brace, long
        // before its delay is over, and its restore is visible on the shared pasteboard.
        InjectionEngine shortLived(permission, pasteboard, keystrokes, activeWindow, settings);
        future = shortLived.inject(QStringLiteral("value"));
    }
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(pasteboard.text(), QStringLiteral("before"));
}

// Mend: a target that closed gets no chord; the value stays on the clipboard for the user.
TEST_F(InjectionEngineTest, WithoutAFocusedWindowTheValueStaysOnTheClipboard) {
    pasteboard.writeFromElsewhere(PasteboardContent::fromText(QStringLiteral("before")));
    activeWindow.window.reset();
    // Unlike a failed write or chord, this error does not bring "before" back: the message tells
    // the user that the value is on the clipboard, so it has to be there.
    EXPECT_EQ(await(engine.inject(QStringLiteral("value"))), InjectionError::noFocusedWindow);
    EXPECT_TRUE(keystrokes.posted.empty());
    EXPECT_EQ(pasteboard.text(), QStringLiteral("value"));
    EXPECT_EQ(description(InjectionError::noFocusedWindow),
              QStringLiteral("No window has the keyboard focus, so nothing was typed. The value "
                             "is on the clipboard."));
}

// Where the clipboard tells when its content is fetched, a chord the target never acted on is
// reported, not claimed, and the value stays for the user; a fetch, even a late one, restores.
TEST_F(InjectionEngineTest, APasteTheTargetDidNotTakeIsReported) {
    const struct {
        const char* name;
        // 0 still means after inject has returned, because a zero timer waits for the event loop.
        // 300 lies beyond the 120 ms restore delay, so that row shows the engine holding the
        // restore back until the fetch comes.
        std::optional<int> fetchAfterMs; // when the target fetches the value; never without
        InjectionResult result;
        QString clipboardAfter;
    } cases[] = {
        {"fetched at once", 0, InjectionResult(), QStringLiteral("before")},
        {"fetched after the restore delay", 300, InjectionResult(), QStringLiteral("before")},
        {"never fetched", std::nullopt, InjectionError::pasteNotTaken, QStringLiteral("value")},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        pasteboard.writeFromElsewhere(PasteboardContent::fromText(QStringLiteral("before")));
        // Giving the fake a count makes it a clipboard that reports fetches. It starts again at 0
        // for each row, so a fetch from the row before is not taken for this one's.
        pasteboard.fetches = 0;
        keystrokes.onPost = [&](PasteChord) {
            if (entry.fetchAfterMs) {
                // Plays the target: the fetch happens some time after the chord, while await is
                // running the event loop.
                QTimer::singleShot(*entry.fetchAfterMs, [&] { ++*pasteboard.fetches; });
            }
        };
        LogCapture log;
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(await(engine.inject(QStringLiteral("value"))), entry.result);
        EXPECT_EQ(pasteboard.text(), entry.clipboardAfter);
        if (!entry.fetchAfterMs) {
            // Without a fetch the engine waits out the whole deadline before it reports. The
            // deadline therefore has to lie above the 300 ms of the late row and below the 10 s
            // that await allows. The 1 ms is for timer rounding.
            EXPECT_GE(elapsed.elapsed(), InjectionEngine::pasteTakenDeadline.count() - 1);
            const auto warnings = log.messages("injection");
            // The comparison stops before the duration, so a changed deadline does not break it.
            EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& line) {
                return line.starts_with("The window of \"Zenity\" did not fetch the value within ");
            }));
        }
    }
    EXPECT_EQ(description(InjectionError::pasteNotTaken),
              QStringLiteral("The window did not take the paste, so nothing was typed. The value "
                             "is on the clipboard."));
}

TEST_F(InjectionEngineTest, TerminalsGetCtrlShiftV) {
    activeWindow.window = WindowIdentity{7, QStringLiteral("gnome-terminal-server"),
                                         QStringLiteral("Gnome-terminal")};
    EXPECT_EQ(await(engine.inject(QStringLiteral("value"))), InjectionResult());
    // Compares the whole list, so a plain Ctrl+V sent in addition would fail as well.
    EXPECT_EQ(keystrokes.posted, std::vector{PasteChord::controlShiftV});
}

TEST(PasteChordFor, FollowsTheWindowClassAndTheUsersList) {
    const QStringList defaults = InjectionEngine::defaultTerminalClasses();
    const QStringList mine{QStringLiteral("myterm")};
    struct Row {
        const char* name;
        // No window at all and a window whose two names are empty are different inputs, and each
        // has its own row; both end in the ordinary chord.
        std::optional<WindowIdentity> window;
        QStringList terminals;
        PasteChord expected;
    };
    // The list given is the whole rule and is not added to the defaults: with only "myterm" in it,
    // "konsole" is treated like an ordinary window, and with no entries even "kitty" gets Ctrl+V.
    const std::vector<Row> rows{
        {"no window", std::nullopt, defaults, PasteChord::controlV},
        {"text editor", WindowIdentity{1, QStringLiteral("gedit"), QStringLiteral("Gedit")},
         defaults, PasteChord::controlV},
        {"terminal by instance",
         WindowIdentity{1, QStringLiteral("konsole"), QStringLiteral("konsole")}, defaults,
         PasteChord::controlShiftV},
        {"terminal by class, any case",
         WindowIdentity{1, QStringLiteral("alacritty"), QStringLiteral("Alacritty")}, defaults,
         PasteChord::controlShiftV},
        {"window without WM_CLASS", WindowIdentity{1, {}, {}}, defaults, PasteChord::controlV},
        {"the user's own terminal", WindowIdentity{1, QStringLiteral("myterm"), {}}, mine,
         PasteChord::controlShiftV},
        {"a default the user removed", WindowIdentity{1, QStringLiteral("konsole"), {}}, mine,
         PasteChord::controlV},
        {"empty list", WindowIdentity{1, QStringLiteral("kitty"), {}}, QStringList(),
         PasteChord::controlV},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(InjectionEngine::pasteChordFor(row.window, row.terminals), row.expected)
            << row.name;
    }
}

TEST(TerminalClasses, ComeFromTheSettingsWhenPresent) {
    FakePasteboard pasteboard;
    FakeKeystrokePoster keystrokes;
    FakeTrustChecker trust;
    FakeActiveWindow activeWindow;
    FakeUrlOpener urlOpener;
    MemorySettingsStore settings;
    AccessibilityPermissionService permission{trust, urlOpener, QUrl()};
    // Declared last, so it is destroyed first, while the fakes it was built on still exist.
    InjectionEngine engine{permission, pasteboard, keystrokes, activeWindow, settings};
    EXPECT_EQ(engine.terminalClasses(), InjectionEngine::defaultTerminalClasses());
    settings.setString(InjectionEngine::terminalClassesKey, " kitty , ,MyTerm");
    // The stored text is split at commas, the pieces are trimmed and the blank one is dropped,
    // while the case is kept: " kitty , ,MyTerm" gives two entries. The extra parentheses keep the
    // macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ(engine.terminalClasses(),
              (QStringList{QStringLiteral("kitty"), QStringLiteral("MyTerm")}));
    // The same engine is asked again after each change, so the list has to be read from the
    // settings at the time of the call.
    settings.setString(InjectionEngine::terminalClassesKey, "");
    EXPECT_TRUE(engine.terminalClasses().isEmpty());
}

TEST(AccessibilityPermissionService, AsksOnlyWhileUntrustedAndOpensTheSettingsPage) {
    FakeTrustChecker trust;
    FakeUrlOpener opener;
    const QUrl help =
        QUrl::fromLocalFile(QStringLiteral("/usr/share/pelto/help/direct-typing.html"));
    AccessibilityPermissionService service(trust, opener, help);

    EXPECT_TRUE(service.isTrusted());
    service.requestTrust();
    EXPECT_EQ(trust.requests, 0) << "already trusted: no prompt";
    trust.trusted = false;
    EXPECT_FALSE(service.isTrusted());
    service.requestTrust();
    // One request after two calls: the call made while trusted did not count.
    EXPECT_EQ(trust.requests, 1);

    opener.succeeds = false; // the desktop's answer is ignored
    EXPECT_EQ(service.openAccessibilitySettings(), std::nullopt);
    // Exactly one page was handed over, although the fake reported failure. The return value tells
    // whether there was a page to open, not whether the desktop managed to open it.
    EXPECT_EQ(opener.opened, std::vector{help});

    // A fresh opener, since the first has already recorded a page and could not show that nothing
    // was opened. Without a URL the service answers with the error before it reaches the opener.
    FakeUrlOpener unused;
    AccessibilityPermissionService nowhere(trust, unused, QUrl());
    EXPECT_EQ(nowhere.openAccessibilitySettings(),
              AccessibilityPermissionService::PermissionError::settingsURLUnavailable);
    EXPECT_TRUE(unused.opened.empty());
}

} // namespace
