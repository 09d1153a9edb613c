/*
 * Drives the palette's view model from query to outcome, with fakes for the clipboard, keystrokes,
 * trust and the active window. The usual path is setQuery(), then refresh() to search and draw
 * samples, then submit() or copySelected() to act on the selected row. Submitting finishes through
 * the event loop, so tests wait for a close or a failure before they look at the result. Samples
 * are a prefix with a rising number, which lets a test tell a shown value from a newly generated
 * one. The fixture records close, batch and quick requests, and its fakes are shared by the models
 * a test creates.
 */
#include "quickinject/view/HUDViewModel.h"

#include "platform/fake/FakePlatform.h"
#include "support/FakeDesktop.h"
#include "support/FakeRegistryLoader.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pelto;

namespace {

// Keeps the order, so that comparisons check the ranking too.
std::vector<std::string> names(const std::vector<AnyMockProvider>& providers) {
    std::vector<std::string> result;
    for (const auto& provider : providers) {
        result.push_back(provider.displayName);
    }
    return result;
}

// A registry of fixed providers, the fake desktop and a view model whose actions are recorded.
class HUDViewModelTest : public ::testing::Test, protected FakeDesktop {
protected:
    HUDViewModelTest()
        : FakeDesktop(std::chrono::milliseconds(15)) {
        // Each provider numbers its own samples: the first Email sample is mail-1, the next
        // mail-2. The names are chosen for the queries below; "Batch 7 Size", for one, collides
        // with a batch command.
        loader->set({fixedProvider(1, "Email", "mail-"), fixedProvider(2, "Full Name", "name-"),
                     fixedProvider(3, "UUID", "uuid-"), fixedProvider(4, "Batch 7 Size", "size-"),
                     fixedProvider(5, "Zip Code", "zip-"), fixedProvider(6, "Street", "street-")});
        loadRegistry();
        pasteboard.setText(QStringLiteral("before"));
        // Forgets what the setup wrote, so that an empty list later means the model wrote nothing.
        pasteboard.writes.clear();
    }

    void loadRegistry() {
        // Read before reload(), because the load finishes in the event loop. Waiting for a higher
        // number tells a new load from providers that were already there.
        const auto before = registry.reloadGeneration();
        registry.reload();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return registry.reloadGeneration() > before && !registry.providers().empty(); },
            10000));
        // Delivers what the load left in the event queue before a test creates its model.
        QCoreApplication::processEvents();
    }

    // The callbacks write into the fixture, which outlives a model held by a test body.
    // onPreparePaste stays unset; tests that want to step in before the paste set it themselves.
    std::unique_ptr<HUDViewModel> makeViewModel() {
        auto model = std::make_unique<HUDViewModel>(
            registry, engine, permission, pasteboard, settings,
            [this](int rows) { batchRequests.push_back(rows); }, [this] { ++quickRequests; });
        model->onClose = [this] { ++closes; };
        return model;
    }

    // Runs the event loop until the condition holds (an injection ends after its restore delay).
    static bool waitFor(const std::function<bool()>& condition) {
        // Gives up after five seconds and returns false, so callers assert on the result.
        return QTest::qWaitFor(condition, 5000);
    }

    std::vector<int> batchRequests;
    int quickRequests = 0;
    int closes = 0;
};

