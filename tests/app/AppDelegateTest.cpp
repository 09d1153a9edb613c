/*
 * Takes the application delegate through launch and termination on a fake platform, and checks
 * what is started and what is undone. The environment picks the path: with a test-runner marker
 * set, launching logs two lines and stops, and without one the coordinator and the app services
 * are built. Those variables belong to the whole process, so tests set them before launching and
 * the fixture's destructor puts the marker back. The platform owns the fakes, and the fixture
 * keeps plain pointers to those that a test steers or inspects.
 */
#include "app/AppDelegate.h"

#include "platform/fake/FakePlatform.h"
#include "support/FakeRegistryLoader.h"
#include "support/LogCapture.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using namespace pelto;

namespace {

// The delegate over fakes, with or without the test-runner markers in the environment.
class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegateTest() {
        platform.name = QStringLiteral("fake");
        platform.pasteboard = std::make_unique<FakePasteboard>();
        platform.keystrokes = std::make_unique<FakeKeystrokePoster>();
        auto trust = std::make_unique<FakeTrustChecker>();
        // The pointer is taken before the move, because the local unique_ptr is null afterwards.
        // It stays valid as long as the platform holds the checker.
        trustChecker = trust.get();
        platform.trust = std::move(trust);
        auto shortcuts = std::make_unique<FakeGlobalShortcuts>();
        fakeShortcuts = shortcuts.get();
        platform.shortcuts = std::move(shortcuts);
        auto activeWindow = std::make_unique<FakeActiveWindow>();
        // Another application's field has the focus, so a paste has somewhere to go.
        activeWindow->window =
            WindowIdentity{42, QStringLiteral("zenity"), QStringLiteral("Zenity")};
        platform.activeWindow = std::move(activeWindow);
        platform.urlOpener = std::make_unique<FakeUrlOpener>();
        platform.settings = std::make_unique<MemorySettingsStore>();
        loader->set({fixedProvider(1, "Email", "mail-")});
    }
    // Runs after a failed test too, so the next one starts with PELTO_UNDER_TEST set and the other
    // marker absent, whatever this one did.
    ~AppDelegateTest() override {
        qputenv("PELTO_UNDER_TEST", "1");
        qunsetenv("XCTestConfigurationFilePath");
    }

    // The registry manager is passed as a factory, so the delegate decides when to build it. The
    // lambda captures the fixture, which outlives a delegate that is local to a test.
    std::unique_ptr<AppDelegate> makeDelegate() {
        return std::make_unique<AppDelegate>(
            platform, notifications, [this] { return std::make_unique<RegistryManager>(loader); });
    }

    Platform platform;
    FakeTrustChecker* trustChecker = nullptr;
    FakeGlobalShortcuts* fakeShortcuts = nullptr;
    NotificationCenter notifications;
    // Shared, because the factory hands it to the registry manager while the fixture keeps its own
    // hold on it.
    std::shared_ptr<FakeRegistryLoader> loader = std::make_shared<FakeRegistryLoader>();
};

TEST_F(AppDelegateTest, UnderATestRunnerNothingStarts) {
    for (const char* marker : {"PELTO_UNDER_TEST", "XCTestConfigurationFilePath"}) {
        SCOPED_TRACE(marker);
        // Clearing this first isolates the markers. The first round sets it again, and the second
        // leaves only XCTestConfigurationFilePath, so each is shown to be enough alone.
        qunsetenv("PELTO_UNDER_TEST");
        qputenv(marker, "/tmp/x.xctestconfiguration");
        EXPECT_TRUE(AppDelegate::isRunningTests());
        LogCapture log;
        auto delegate = makeDelegate();
        delegate->applicationDidFinishLaunching();
        // Terminating has to work after a launch that built nothing, and the exact list below
        // shows that it adds no lifecycle line.
        delegate->applicationWillTerminate();
        EXPECT_EQ(log.messages("lifecycle"),
                  (std::vector<std::string>{"Pelto launched",
                                            "Skipping runtime services while running tests"}));
        EXPECT_FALSE(delegate->hasCoordinator());
        // Termination empties the registered shortcuts anyway, so the calls are checked to show
        // that none was ever made.
        EXPECT_TRUE(fakeShortcuts->registerCalls.empty());
        qunsetenv(marker);
    }
}

