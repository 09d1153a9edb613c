/*
 * Drives a coordinator wired to fakes and checks the tray menu, quick generation, shortcuts,
 * palette and window requests that come out of it. The fixture inherits the registry, pasteboard,
 * shortcuts and settings fakes, and records what is posted to its notification center. A typical
 * test builds the coordinator, calls start() and waits for the registry, because providers arrive
 * later than start() returns and the menu is rebuilt after them. Failures and settings are planted
 * in the fakes first, then the outcome is read from the tooltip, the log, the pasteboard or the
 * recorded posts.
 */
#include "app/AppCoordinator.h"

#include "platform/fake/FakePlatform.h"
#include "support/FakeDesktop.h"
#include "support/FakeRegistryLoader.h"
#include "support/LogCapture.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace pelto;

namespace {

// One recorded notification. The value is an invalid QVariant when the request carries no payload.
struct Posted {
    QString name;
    QVariant value;
};

// As a base class, FakeDesktop is constructed before the members below and destroyed after them. A
// coordinator local to a test body is gone before either.
class AppCoordinatorTest : public ::testing::Test, protected FakeDesktop {
protected:
    // The prefixes tell which provider made a value: "mail-1" can only come from Email. The
    // ampersand in the second title exercises the escaping of menu texts.
    AppCoordinatorTest() {
        loader->set({fixedProvider(1, "Email", "mail-"), fixedProvider(2, "Salt & Pepper", "sp-"),
                     fixedProvider(3, "UUID", "id-")});
        // With no context object the lambda runs directly inside the post, so the record is
        // complete when the posting call returns. This connection also counts as a listener, which
        // is why the test for requests without receivers needs another center.
        QObject::connect(&notifications, &NotificationCenter::posted,
                         [this](const QString& name, const QVariant& value) {
                             posted.push_back({name, value});
                         });
    }

    // Leaves start() to the test. Settings must be filled in before this call, because the key
    // chords are already resolved when the constructor returns.
    std::unique_ptr<AppCoordinator> makeCoordinator(AppCoordinator::Options options = {}) {
        return std::make_unique<AppCoordinator>(registry, permission, engine, pasteboard, shortcuts,
                                                activeWindow, settings, notifications, options);
    }

    // Runs the event loop while it polls, for up to 10 seconds. It compares only the count, so it
    // returns at once when a reload swaps three providers for three others. On a timeout the
    // ASSERT leaves just this helper and the caller's body goes on.
    void waitForProviders(std::size_t count) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return registry.providers().size() == count; }, 10000));
        // Delivers what is still queued when the count first matches, so reactions to the load are
        // not left pending when the test reads the menu.
        QCoreApplication::processEvents();
    }

    static QStringList titles(const QMenu* menu) {
        QStringList result;
        for (const QAction* action : menu->actions()) {
            result << (action->isSeparator() ? QStringLiteral("---") : action->text());
        }
        return result;
    }

    // Depends on the menu's order: Quick Generate is the third entry, index 2. The tests ask for
    // the submenu again after a load instead of keeping the pointer across a rebuild.
    static QMenu* quickGenerateMenu(const QMenu* menu) { return menu->actions().at(2)->menu(); }

    NotificationCenter notifications;
    std::vector<Posted> posted;
};