TEST(HUDViewModelEmptyQuery, ShowsTheFiveCommonProvidersFirstThenTheRegistryOrderAtMostEight) {
    // The built-in catalogue, as the app loads it.
    RegistryManager registry;
    registry.reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !registry.providers().empty(); }, 10000));
    FakePasteboard pasteboard;
    FakeKeystrokePoster keystrokes;
    FakeTrustChecker trust;
    FakeActiveWindow activeWindow;
    FakeUrlOpener urlOpener;
    MemorySettingsStore settings;
    AccessibilityPermissionService permission{trust, urlOpener, QUrl()};
    InjectionEngine engine{permission, pasteboard, keystrokes, activeWindow, settings};
    // The batch and quick callbacks are empty functions; this test must not trigger either.
    HUDViewModel model(registry, engine, permission, pasteboard, settings, {}, {});

    model.refresh();

    const auto shown = names(model.visibleProviders());
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(
        std::vector(shown.begin(), shown.begin() + 5),
        (std::vector<std::string>{"Email", "Full Name", "UUID", "Company Name", "Phone Number"}));
    // Rebuilds the expected tail: the registry's order without the five common providers. Its
    // first three fill the places up to eight.
    std::vector<std::string> others;
    for (const auto& provider : registry.providers()) {
        if (std::find(shown.begin(), shown.begin() + 5, provider.displayName) ==
            shown.begin() + 5) {
            others.push_back(provider.displayName);
        }
    }
    EXPECT_EQ(std::vector(shown.begin() + 5, shown.end()),
              std::vector(others.begin(), others.begin() + 3));
    ASSERT_EQ(model.rows().size(), 8);
    for (const auto& provider : model.visibleProviders()) {
        // at() throws if a visible provider has no preview, so this also checks that there is one
        // for each.
        EXPECT_FALSE(model.samplePreviews().at(provider.id).isEmpty()) << provider.displayName;
    }
}

TEST_F(HUDViewModelTest, RefreshRanksGeneratesOneSamplePerRowAndClearsTheStatus) {
    auto model = makeViewModel();
    model->setQuery(QStringLiteral("mail"));
    model->refresh();
    // Leaves a "Copied." status behind, for the second refresh to clear.
    model->copySelected();
    ASSERT_TRUE(model->hasStatusMessage());
    // Created after the first refresh, so it counts the second search alone.
    QSignalSpy rowsChanged(model.get(), &HUDViewModel::rowsChanged);

    // The spaces around the word must not affect the match.
    model->setQuery(QStringLiteral("  UUID "));
    model->refresh();

    EXPECT_EQ(names(model->visibleProviders()), (std::vector<std::string>{"UUID"}));
    // The preview for Email is gone: previews cover the present rows and do not pile up.
    EXPECT_EQ(model->samplePreviews().size(), 1u);
    EXPECT_FALSE(model->statusMessage().has_value());
    // Changing the query and refreshing announce the rows once between them.
    EXPECT_EQ(rowsChanged.count(), 1);
    ASSERT_EQ(model->rows().size(), 1);
    const QVariantMap row = model->rows()[0].toMap();
    EXPECT_EQ(row.value("displayName").toString(), QStringLiteral("UUID"));
    EXPECT_EQ(row.value("category").toString(), QStringLiteral("Custom"));
    // Still the first UUID sample, although a search ran before: a provider that isn't shown is
    // not asked for one.
    EXPECT_EQ(row.value("sample").toString(), QStringLiteral("uuid-1"));
    EXPECT_EQ(row.value("accessibleName").toString(), QStringLiteral("UUID, uuid-1"));
    EXPECT_EQ(row.value("id").toString(),
              QString::fromStdString(model->visibleProviders()[0].id.uppercaseString()));

    // Draws new samples for the rows already there, with no new search.
    model->regeneratePreviews();
    EXPECT_EQ(model->rows()[0].toMap().value("sample").toString(), QStringLiteral("uuid-2"));
}

