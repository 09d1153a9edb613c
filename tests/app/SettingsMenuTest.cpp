/*
 * Runs a coordinator on fake desktop services and checks that its menu offers Settings only once a
 * handler for opening them is set, and that choosing the entry calls it.
 */
#include "app/AppCoordinator.h"
#include "support/FakeDesktop.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace pelto;

TEST(SettingsMenu, OfferedAboveQuitOnlyWhenTheAppHasASettingsWindow) {
    FakeDesktop desktop;
    NotificationCenter notifications;
    const auto titles = [](const QMenu* menu) {
        QStringList result;
        for (const QAction* action : menu->actions()) {
            result << (action->isSeparator() ? QStringLiteral("---") : action->text());
        }
        return result;
    };
    AppCoordinator coordinator(desktop.registry, desktop.permission, desktop.engine,
                               desktop.pasteboard, desktop.shortcuts, desktop.activeWindow,
                               desktop.settings, notifications, {});
    coordinator.start();
    EXPECT_FALSE(titles(coordinator.menu()).contains("Settings..."));

    int opened = 0;
    coordinator.onOpenSettings = [&opened] { ++opened; };
    // The handler was set after start(), so the menu is built again before it is read.
    coordinator.rebuildMenu();
    const QStringList entries = titles(coordinator.menu());
    // Ends the test unless entries 3 to 5 are the last ones, so at(4) below is Settings.
    ASSERT_EQ(entries.mid(3), (QStringList{"---", "Settings...", "Quit Pelto"}));
    coordinator.menu()->actions().at(4)->trigger();
    EXPECT_EQ(opened, 1);
    coordinator.teardown();
}
