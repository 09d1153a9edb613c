/*
 * Drives the data manager inside the real Settings sheet: 230 providers are put in the registry,
 * the window is opened at its settings, and the list, the footer and the provider builder are then
 * read or driven. QML items are found by object name, first the manager under the window's content
 * item and then its parts under the manager. The builder is driven through its view model, and the
 * window serves to check and picture the result. Screenshots are written only when
 * PELTO_TEST_ARTIFACTS names a folder.
 */
#include "SettingsFixture.h"
#include "app/MainWindowController.h"
#include "app/settings/DataManagerViewModel.h"
#include "app/view/RootViewModel.h"
#include "engine/BuiltInMockProviderLoader.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

using namespace pelto;
using namespace settings_fixture;

namespace {

// By object name among the window's items, the open sheets (in the window's overlay) included.
QQuickItem* find(QQuickItem* item, const QString& name) {
    // The search is depth first over the visual tree and the item itself counts, so the first
    // match in that order wins when a name occurs twice.
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = find(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Inside the data manager, which the Settings sheet holds.
QQuickItem* find(QQuickView& window, const char* name) {
    // Starting at the manager keeps out items of the same name elsewhere, as the main window has a
    // "providerList" too. The result is null until the manager exists, so callers can poll with
    // it.
    QQuickItem* manager = find(window.contentItem(), QStringLiteral("dataManager"));
    return manager ? find(manager, QString::fromLatin1(name)) : nullptr;
}

void saveArtifact(QQuickView& window, const QString& name) {
    const QString folder = QString::fromUtf8(qgetenv("PELTO_TEST_ARTIFACTS"));
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(window.grabWindow().save(folder + "/" + name));
    }
}

} // namespace

TEST(DataManagerView, LoadsAndVirtualisesALongProviderList) {
    FakeDesktop desktop;
    std::vector<AnyMockProvider> providers = builtInProviders();
    // Tops up the built-in providers to exactly 230, however many there are below that. With 30
    // built-ins, n would run from 1 to 200 and the first argument from 101 to 300.
    for (int n = 1; providers.size() < 230; ++n) {
        providers.push_back(
            provider(100 + n, "Extra " + std::to_string(n), "value", MockCategory::custom, false));
    }
    desktop.loader->set(providers);
    ASSERT_TRUE(desktop.loadRegistry());
    // Written before the window is made, so that it does not start on the first-run page.
    desktop.settings.setString(RootViewModel::onboardingKey, "true");
    NotificationCenter notifications;
    MainWindowController controller(MainWindowController::Services{
        desktop.registry, desktop.engine, desktop.permission, desktop.pasteboard, desktop.settings,
        desktop.activeWindow, notifications});
    controller.openSettings();
    ASSERT_TRUE(controller.window());
    QQuickView& window = *controller.window();
    ASSERT_TRUE(window.rootObject()) << "the root view failed to load";
    EXPECT_TRUE(window.errors().isEmpty());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(window, "providerList") != nullptr; }, 5000))
        << "the Settings sheet shows the data manager";
    QQuickItem* list = find(window, "providerList");
    ASSERT_TRUE(list);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 230; }, 5000))
        << list->property("count").toInt();
    // A list view parents its rows to its content item, so the children there count the rows that
    // were really created. The bound of 40 is far below 230 yet leaves room for rows kept just off
    // screen.
    auto* content = qvariant_cast<QQuickItem*>(list->property("contentItem"));
    ASSERT_TRUE(content);
    EXPECT_LT(content->childItems().size(), 40) << "only the rows on screen exist";

    QQuickItem* footer = find(window, "footerText");
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->property("text").toString(), "230 providers loaded from local sources.");
    saveArtifact(window, "data-manager-offscreen.png");

    // The builder with a composite under way, scrolled into view.
    auto& builder = *controller.dataManagerViewModel()->builder();
    builder.setKind(CustomProviderBuilderViewModel::Kind::composite);
    builder.setName("Handle");
    // Each provider token takes three steps in this order: search, choose, add. The composite ends
    // up as the entry chosen for "first", the literal "." and the entry chosen for "last".
    builder.setProviderSearch("first");
    builder.choosePickerEntry(1);
    builder.addProviderToken();
    builder.setLiteral(".");
    builder.addLiteral();
    builder.setProviderSearch("last");
    builder.choosePickerEntry(1);
    builder.addProviderToken();
    QQuickItem* scroller = find(window, "scroller");
    ASSERT_TRUE(scroller);
    auto* flickable = qvariant_cast<QQuickItem*>(scroller->property("contentItem"));
    ASSERT_TRUE(flickable);
    QQuickItem* chips = find(window, "segmentChips");
    ASSERT_TRUE(chips);
    EXPECT_TRUE(chips->isVisible());
    // Mapped into the scrolled content, not the window, so the position does not depend on the
    // current scroll offset. Chips at y 900 give a contentY of 680, which shows them 220 below the
    // top edge; chips at 150 give 0 instead of a negative offset.
    const QPointF chipsAt = chips->mapToItem(flickable->childItems().value(0), QPointF());
    flickable->setProperty("contentY", std::max(0.0, chipsAt.y() - 220));
    QTest::qWait(100);
    saveArtifact(window, "builder-offscreen.png");
}