TEST_F(HUDViewModelTest, TheSelectionMovesWithinTheResultsAndIsClampedNotResetWhenTheyShrink) {
    auto model = makeViewModel();
    model->refresh(); // six providers, all shown
    ASSERT_EQ(model->visibleProviders().size(), 6u);
    model->moveSelectionUp();
    EXPECT_EQ(model->selectedIndex(), 0) << "no row above the first";
    // Ten steps over six rows: the index must stop at 5 and not wrap round.
    for (int i = 0; i < 10; ++i) {
        model->moveSelectionDown();
    }
    EXPECT_EQ(model->selectedIndex(), 5) << "no row below the last";

    // Only "street" holds "ee".
    model->setQuery(QStringLiteral("ee"));
    model->refresh();
    EXPECT_EQ(model->visibleProviders().size(), 1u);
    EXPECT_EQ(model->selectedIndex(), 0);

    model->setQuery(QString());
    model->refresh();
    model->moveSelectionDown();
    model->moveSelectionDown();
    model->moveSelectionDown();
    // The fourth row, index 3: it exists among four results and is past the end of two, which the
    // next two searches use.
    ASSERT_EQ(model->selectedIndex(), 3);
    // "i": Email, UUID, Batch 7 Size and Zip Code; fewer rows, but the fourth is still there.
    model->setQuery(QStringLiteral("i"));
    model->refresh();
    ASSERT_EQ(model->visibleProviders().size(), 4u);
    EXPECT_EQ(model->selectedIndex(), 3) << "kept, not reset to the first row";
    // "z": Batch 7 Size and Zip Code.
    model->setQuery(QStringLiteral("z"));
    model->refresh();
    ASSERT_EQ(model->visibleProviders().size(), 2u);
    EXPECT_EQ(model->selectedIndex(), 1) << "clamped to the last row";

    model->setQuery(QStringLiteral("nothing matches this"));
    model->refresh();
    // With no rows the index is 0, not -1, so an index alone does not prove that a row is
    // selected.
    EXPECT_EQ(model->selectedIndex(), 0);
    model->moveSelectionDown();
    model->moveSelectionUp();
    EXPECT_EQ(model->selectedIndex(), 0);
}