// Looks at the menu twice, as start() leaves it and after the load. Nothing before the wait may
// run the event loop, or the loading placeholder could already be replaced.
TEST_F(AppCoordinatorTest, StartShowsTheMenuLoadsTheRegistryAndRebuildsTheMenu) {
    LogCapture log;
    auto coordinator = makeCoordinator();
    coordinator->start();

    ASSERT_TRUE(coordinator->statusItem());
    EXPECT_EQ(coordinator->statusItem()->toolTip(), QStringLiteral("Pelto"));
    EXPECT_TRUE(coordinator->statusItemTitle().isEmpty()) << "the glyph ships with the app";
    EXPECT_FALSE(coordinator->statusItem()->icon().isNull());
    ASSERT_TRUE(coordinator->menu());
    EXPECT_EQ(coordinator->statusItem()->contextMenu(), coordinator->menu());
    EXPECT_EQ(titles(coordinator->menu()), (QStringList{"Open Pelto", "Quick Inject Palette",
                                                        "Quick Generate", "---", "Quit Pelto"}));
    EXPECT_TRUE(coordinator->menu()->actions().at(4)->shortcut().isEmpty())
        << "a tray menu's key hint would promise a key that works nowhere";
    const QMenu* loading = quickGenerateMenu(coordinator->menu());
    // One disabled entry holds the place, so there is nothing to trigger until a provider exists.
    ASSERT_EQ(loading->actions().size(), 1);
    EXPECT_EQ(loading->actions()[0]->text(), QStringLiteral("Loading Providers..."));
    EXPECT_FALSE(loading->actions()[0]->isEnabled());

    waitForProviders(3);
    EXPECT_TRUE(log.contains("coordinator", "Registry loaded with 3 providers"));
    const QMenu* providers = quickGenerateMenu(coordinator->menu());
    // Qt takes a single & in an action's text as the mark of a mnemonic. "Salt & Pepper" therefore
    // has to be stored as "Salt && Pepper" to be displayed with one ampersand.
    EXPECT_EQ(titles(providers), (QStringList{"Email", "Salt && Pepper", "UUID"}))
        << "registry order; & is not a mnemonic";
    // The action's data holds the provider's id as uppercase UUID text, which ties a triggered
    // item to its provider independently of title and position.
    EXPECT_EQ(providers->actions()[0]->data().toString(),
              QString::fromStdString(registry.providers()[0].id.uppercaseString()));
    for (const QAction* item : providers->actions()) {
        EXPECT_TRUE(item->isEnabled());
    }
}

TEST_F(AppCoordinatorTest, ANewProviderAppearsInQuickGenerate) {
    auto coordinator = makeCoordinator();
    coordinator->start();
    waitForProviders(3);
    // Id 4 takes the place of id 2, so the list changes while its size stays at three.
    loader->set({fixedProvider(1, "Email", "mail-"), fixedProvider(4, "Ticket Code", "t-"),
                 fixedProvider(3, "UUID", "id-")});
    registry.reload();
    waitForProviders(3);
    // The count was three before the reload too, so the wait above proves nothing about the new
    // list. Only the menu's content shows that the rebuild has happened.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return titles(quickGenerateMenu(coordinator->menu())).contains("Ticket Code"); },
        10000));
    EXPECT_EQ(titles(quickGenerateMenu(coordinator->menu())),
              (QStringList{"Email", "Ticket Code", "UUID"}));
}

// A glyph path that does not exist forces the fallback: the title becomes the app's name, where
// the start test finds it empty. The icon must not be null in either case, or the tray would have
// nothing to show.
TEST_F(AppCoordinatorTest, WithoutTheGlyphTheIconShowsTheTitle) {
    auto coordinator = makeCoordinator({QStringLiteral(":/nowhere/MenubarGlyph.png")});
    coordinator->start();
    EXPECT_EQ(coordinator->statusItemTitle(), QStringLiteral("Pelto"));
    EXPECT_FALSE(coordinator->statusItem()->icon().isNull());
}

TEST_F(AppCoordinatorTest, QuickGenerateCopiesOneValueAndSaysSo) {
    LogCapture log;
    auto coordinator = makeCoordinator();
    coordinator->start();
    waitForProviders(3);
    QAction* email = quickGenerateMenu(coordinator->menu())->actions()[0];

    email->trigger();
    // No wait is needed after trigger(): the copy, the tooltip and the log line are all done when
    // it returns.
    EXPECT_EQ(pasteboard.text(), QStringLiteral("mail-1"));
    EXPECT_EQ(coordinator->statusItem()->toolTip(), QStringLiteral("Email copied to clipboard"));
    EXPECT_TRUE(log.contains("coordinator", "Quick generated Email"));

    // The fake fails one write and then works again. The second trigger must replace the success
    // tooltip, so the user is not left with a message about the earlier copy.
    pasteboard.failNextWrite = true;
    email->trigger();
    EXPECT_EQ(coordinator->statusItem()->toolTip(), QStringLiteral("Could not copy Email"));
    // Guards the back() calls below, which are undefined on an empty list.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().level, LogLevel::error);
    EXPECT_EQ(log.lines().back().message, "Quick generate failed to write Email to clipboard");
}

