#include "SettingsFixture.h"
#include "app/settings/SettingsWindowController.h"
#include "engine/BuiltInMockProviderLoader.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

using namespace pelto;
using namespace settings_fixture;

namespace {

QQuickItem* find(QQuickView& window, const char* name) {
    return window.rootObject() ? window.rootObject()->findChild<QQuickItem*>(name) : nullptr;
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
    for (int n = 1; providers.size() < 230; ++n) {
        providers.push_back(
            provider(100 + n, "Extra " + std::to_string(n), "value", MockCategory::custom, false));
    }
    desktop.loader->set(providers);
    ASSERT_TRUE(desktop.loadRegistry());
    SettingsWindowController controller(desktop.registry, desktop.permission, desktop.pasteboard,
                                        desktop.settings);
    QQuickView& window = controller.window();
    ASSERT_TRUE(window.rootObject()) << "DataManagerView failed to load";
    EXPECT_TRUE(window.errors().isEmpty());

    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QQuickItem* list = find(window, "providerList");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->property("count").toInt(), 230);
    auto* content = qvariant_cast<QQuickItem*>(list->property("contentItem"));
    ASSERT_TRUE(content);
    EXPECT_LT(content->childItems().size(), 40) << "only the rows on screen exist";

    QQuickItem* footer = find(window, "footerText");
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->property("text").toString(), "230 providers loaded from local sources.");
    saveArtifact(window, "data-manager-offscreen.png");

    // The builder with a composite under way, scrolled into view.
    auto& builder = *controller.viewModel().builder();
    builder.setKind(CustomProviderBuilderViewModel::Kind::composite);
    builder.setName("Handle");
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
    const QPointF chipsAt = chips->mapToItem(flickable->childItems().value(0), QPointF());
    flickable->setProperty("contentY", std::max(0.0, chipsAt.y() - 220));
    QTest::qWait(100);
    saveArtifact(window, "builder-offscreen.png");
}