TEST(HUDViewModelBatchCommand, ParsesTheWordBatchAndACount) {
    struct Row {
        const char* text;
        // Empty means the text is no batch command and stays an ordinary search.
        std::optional<int> rows;
    };
    // The first word must be exactly "batch", in any case, so "batches" and "batch7" are refused.
    // A whole number as second word is brought into 1 to 1000: -3 gives 1 and 5000 gives 1000. A
    // second word that isn't a whole number, such as 2.5, gives the default 10 instead of a
    // refusal, and words after the second are ignored.
    const std::vector<Row> rows{
        {"batch", 10},
        {"Batch 50", 50},
        {"batch 0", 1},
        {"batch -3", 1},
        {"batch 5000", 1000},
        {"batch many", 10},
        {"batches", std::nullopt},
        {"BATCH 7", 7},
        {"  batch\t25  \n", 25},
        {"batch 12 more words", 12},
        {"batch +8", 8},
        {"batch 1000", 1000},
        {"batch 1", 1},
        {"batch 99999999999999999999", 1000}, // beyond a 64-bit integer: still a whole number
        {"batch 2.5", 10},
        {"batch7", std::nullopt},
        {"email batch", std::nullopt},
        {"", std::nullopt},
        {" \t\n", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(HUDViewModel::parseBatchCommand(QString::fromUtf8(row.text)), row.rows)
            << '"' << row.text << '"';
    }
}

TEST_F(HUDViewModelTest, ABatchCommandWinsOverMatchingProviders) {
    auto model = makeViewModel();
    model->setQuery(QStringLiteral("batch 7"));
    model->refresh();
    // Without a matching row the test would prove nothing: there must be a sample that submit()
    // could have typed instead.
    ASSERT_FALSE(model->visibleProviders().empty()) << "\"Batch 7 Size\" matches the text";

    model->submit();
    // Lets a queued injection run if one was started, so that the empty lists below mean
    // something.
    QCoreApplication::processEvents();

    EXPECT_EQ(batchRequests, std::vector<int>{7});
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(keystrokes.posted.empty());
    EXPECT_TRUE(pasteboard.writes.empty());
}

TEST_F(HUDViewModelTest, CopyPutsExactlyTheShownSampleOnTheClipboardAndStaysOpen) {
    auto model = makeViewModel();
    model->setQuery(QStringLiteral("mail"));
    model->refresh();
    ASSERT_EQ(model->rows()[0].toMap().value("sample").toString(), QStringLiteral("mail-1"));

    model->copySelected();

    // A newly generated value would read mail-2.
    EXPECT_EQ(pasteboard.text(), QStringLiteral("mail-1")) << "the shown sample, not a new one";
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Copied."));
    EXPECT_EQ(closes, 0);

    // The failure must replace the "Copied." left by the first copy.
    pasteboard.failNextWrite = true;
    model->copySelected();
    EXPECT_EQ(model->statusMessage(),
              QStringLiteral("Unable to write generated text to the clipboard."));
}

// Mend: the hint used to flash by as the palette closed; it stays, with the page that explains
// how to allow direct typing one action away.
TEST_F(HUDViewModelTest, WithoutTrustReturnCopiesTheSampleStaysOpenAndOffersHelp) {
    trust.trusted = false;
    const QUrl help =
        QUrl::fromLocalFile(QStringLiteral("/usr/share/pelto/help/direct-typing.html"));
    // Built here because the help address is given at construction. It shares the fixture's trust
    // and URL opener, so switching trust off above and reading the opened addresses below both
    // work.
    AccessibilityPermissionService withHelp{trust, urlOpener, help};
    HUDViewModel model(registry, engine, withHelp, pasteboard, settings, {}, {});
    model.onClose = [this] { ++closes; };
    QSignalSpy started(&model, &HUDViewModel::injectionStarted);
    model.setQuery(QStringLiteral("uuid"));
    model.refresh();

    model.submit();
    QCoreApplication::processEvents();

    // Return falls back to a copy when trust is missing at the first check; compare the test where
    // trust is lost later, which copies nothing.
    EXPECT_EQ(pasteboard.text(), QStringLiteral("uuid-1"));
    EXPECT_FALSE(pasteboard.content().hasFormat(QString::fromLatin1(passwordManagerHintFormat)))
        << "a copy is the user's own value";
    EXPECT_EQ(model.statusMessage(),
              QStringLiteral("Copied. Run \"pelto doctor\" to see how this desktop lets Pelto "
                             "type."));
    EXPECT_TRUE(model.offersDirectTypingHelp());
    EXPECT_EQ(closes, 0) << "open, so the hint is read";
    EXPECT_EQ(started.count(), 0) << "no keys are held back for a paste that never comes";
    EXPECT_TRUE(keystrokes.posted.empty());
    EXPECT_EQ(trust.requests, 0) << "the palette copies instead of asking";

    model.openDirectTypingHelp();
    EXPECT_EQ(urlOpener.opened, std::vector<QUrl>{help});

    // Showing the palette again re-searches the same query, with new samples and no message.
    model.refresh();
    EXPECT_EQ(model.query(), QStringLiteral("uuid"));
    // The second UUID sample: refreshing draws again even when the query is unchanged.
    EXPECT_EQ(model.rows()[0].toMap().value("sample").toString(), QStringLiteral("uuid-2"));
    EXPECT_FALSE(model.hasStatusMessage());
    EXPECT_FALSE(model.offersDirectTypingHelp());
}

TEST_F(HUDViewModelTest, ReturnTypesTheShownSampleThenRestoresTheClipboardAndCloses) {
    auto model = makeViewModel();
    model->setQuery(QStringLiteral("email"));
    model->refresh();
    int prepared = 0;
    // The hook receives the paste as a function and chooses when it runs. This one runs it at once
    // and counts the call.
    model->onPreparePaste = [&](std::function<void()> paste) {
        ++prepared;
        paste();
    };
    QString pasted;
    // Read at the moment the chord is posted, the one point where the clipboard must hold the
    // sample; later it holds the user's text again.
    keystrokes.onPost = [&](PasteChord) { pasted = pasteboard.text().value_or(QString()); };

    model->submit();
    // The close is the signal to wait for: the clipboard has been restored by then.
    ASSERT_TRUE(waitFor([&] { return closes == 1; }));

    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(pasted, QStringLiteral("mail-1"));
    EXPECT_EQ(keystrokes.posted, std::vector<PasteChord>{PasteChord::controlV});
    EXPECT_EQ(pasteboard.text(), QStringLiteral("before")) << "restored after the paste";
    EXPECT_FALSE(model->hasStatusMessage());
}

TEST_F(HUDViewModelTest, PermissionLostBeforeTheInjectionPromptsAndStaysOpen) {
    auto model = makeViewModel();
    model->refresh();
    // The check said yes; by the time the engine asks, the permission is gone.
    model->onPreparePaste = [&](std::function<void()> paste) {
        // The hook runs between the model's own check and the engine's, so trust can be withdrawn
        // in that gap.
        trust.trusted = false;
        paste();
    };
    QSignalSpy failed(model.get(), &HUDViewModel::injectionFailed);

    model->submit();
    // The palette never closes on this path, so the failure signal is what ends the wait.
    ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));

    // The engine's refusal asks for permission once. The message lacks the word "Copied", since
    // nothing was written.
    EXPECT_EQ(trust.requests, 1);
    EXPECT_EQ(model->statusMessage(),
              QStringLiteral("Run \"pelto doctor\" to see how this desktop lets Pelto type."));
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(pasteboard.text(), QStringLiteral("before")) << "untouched";
}