// Feeds quickGenerate() actions that a current menu would not contain. The last row is a
// well-formed UUID with no provider behind it, as an item has when it outlives its provider.
TEST_F(AppCoordinatorTest, StaleOrMalformedItemsDoNothing) {
    auto coordinator = makeCoordinator();
    coordinator->start();
    waitForProviders(3);
    struct Row {
        const char* name;
        QVariant data;
    };
    const std::vector<Row> rows{
        {"no data", QVariant()},
        {"not a text", QVariant(42)},
        {"not a UUID", QVariant(QStringLiteral("email"))},
        {"a provider that is gone",
         QVariant(QStringLiteral("20000000-0000-4000-8000-0000000000FF"))},
    };
    for (const Row& row : rows) {
        QAction item;
        item.setData(row.data);
        coordinator->quickGenerate(&item);
        // The list of writes is not cleared between rows, so after a failure the later rows fail
        // as well; the first name reported is the culprit.
        EXPECT_TRUE(pasteboard.writes.empty()) << row.name;
    }
    coordinator->quickGenerate(nullptr);
    // The tooltip still has its starting text, so a rejected item, null included, gives neither a
    // success nor a failure message.
    EXPECT_EQ(coordinator->statusItem()->toolTip(), QStringLiteral("Pelto"));
}

// Walks the palette shortcut through open, close and open again, then tries the batch shortcut.
// Events are processed after each press, so the test does not depend on the handler acting within
// press() itself.
TEST_F(AppCoordinatorTest, ShortcutsToggleThePaletteAndOpenTheBatchWorkspaceWithTenRows) {
    LogCapture log;
    auto coordinator = makeCoordinator();
    coordinator->start();
    EXPECT_EQ(shortcuts.registered.size(), 2u);
    EXPECT_FALSE(coordinator->hotkeyManager().registrationFailed());

    EXPECT_EQ(coordinator->hudWindowController(), nullptr) << "created on first use";
    shortcuts.press(HotkeyManager::hudHotKeyID);
    QCoreApplication::processEvents();
    ASSERT_TRUE(coordinator->hudWindowController());
    EXPECT_TRUE(coordinator->hudWindowController()->isVisible());
    EXPECT_TRUE(log.contains("coordinator", "Quick Inject Palette shown"));
    HUDWindowController* palette = coordinator->hudWindowController();
    shortcuts.press(HotkeyManager::hudHotKeyID);
    QCoreApplication::processEvents();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(log.contains("coordinator", "Quick Inject Palette closed"));
    shortcuts.press(HotkeyManager::hudHotKeyID);
    QCoreApplication::processEvents();
    EXPECT_EQ(coordinator->hudWindowController(), palette) << "kept between showings";
    EXPECT_TRUE(palette->isVisible());
    // The palette is open at this point, so this call closes it before the other shortcut is
    // tried.
    coordinator->togglePalette();

    shortcuts.press(HotkeyManager::batchHotKeyID);
    QCoreApplication::processEvents();
    // Showing and hiding the palette posts nothing, so the batch request is the first and only
    // entry. A key press carries no number, hence the fixed ten rows.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, QStringLiteral("PeltoOpenBatch"));
    EXPECT_EQ(posted[0].value, QVariant(10));
    EXPECT_TRUE(log.contains("coordinator", "Posted PeltoOpenBatch with 10 rows"));
}

TEST_F(AppCoordinatorTest, ThePalettePostsItsRequestsThroughTheCoordinator) {
    auto coordinator = makeCoordinator();
    coordinator->start();
    waitForProviders(3);
    coordinator->showPalette();
    // This reference is used across several hides and shows, which works because the controller is
    // kept between showings.
    HUDViewModel& palette = coordinator->hudWindowController()->viewModel();

    // The row count comes out of the typed text: "batch 25" is submitted, and the coordinator
    // posts the batch request with the value 25 and hides the palette.
    palette.setQuery(QStringLiteral("batch 25"));
    palette.refresh();
    palette.submit();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, QStringLiteral("PeltoOpenBatch"));
    EXPECT_EQ(posted[0].value, QVariant(25));
    EXPECT_FALSE(coordinator->hudWindowController()->isVisible());

    coordinator->showPalette();
    palette.openQuickWorkspace(); // Ctrl+Return
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].name, QStringLiteral("PeltoOpenQuick"));
    EXPECT_FALSE(coordinator->hudWindowController()->isVisible());

    coordinator->showPalette();
    // Teardown closes the palette but keeps its controller, so it can still be queried. The tray
    // icon and the menu, in contrast, are null afterwards.
    coordinator->teardown();
    EXPECT_FALSE(coordinator->hudWindowController()->isVisible()) << "closed at termination";
}

