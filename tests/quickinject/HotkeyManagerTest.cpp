/*
 * Checks how the two global chords are registered and how a press becomes a callback, over a fake
 * window system that records the calls and lets a test press a chord by its id. Id 1 belongs to
 * the palette and id 2 to the batch studio. Presses are queued and delivered by the event loop, so
 * a test runs processEvents before it counts. Failures are per chord: one that cannot be
 * registered sets a flag and logs a line, while the other goes on working.
 */
#include "quickinject/HotkeyManager.h"

#include "platform/fake/FakePlatform.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelto;

namespace {

class HotkeyManagerTest : public ::testing::Test {
protected:
    // Only sets the callbacks. Registration is left to each test, since some have to prepare a
    // failure first.
    void SetUp() override {
        manager.onHUDShortcut = [this] { ++hudPresses; };
        manager.onBatchStudioShortcut = [this] { ++batchPresses; };
    }

    // Declared before the manager that is built on it, and therefore destroyed after it.
    FakeGlobalShortcuts shortcuts;
    HotkeyManager manager{shortcuts, HotkeyManager::defaultHUDChord(),
                          HotkeyManager::defaultBatchChord()};
    int hudPresses = 0;
    int batchPresses = 0;
};

TEST_F(HotkeyManagerTest, RegistersBothShortcutsWithTheirIdsAndSignature) {
    manager.registerHotkeys();
    EXPECT_FALSE(manager.registrationFailed());
    ASSERT_EQ(shortcuts.registered.size(), 2u);
    // The fake keys its registrations by id, and at() throws if one is missing. The signature is
    // written out as a number, so a changed constant in the manager would fail here.
    const auto& [hudChord, hudId] = shortcuts.registered.at(1);
    EXPECT_EQ(hudChord.displayText(), QStringLiteral("Super+Shift+M"));
    EXPECT_EQ(hudId, (HotKeyID{0x50454C54u, 1}));
    const auto& [batchChord, batchId] = shortcuts.registered.at(2);
    EXPECT_EQ(batchChord.displayText(), QStringLiteral("Super+Shift+B"));
    EXPECT_EQ(batchId, (HotKeyID{0x50454C54u, 2}));
}

TEST_F(HotkeyManagerTest, RegisteringTwiceRegistersOnce) {
    manager.registerHotkeys();
    manager.registerHotkeys();
    // The second call finds everything in place and neither installs the handler nor asks for a
    // chord again.
    EXPECT_EQ(shortcuts.installCalls, 1);
    EXPECT_EQ(shortcuts.registerCalls, (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(HotkeyManagerTest, CallbacksRunFromTheEventLoopAfterThePress) {
    manager.registerHotkeys();
    shortcuts.press(1);
    EXPECT_EQ(hudPresses, 0) << "queued, not called inside the window system's handler";
    QCoreApplication::processEvents();
    EXPECT_EQ(hudPresses, 1);
    // Two presses before the loop runs give two callbacks; queued presses are not merged into one.
    shortcuts.press(2);
    shortcuts.press(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(batchPresses, 2);
    EXPECT_EQ(hudPresses, 1);
}

TEST_F(HotkeyManagerTest, UnknownIdsAndMissingCallbacksDoNothing) {
    manager.registerHotkeys();
    // The right signature with an id nobody registered, then a foreign signature with an unknown
    // id. Neither may reach a callback.
    shortcuts.deliver(HotKeyID{HotkeyManager::signature, 3});
    shortcuts.deliver(HotKeyID{fourCharCode("ABCD"), 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(hudPresses + batchPresses, 0);

    // Removed after registration, so the chord is still held and the press does arrive. An empty
    // callback has to be skipped, not called.
    manager.onHUDShortcut = nullptr;
    shortcuts.press(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(hudPresses, 0);
}

TEST_F(HotkeyManagerTest, UnregisterRemovesShortcutsThenHandlerAndRegisterWorksAgain) {
    manager.registerHotkeys();
    manager.unregisterHotkeys();
    // Each chord is given back once, in the order of registration, and the handler is removed
    // once.
    EXPECT_EQ(shortcuts.unregisterCalls, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(shortcuts.removeCalls, 1);
    EXPECT_TRUE(shortcuts.registered.empty());
    EXPECT_FALSE(manager.hasEventHandler() || manager.hasHUDHotKey() || manager.hasBatchHotKey());
    // A press after unregistering finds no handler, so nothing is queued for the loop to deliver.
    shortcuts.press(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(hudPresses, 0);

    manager.unregisterHotkeys(); // nothing left: harmless
    EXPECT_EQ(shortcuts.removeCalls, 1);

    // Unregistering leaves the manager ready for another round, with its chords and callbacks
    // kept.
    manager.registerHotkeys();
    EXPECT_EQ(shortcuts.registered.size(), 2u);
    shortcuts.press(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(hudPresses, 1);
}

TEST_F(HotkeyManagerTest, OneShortcutFailingLeavesTheOtherWorking) {
    struct Row {
        const char* name;
        std::uint32_t failingId;
        std::uint32_t workingId;
        const char* logged;
    };
    // The fake refuses the failing id with status 10, and the log line has to repeat both the id
    // and that status.
    const std::vector<Row> rows{
        {"palette chord held elsewhere", 1, 2, "Failed to register hotkey id 1 (status: 10)"},
        {"batch chord held elsewhere", 2, 1, "Failed to register hotkey id 2 (status: 10)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Hides the fixture's objects with fresh ones for each row, so the flag and the
        // registrations of the first row cannot colour the second.
        FakeGlobalShortcuts shortcuts;
        shortcuts.registerStatus[row.failingId] = 10;
        HotkeyManager manager(shortcuts, HotkeyManager::defaultHUDChord(),
                              HotkeyManager::defaultBatchChord());
        QSignalSpy changed(&manager, &HotkeyManager::registrationFailedChanged);
        int presses = 0;
        manager.onHUDShortcut = [&] { ++presses; };
        manager.onBatchStudioShortcut = [&] { ++presses; };
        LogCapture log;

        manager.registerHotkeys();
        EXPECT_TRUE(manager.registrationFailed());
        // The spy was set up before registering, so it sees the one change from false to true.
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(shortcuts.registered.count(row.workingId), 1u);
        EXPECT_EQ(shortcuts.registered.count(row.failingId), 0u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::error);
        EXPECT_EQ(log.lines()[0].category, "hotkey");
        EXPECT_EQ(log.lines()[0].message, row.logged);

        shortcuts.press(row.workingId);
        QCoreApplication::processEvents();
        // Both callbacks raise the same counter, so 1 means that the working chord ran its
        // callback once and the refused one added nothing.
        EXPECT_EQ(presses, 1);
    }
}

// The handler and the chords fail separately: without a handler the flag is set and the status
// logged, yet both registrations are still attempted.
TEST_F(HotkeyManagerTest, AHandlerThatCannotBeInstalledIsLoggedAndTheShortcutsStillRegister) {
    LogCapture log;
    shortcuts.installStatus = GlobalShortcuts::noWindowSystem;
    manager.registerHotkeys();
    EXPECT_TRUE(manager.registrationFailed());
    EXPECT_FALSE(manager.hasEventHandler());
    EXPECT_EQ(shortcuts.registered.size(), 2u);
    EXPECT_TRUE(log.contains("hotkey", "Failed to install hotkey event handler (status: -1)"));
}

TEST_F(HotkeyManagerTest, ANewRegistrationStartsWithoutTheOldFailure) {
    shortcuts.registerStatus[1] = 10;
    manager.registerHotkeys();
    EXPECT_TRUE(manager.registrationFailed());
    // Clears the first round completely, so the next one registers both chords again instead of
    // finding the second still held.
    manager.unregisterHotkeys();
    shortcuts.registerStatus.clear(); // the other client let go of the chord
    manager.registerHotkeys();
    // The flag tells of the latest registration only, so a success takes the old failure back.
    EXPECT_FALSE(manager.registrationFailed());
    EXPECT_EQ(shortcuts.registered.size(), 2u);
}

} // namespace