TEST_F(HUDViewModelTest, OtherInjectionErrorsShowInTheFooterAndTheTextStaysOpen) {
    struct Row {
        const char* name;
        // Arranges the failure after the refresh, just before Return.
        std::function<void()> breakIt;
        QString message;
    };
    const std::vector<Row> rows{
        {"no paste event", [&] { keystrokes.fails = true; },
         QStringLiteral("Unable to create the paste keyboard event.")},
        {"clipboard refuses the value", [&] { pasteboard.failNextWrite = true; },
         QStringLiteral("Unable to write generated text to the clipboard.")},
    };
    for (const Row& row : rows) {
        // Rows share the fakes, so a keystroke failure set by one row must not reach the next.
        keystrokes.fails = false;
        // A new model for each row starts without a status from the previous one.
        auto model = makeViewModel();
        model->refresh();
        QSignalSpy failed(model.get(), &HUDViewModel::injectionFailed);
        row.breakIt();
        model->submit();
        ASSERT_TRUE(waitFor([&] { return failed.count() == 1; })) << row.name;
        EXPECT_EQ(model->statusMessage(), row.message) << row.name;
        EXPECT_EQ(closes, 0) << row.name;
        // Only a missing permission may prompt; these failures have other causes.
        EXPECT_EQ(trust.requests, 0) << row.name;
    }
}

// Mend: a double Return typed the value twice and left it on the clipboard. One Return, one
// value; the user's own content comes back.
TEST_F(HUDViewModelTest, ASecondReturnWhileTypingDoesNothing) {
    auto model = makeViewModel();
    model->setQuery(QStringLiteral("mail"));
    model->refresh();
    QSignalSpy started(model.get(), &HUDViewModel::injectionStarted);

    model->submit();
    // Checked before any event is processed: the flag must be up when submit() returns, or a
    // second Return already in the queue would start another injection.
    EXPECT_TRUE(model->injecting()) << "at once, before the next key is read";
    EXPECT_EQ(started.count(), 1);
    // Enough for the chord to be posted, but not for the restore, which comes after a delay. The
    // second submit() therefore falls into the middle of an injection.
    QCoreApplication::processEvents();
    ASSERT_EQ(keystrokes.posted.size(), 1u);
    model->submit();
    QCoreApplication::processEvents();
    EXPECT_EQ(keystrokes.posted.size(), 1u);
    EXPECT_EQ(started.count(), 1);

    ASSERT_TRUE(waitFor([&] { return closes == 1; }));
    // The flag drops again at the end, so the model isn't left blocked.
    EXPECT_FALSE(model->injecting());
    EXPECT_EQ(pasteboard.text(), QStringLiteral("before"));
}