TEST_F(AppDelegateTest, OutsideTestsItStartsTheCoordinatorAndTearsItDown) {
    qunsetenv("PELTO_UNDER_TEST");
    qunsetenv("XCTestConfigurationFilePath");
    ASSERT_FALSE(AppDelegate::isRunningTests());
    // Set before launching, which reports the permission. Missing trust does not stop the launch:
    // the coordinator and both shortcuts are still expected below.
    trustChecker->trusted = false;
    LogCapture log;
    auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();

    ASSERT_TRUE(delegate->hasCoordinator());
    EXPECT_NE(delegate->coordinator().statusItem(), nullptr);
    EXPECT_EQ(fakeShortcuts->registered.size(), 2u);
    EXPECT_TRUE(log.contains("lifecycle", "Pelto launched"));
    EXPECT_TRUE(log.contains("lifecycle", "Accessibility permission missing on fake: values are "
                                          "copied instead of typed"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate->registryManager().providers().size() == 1; },
                                10000));
    // The product kit: its services, its tray items and the welcome on a first start.
    ASSERT_NE(delegate->services(), nullptr);
    EXPECT_FALSE(log.contains("lifecycle", "AppServices init failed"));
    EXPECT_TRUE(
        delegate->services()->presenter().window(QStringLiteral("qrvworks.pelto.first-run")));
    // The About entry comes from the app services, not from the coordinator's own five entries, so
    // finding it shows that the two were joined.
    const QStringList items = [&] {
        QStringList titles;
        for (const QAction* action : delegate->coordinator().menu()->actions()) {
            titles << action->text();
        }
        return titles;
    }();
    EXPECT_TRUE(items.contains(QStringLiteral("About Pelto"))) << items.join(", ").toStdString();

    // The coordinator object outlives termination and can still be queried; its shortcuts and tray
    // icon are what go.
    delegate->applicationWillTerminate();
    EXPECT_TRUE(fakeShortcuts->registered.empty());
    EXPECT_EQ(delegate->coordinator().statusItem(), nullptr);
}

TEST_F(AppDelegateTest, StartedAtLoginItStartsQuietly) {
    qunsetenv("PELTO_UNDER_TEST");
    auto delegate = makeDelegate();
    // Must come before launching, which decides about the welcome. The services are built as
    // usual, and only the first-run window stays away.
    delegate->setLaunchedAtLogin(true);
    delegate->applicationDidFinishLaunching();
    ASSERT_NE(delegate->services(), nullptr);
    EXPECT_FALSE(
        delegate->services()->presenter().window(QStringLiteral("qrvworks.pelto.first-run")));
    delegate->applicationWillTerminate();
}

TEST_F(AppDelegateTest, TerminatingRestoresAPendingPaste) {
    qunsetenv("PELTO_UNDER_TEST");
    auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    auto& pasteboard = static_cast<FakePasteboard&>(*platform.pasteboard);
    pasteboard.writeFromElsewhere(PasteboardContent::fromText(QStringLiteral("the user's")));
    // No event loop runs between this call and termination, so the paste is still pending when the
    // app ends.
    const auto future = delegate->injectionEngine().inject(QStringLiteral("value"));
    delegate->applicationWillTerminate();
    // Terminating has to complete the paste before it returns, since no event loop runs afterwards
    // to put the user's text back.
    EXPECT_TRUE(future.isFinished());
    EXPECT_EQ(pasteboard.text(), QStringLiteral("the user's"));
}

} // namespace