// The status is planted before start(), which does the registering, and applies to the palette's
// hotkey id alone. The failure does not stop the start: the palette still opens by other means and
// explains the conflict in its status text.
TEST_F(AppCoordinatorTest, APaletteShortcutHeldElsewhereIsToldInThePalette) {
    shortcuts.registerStatus[HotkeyManager::hudHotKeyID] = 10; // BadAccess: another client has it
    auto coordinator = makeCoordinator();
    coordinator->start();
    waitForProviders(3);
    coordinator->showPalette(); // from the tray menu
    EXPECT_EQ(coordinator->hudWindowController()->viewModel().statusText(),
              QStringLiteral("Super+Shift+M is used by another application; Pelto takes it as "
                             "soon as it is free."));
    coordinator->teardown();
}

TEST_F(AppCoordinatorTest, RequestsWithoutReceiversAreLogged) {
    NotificationCenter lonely;
    LogCapture log;
    // Built directly because makeCoordinator() would pass the fixture's center, which has a
    // listener. There is no start(), so these requests need neither a tray icon nor providers.
    AppCoordinator coordinator(registry, permission, engine, pasteboard, shortcuts, activeWindow,
                               settings, lonely, {});
    coordinator.openBatch(25);
    coordinator.openQuick();
    EXPECT_TRUE(
        log.contains("coordinator", "Posted PeltoOpenBatch with 25 rows; nothing listens yet"));
    EXPECT_TRUE(log.contains("coordinator", "Posted PeltoOpenQuick; nothing listens yet"));
}

// The same menu entry takes one of two routes: without a main window it posts a request, and with
// one it restores that window and posts nothing.
TEST_F(AppCoordinatorTest, OpenPeltoRestoresTheMainWindowOrAsksForQuickInject) {
    auto coordinator = makeCoordinator();
    coordinator->openPeltoFromMenu();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, QStringLiteral("PeltoOpenQuick"));
    EXPECT_FALSE(posted[0].value.isValid());

    QWindow mainWindow;
    mainWindow.show();
    // A minimized window still reports isVisible() as true in Qt, so the cleared state flag below
    // is what shows the restore.
    mainWindow.setWindowStates(Qt::WindowMinimized);
    coordinator->setMainWindow(&mainWindow);
    coordinator->openPeltoFromMenu();
    EXPECT_FALSE(mainWindow.windowStates() & Qt::WindowMinimized);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(posted.size(), 1u) << "the window was there: no request";
}

TEST_F(AppCoordinatorTest, TeardownReleasesShortcutsAndTheTrayIcon) {
    auto coordinator = makeCoordinator();
    coordinator->start();
    waitForProviders(3);
    coordinator->teardown();
    EXPECT_TRUE(shortcuts.registered.empty());
    EXPECT_FALSE(shortcuts.handlerInstalled);
    EXPECT_EQ(coordinator->statusItem(), nullptr);
    EXPECT_EQ(coordinator->menu(), nullptr);
    registry.reload(); // a late provider change finds no menu to rebuild
    waitForProviders(3);
    // The wait above can return at once, since the count is three before and after the reload.
    // These 50 ms give the late change time to reach the coordinator while it is still alive.
    QTest::qWait(50);
    EXPECT_EQ(coordinator->menu(), nullptr);
}

// One usable and one unusable setting show that the two are judged separately: the first chord is
// taken over, while the second falls back to its default and is logged. No start() is needed for
// this.
TEST_F(AppCoordinatorTest, ShortcutsComeFromTheSettings) {
    settings.setString(HotkeyManager::hudShortcutKey, "Ctrl+Alt+P");
    settings.setString(HotkeyManager::batchShortcutKey, "not a chord at all");
    // Has to exist before the coordinator, because the warning is logged during construction.
    LogCapture log;
    auto coordinator = makeCoordinator();
    EXPECT_EQ(coordinator->hotkeyManager().hudChord().displayText(), QStringLiteral("Ctrl+Alt+P"));
    EXPECT_EQ(coordinator->hotkeyManager().batchChord(), HotkeyManager::defaultBatchChord());
    EXPECT_TRUE(log.contains("coordinator", "Ignoring the batchShortcut setting \"not a chord at "
                                            "all\": not a key chord; using Super+Shift+B"));
}

} // namespace