// Outcomes the user must learn although the palette closes: said in the status and as a notice.
TEST_F(HUDViewModelTest, TypingThatCannotKeepTheClipboardOrFindsNoWindowSaysSo) {
    struct Row {
        const char* name;
        std::function<void()> arrange;
        QString message;
        // Paste chords expected: one if the value was typed, none if it was merely copied.
        int chords;
    };
    const std::vector<Row> rows{
        {"clipboard owner does not answer", [&] { pasteboard.ownerAnswers = false; },
         QStringLiteral("Typed. The earlier clipboard content could not be kept: the program "
                        "holding it did not answer."),
         1},
        {"target window gone", [&] { activeWindow.window.reset(); },
         QStringLiteral("Copied. The window you were typing in is gone; paste the value where you "
                        "need it."),
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows change the same fakes, so each one begins with an answering owner, a target
        // window and cleared counters.
        pasteboard.ownerAnswers = true;
        activeWindow.window = WindowIdentity{targetWindowId, {}, {}};
        keystrokes.posted.clear();
        closes = 0;
        auto model = makeViewModel();
        model->setQuery(QStringLiteral("mail"));
        model->refresh();
        QSignalSpy notices(model.get(), &HUDViewModel::notice);
        // Arranged after the search, so the trouble meets the injection and not the refresh.
        row.arrange();

        model->submit();
        // Both outcomes close the palette, unlike the errors above that keep it open.
        ASSERT_TRUE(waitFor([&] { return closes == 1; }));
        EXPECT_EQ(model->statusMessage(), row.message);
        ASSERT_EQ(notices.count(), 1);
        // The notice carries the same text as the status, which disappears with the palette.
        EXPECT_EQ(notices.front().front().toString(), row.message);
        EXPECT_EQ(keystrokes.posted.size(), std::size_t(row.chords));
        // The number is left open because every row draws another sample from the same provider.
        EXPECT_TRUE(pasteboard.text()->startsWith(QStringLiteral("mail-")))
            << "the value stays on the clipboard";
    }
}

TEST_F(HUDViewModelTest, WithoutResultsOnlyTheBatchCommandDoesAnything) {
    auto model = makeViewModel();
    model->setQuery(QStringLiteral("xyzzy"));
    model->refresh();
    ASSERT_TRUE(model->visibleProviders().empty());

    // Return, copy and a move with nothing selected must all be harmless.
    model->submit();
    model->copySelected();
    model->moveSelectionDown();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pasteboard.writes.empty());
    EXPECT_TRUE(keystrokes.posted.empty());
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(model->hasStatusMessage());

    // No refresh() follows: submit() reads the command from the query text itself, not from the
    // search results.
    model->setQuery(QStringLiteral("batch"));
    model->submit();
    EXPECT_EQ(batchRequests, std::vector<int>{10});
    EXPECT_EQ(closes, 1);
}

TEST_F(HUDViewModelTest, KeyboardCommandsOpenWorkspacesAndClose) {
    auto model = makeViewModel();
    model->openBatchWorkspace(); // Ctrl+B, the "Batch" button
    // No count was typed, so the default of ten rows applies, as for a bare "batch".
    EXPECT_EQ(batchRequests, std::vector<int>{10});
    EXPECT_EQ(closes, 1);
    model->openQuickWorkspace(); // Ctrl+Return
    EXPECT_EQ(quickRequests, 1);
    // The count runs on through the test: opening either workspace closes the palette too.
    EXPECT_EQ(closes, 2);
    model->close(); // Escape
    EXPECT_EQ(closes, 3);
}

TEST_F(HUDViewModelTest, AChangedGenerationLocaleRegeneratesTheSamples) {
    auto model = makeViewModel();
    model->setQuery(QStringLiteral("mail"));
    model->refresh();
    // Sets a status that the locale change must clear.
    model->copySelected();
    EXPECT_EQ(model->generationLocaleRaw(), QStringLiteral("en-US"));
    QSignalSpy localeChanged(model.get(), &HUDViewModel::generationLocaleChanged);

    // The model follows the settings store by itself: the new locale and sample are there as soon
    // as the call returns, without refresh().
    settings.setString(generationLocaleKey, "de-DE");
    EXPECT_EQ(model->generationLocaleRaw(), QStringLiteral("de-DE"));
    EXPECT_EQ(localeChanged.count(), 1);
    EXPECT_EQ(model->rows()[0].toMap().value("sample").toString(), QStringLiteral("mail-2"));
    EXPECT_FALSE(model->hasStatusMessage());

    // Neither write may regenerate: the sample would otherwise move on to mail-3.
    settings.setString(generationLocaleKey, "de-DE"); // the same value
    settings.setString("favoriteProviderIDs", "x");   // another key
    EXPECT_EQ(localeChanged.count(), 1);
    EXPECT_EQ(model->rows()[0].toMap().value("sample").toString(), QStringLiteral("mail-2"));

    // Removing the key counts as a change as well: the locale falls back to en-US and a third
    // sample is drawn.
    settings.remove(generationLocaleKey);
    EXPECT_EQ(model->generationLocaleRaw(), QStringLiteral("en-US"));
    EXPECT_EQ(model->rows()[0].toMap().value("sample").toString(), QStringLiteral("mail-3"));
}

TEST_F(HUDViewModelTest, StatusMessagesAreLogged) {
    // Created before the model, so the capture is running when the message is logged.
    LogCapture log;
    auto model = makeViewModel();
    model->refresh();
    // With an empty query the first row is selected, so there is something to copy.
    model->copySelected();
    EXPECT_TRUE(log.contains("palette", "Status: Copied."));
}

TEST(HUDViewModelTexts, UseTheDesktopsKeyNames) {
    // Never loaded: the texts checked here must not depend on any provider.
    RegistryManager registry{std::make_shared<FakeRegistryLoader>()};
    FakePasteboard pasteboard;
    FakeKeystrokePoster keystrokes;
    FakeTrustChecker trust;
    FakeActiveWindow activeWindow;
    FakeUrlOpener urlOpener;
    MemorySettingsStore settings;
    AccessibilityPermissionService permission{trust, urlOpener, QUrl()};
    InjectionEngine engine{permission, pasteboard, keystrokes, activeWindow, settings};
    HUDViewModel model(registry, engine, permission, pasteboard, settings, {}, {});

    QStringList chips;
    // Joins keys and label, so one comparison covers the wording and the order of the chips.
    for (const QVariant& chip : model.shortcutChips()) {
        chips << chip.toMap().value("keys").toString() + " " +
                     chip.toMap().value("label").toString();
    }
    EXPECT_EQ(chips, (QStringList{"⏎ Inject", "Ctrl+C Copy", "Ctrl+R Regen", "Ctrl+B Batch"}));
    EXPECT_EQ(model.rowAccessibilityHint(),
              QStringLiteral("Press Return to inject, Ctrl+C to copy"));
    EXPECT_EQ(model.searchPlaceholder(), QStringLiteral("Search templates or type batch"));
    EXPECT_EQ(model.rowAccessibleName("Email", "ada@example.com"),
              QStringLiteral("Email, ada@example.com"));
    EXPECT_EQ(model.rowAccessibleValue("ada@example.com", true),
              QStringLiteral("Selected. Sample ada@example.com"));
    EXPECT_EQ(model.rowAccessibleValue("ada@example.com", false),
              QStringLiteral("Sample ada@example.com"));

    // Titles capitalize the first letter and nothing else: dateTime reads "Datetime", not
    // "DateTime" or "Date Time".
    const std::vector<std::pair<MockCategory, const char*>> categories{
        {MockCategory::identity, "Identity"},
        {MockCategory::dateTime, "Datetime"},
        {MockCategory::numeric, "Numeric"},
        {MockCategory::custom, "Custom"}};
    for (const auto& [category, title] : categories) {
        EXPECT_EQ(HUDViewModel::categoryTitle(category), QString::fromLatin1(title));
    }
}

} // namespace
