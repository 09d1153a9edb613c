/*
 * Runs the main window controller with its real window and QML views over a fake desktop, and
 * checks what requests, first-run choices, keys and registry reloads do to them. Most tests post a
 * notification or call open(), which makes the window, and then read the result from the view
 * models, from QML items found by object name, or from the records the fakes keep. The fixture
 * holds the settings, so a second controller made in the same test sees what the first one stored,
 * as after a restart. The onboarding flag decides which page a new window starts on, so tests that
 * want the workspaces store it before the window exists. The last test needs no window and checks
 * a static text function by platform name.
 */
#include "app/MainWindowController.h"

#include "app/view/RootViewModel.h"
#include "quickinject/view/QuickInjectionViewModel.h"
#include "support/FakeDesktop.h"

#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

using namespace pelto;

namespace {

// The real window and QML views on the offscreen platform, over the fake desktop.
class MainWindowControllerTest : public ::testing::Test {
protected:
    // The registry is loaded before the controller is built, so the first window already lists
    // three providers. A failed load is reported with EXPECT because the ASSERT macros return from
    // the function, which a constructor does not allow.
    MainWindowControllerTest() {
        desktop.loader->set({fixedProvider(1, "Email", "mail-"),
                             fixedProvider(2, "Full Name", "name-"),
                             fixedProvider(3, "UUID", "uuid-")});
        EXPECT_TRUE(desktop.loadRegistry());
        controller = makeController();
    }

    // Builds and starts a controller that shares the fixture's desktop and settings, so calling it
    // again in a test stands for a restart. The lambdas hold the raw pointer because the
    // unique_ptr is moved out to the caller, and the controller is also their context object, so
    // the connections end with it.
    std::unique_ptr<MainWindowController> makeController() {
        auto made = std::make_unique<MainWindowController>(MainWindowController::Services{
            desktop.registry, desktop.engine, desktop.permission, desktop.pasteboard,
            desktop.settings, desktop.activeWindow, notifications});
        made->start();
        // Every request that reaches the batch workspace, from the first on.
        QObject::connect(
            made.get(), &MainWindowController::windowCreated, made.get(), [this, raw = made.get()] {
                // The root view model goes with its window, so the recording is connected anew for
                // each window. This relies on windowCreated being emitted before the request that
                // opened the window is applied; otherwise the first row count would be missed.
                QObject::connect(raw->rootViewModel(), &RootViewModel::batchRowsRequested, raw,
                                 [this](int rows) { batchRequests.push_back(rows); });
            });
        return made;
    }

    // Writes the flag straight into the settings, as a finished first run would have left it. The
    // controller has already started by then, so this has to come before the window opens, which
    // is when the flag takes effect.
    void completeOnboarding() { desktop.settings.setString(RootViewModel::onboardingKey, "true"); }

    // The window closes as the user closes it; its content goes on the next turn of the loop.
    void closeWindow() {
        // ASSERT in a helper leaves the helper and not the test that called it; a failure here is
        // recorded and the caller goes on to its next line.
        ASSERT_TRUE(controller->window());
        controller->window()->close();
        // The wait runs the event loop, which the deferred teardown needs; checking window()
        // straight after close() could still find the old pointer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller->window() == nullptr; }, 5000));
    }

    // Members are destroyed in reverse order, so the controller goes first, while the desktop, the
    // notification centre and the vector its lambdas write to still exist. Keep the controller
    // last.
    FakeDesktop desktop;
    NotificationCenter notifications;
    std::vector<int> batchRequests;
    std::unique_ptr<MainWindowController> controller;
};

TEST_F(MainWindowControllerTest, ARequestWithNoWindowCreatesOneAndBringsItForward) {
    completeOnboarding();
    // Starting the controller must not open a window by itself; it is made on demand by the first
    // request.
    EXPECT_FALSE(controller->window()) << "no window before the first request";
    notifications.post(NotificationCenter::openQuick);
    QQuickView* window = controller->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->status(), QQuickView::Ready);
    EXPECT_TRUE(window->isVisible());
    EXPECT_GE(window->width(), 1200);
    EXPECT_GE(window->height(), 760);
    // The last recorded activation must name this very window by its native id, so raising some
    // other window, or asking for none, fails here.
    EXPECT_EQ(desktop.activeWindow.activationRequests.back(), std::uint64_t(window->winId()))
        << "asked for the focus past focus-stealing prevention";
    EXPECT_FALSE(controller->rootViewModel()->showsBatch());

    // A second request reuses it.
    notifications.post(NotificationCenter::openBatch, 12);
    // The same pointer alone would not prove reuse, since a new window could be allocated at the
    // address of a freed one; the count of windows made settles it.
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(controller->windowsCreated(), 1);
}

// Runs one request per row against a fresh window. A whole number switches to the batch and sets
// the rows, clamped to 1 through 1000, so 5000 becomes 1000 and 0 becomes 1. Text, a fraction or
// no value still switches the workspace but leaves the count at 10 and sends no row request.
TEST_F(MainWindowControllerTest, RequestsAreAppliedByTheirValue) {
    completeOnboarding();
    // The expected outcome has three separate parts: the workspace shown, the count the view model
    // holds, and whether batchRowsRequested is emitted. A request for \"text\" changes the first
    // and not the other two.
    struct Row {
        const char* name;
        QString notification;
        QVariant value;
        bool batch;
        int rowCount;
        bool reachesBatch;
    };
    const std::vector<Row> rows{
        {"whole number", NotificationCenter::openBatch, 25, true, 25, true},
        {"64-bit whole number", NotificationCenter::openBatch, qint64(40), true, 40, true},
        {"text", NotificationCenter::openBatch, QStringLiteral("25"), true, 10, false},
        {"none", NotificationCenter::openBatch, QVariant(), true, 10, false},
        {"fraction", NotificationCenter::openBatch, 25.5, true, 10, false},
        {"above the cap", NotificationCenter::openBatch, 5000, true, 1000, true},
        {"zero", NotificationCenter::openBatch, 0, true, 1, true},
        {"quick", NotificationCenter::openQuick, QVariant(), false, 10, false},
        {"someone else's notification", QStringLiteral("PeltoOther"), 25, false, 10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh controller per row brings the count back to 10, so a row that should leave it
        // alone is not judged by the number the row before it set. The old controller is destroyed
        // by this assignment, before anything is posted, and so does not answer as well.
        controller = makeController();
        batchRequests.clear();
        // Starts on the other workspace so that the switch is seen.
        notifications.post(NotificationCenter::openQuick);
        // The starting side is the opposite of the row's batch value, so a request that did
        // nothing would be noticed. The foreign notification has batch false and therefore starts
        // on the batch workspace.
        controller->rootViewModel()->selectWorkspace(
            row.batch ? RootViewModel::Workspace::quickInject : RootViewModel::Workspace::batch);
        notifications.post(row.notification, row.value);
        const bool handled = row.notification != QStringLiteral("PeltoOther");
        // An unhandled notification must leave the workspace as it was set above, which for that
        // row is the batch, hence the expected true although its batch value is false.
        EXPECT_EQ(controller->rootViewModel()->showsBatch(), handled ? row.batch : true);
        EXPECT_EQ(controller->rootViewModel()->batchRowCount(), row.rowCount);
        EXPECT_EQ(batchRequests,
                  row.reachesBatch ? std::vector<int>{row.rowCount} : std::vector<int>{});
    }
}

// The request that creates the window must also reach it, although no view model existed when it
// was posted. The recorded list has to be exactly one 25: an empty list means it was lost on the
// way, two entries mean it was applied both at creation and afterwards.
TEST_F(MainWindowControllerTest, TheFirstBatchRequestIsAppliedOnceToTheNewWindow) {
    completeOnboarding();
    notifications.post(NotificationCenter::openBatch, 25);
    ASSERT_TRUE(controller->window());
    EXPECT_TRUE(controller->rootViewModel()->showsBatch());
    EXPECT_EQ(controller->rootViewModel()->batchRowCount(), 25);
    EXPECT_EQ(batchRequests, std::vector<int>{25});
    // The placeholder shows the batch workspace, the quick inject workspace is hidden.
    auto* root = controller->window()->rootObject();
    // findChild searches by objectName, so these names are a contract with the QML; renaming one
    // there gives null here, and the ASSERT below stops the test before the pointer is used.
    auto* batch = root->findChild<QQuickItem*>(QStringLiteral("batchWorkspace"));
    auto* quick = root->findChild<QQuickItem*>(QStringLiteral("quickWorkspace"));
    ASSERT_TRUE(batch && quick);
    // isVisible() on a Qt Quick item takes its ancestors into account, so this also fails if a
    // parent of the workspace is hidden.
    EXPECT_TRUE(batch->isVisible());
    EXPECT_FALSE(quick->isVisible());
}

// The row count is already 25 when the second request comes, so code that reacted to a changed
// value alone would do nothing. Both the switch and the row request have to happen again.
TEST_F(MainWindowControllerTest, ARepeatedRequestIsAppliedAgain) {
    completeOnboarding();
    notifications.post(NotificationCenter::openBatch, 25);
    controller->rootViewModel()->showQuickWorkspace(); // the user moves on
    notifications.post(NotificationCenter::openBatch, 25);
    EXPECT_TRUE(controller->rootViewModel()->showsBatch());
    EXPECT_EQ(batchRequests, (std::vector<int>{25, 25}));
}

// While the first run is unfinished, a batch request opens and raises the window but must not skip
// the onboarding page. Its 25 rows are held back: the count stays at 10 and nothing is emitted
// until the user chooses the batch, and then the 25 is applied once.
TEST_F(MainWindowControllerTest, DuringTheFirstRunRequestsOnlyBringTheWindowForward) {
    notifications.post(NotificationCenter::openBatch, 25);
    ASSERT_TRUE(controller->window());
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_FALSE(desktop.activeWindow.activationRequests.empty());
    RootViewModel* root = controller->rootViewModel();
    EXPECT_FALSE(root->hasCompletedOnboarding());
    EXPECT_FALSE(root->showsBatch());
    EXPECT_EQ(root->batchRowCount(), 10);
    EXPECT_TRUE(batchRequests.empty());
    auto* onboarding =
        controller->window()->rootObject()->findChild<QQuickItem*>(QStringLiteral("onboarding"));
    ASSERT_TRUE(onboarding);
    EXPECT_TRUE(onboarding->isVisible());

    // The rows asked for are the batch's once the user goes on to it.
    root->continueToBatch();
    EXPECT_TRUE(root->showsBatch());
    EXPECT_EQ(root->batchRowCount(), 25);
    EXPECT_EQ(batchRequests, std::vector<int>{25});
}

// Takes each choice on the first-run page in turn and checks the workspace, the settings sheet and
// the stored flag. Choosing the providers leads to the quick workspace with the settings open on
// top of it.
TEST_F(MainWindowControllerTest, EachFirstRunChoiceLeadsToItsPlaceAndIsRemembered) {
    struct Row {
        const char* name;
        RootViewModel::Destination destination;
        bool batch;
        bool settingsOpen;
    };
    const std::vector<Row> rows{
        {"quick", RootViewModel::Destination::quick, false, false},
        {"batch", RootViewModel::Destination::batch, true, false},
        {"providers", RootViewModel::Destination::providers, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before stored the flag in the shared settings, so it has to go before the next
        // window opens, or that window would start past the first-run page.
        desktop.settings.remove(RootViewModel::onboardingKey);
        controller = makeController();
        controller->open();
        RootViewModel* root = controller->rootViewModel();
        ASSERT_FALSE(root->hasCompletedOnboarding());
        root->onContinue(row.destination);
        EXPECT_TRUE(root->hasCompletedOnboarding());
        EXPECT_EQ(root->showsBatch(), row.batch);
        EXPECT_EQ(root->isShowingSettings(), row.settingsOpen);
        // The stored text is the same \"true\" that completeOnboarding() writes, which keeps the
        // shortcut used by the other tests equal to a real first run.
        EXPECT_EQ(desktop.settings.string(RootViewModel::onboardingKey), "true");
        auto* layout = controller->window()->rootObject()->findChild<QQuickItem*>(
            QStringLiteral("mainLayout"));
        ASSERT_TRUE(layout);
        EXPECT_TRUE(layout->isVisible());

        // After a restart the first-run page does not come back.
        controller = makeController();
        controller->open();
        EXPECT_TRUE(controller->rootViewModel()->hasCompletedOnboarding());
    }
}

TEST_F(MainWindowControllerTest, ClosingFreesTheContentAndTheNextRequestBuildsANewWindow) {
    completeOnboarding();
    notifications.post(NotificationCenter::openQuick);
    // A QPointer turns null when its object is deleted, so it can be tested after the window has
    // gone, where a plain pointer would dangle.
    QPointer<QuickInjectionViewModel> quick = controller->quickViewModel();
    closeWindow();
    EXPECT_FALSE(quick) << "the view models went with the window";
    notifications.post(NotificationCenter::openQuick);
    ASSERT_TRUE(controller->window());
    EXPECT_TRUE(controller->window()->isVisible());
    // Counts windows instead of comparing pointers, because the second window may get the address
    // of the first.
    EXPECT_EQ(controller->windowsCreated(), 2);
}

TEST_F(MainWindowControllerTest, CtrlWClosesTheWindow) {
    completeOnboarding();
    controller->open();
    // The key is sent once the window is exposed, so that the shortcut is tried on a window that
    // is really up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    QTest::keyClick(controller->window(), Qt::Key_W, Qt::ControlModifier);
    // The close is finished by the event loop, so the result is waited for and not read right
    // after the key.
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->window() == nullptr; }, 5000));
}

TEST_F(MainWindowControllerTest, EscapeClosesTheSheets) {
    completeOnboarding();
    controller->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    RootViewModel* root = controller->rootViewModel();
    // Each sheet has its own setter and getter on the view model, so the row carries both as
    // functions next to the object name, and one loop can drive the two sheets alike.
    struct Row {
        const char* name;
        std::function<void(bool)> show;
        std::function<bool()> showing;
        const char* objectName;
    };
    const std::vector<Row> rows{
        {"guide", [&](bool on) { root->setShowingGuide(on); },
         [&] { return root->isShowingGuide(); }, "guideSheet"},
        {"settings", [&](bool on) { root->setShowingSettings(on); },
         [&] { return root->isShowingSettings(); }, "settingsSheet"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.show(true);
        // Looked up as a plain QObject, which also matches objects that are not visual items, such
        // as Qt Quick popups.
        QObject* sheet = controller->window()->rootObject()->findChild<QObject*>(
            QString::fromLatin1(row.objectName));
        ASSERT_TRUE(sheet);
        // Waits for the sheet to report itself opened before pressing Escape; a key sent while it
        // is still appearing might not be taken by it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 5000));
        QTest::keyClick(controller->window(), Qt::Key_Escape);
        // Escape is handled on the view side, and the view model's flag must follow. If it stayed
        // true, setting it to true again would change nothing and the sheet could not be reopened,
        // which the next steps try.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !row.showing(); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 5000));
        // It opens again from the header.
        row.show(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->property("visible").toBool(); }, 5000));
        // Closes the sheet again, so that the Escape of the next row is meant for that row's sheet
        // alone.
        row.show(false);
    }
}

// Gives the quick workspace a query, a selected value and generated values, then goes to the batch
// and back. The same view model must still hold all of them, so switching may hide the workspace
// but not rebuild or reset it.
TEST_F(MainWindowControllerTest, SwitchingWorkspacesKeepsTheQuickInjectState) {
    completeOnboarding();
    controller->open();
    QuickInjectionViewModel* quick = controller->quickViewModel();
    quick->setQuery(QStringLiteral("uuid"));
    quick->selectValue(2);
    // Taken after the query and the selection and before the switch, so a fresh generation on
    // return shows up as a difference.
    const auto values = quick->generatedValues();
    controller->rootViewModel()->showBatchWorkspace();
    controller->rootViewModel()->showQuickWorkspace();
    EXPECT_EQ(quick->query(), QStringLiteral("uuid"));
    EXPECT_EQ(quick->selectedProvider()->displayName, "UUID");
    EXPECT_EQ(quick->generatedValues(), values);
    EXPECT_EQ(quick->selectedValueIndex(), 2);
}

// The trust flag of the fake is changed while the window is open, and the view model must take it
// over on refresh. The onboarding is left unfinished, since the state read here is the view
// model's and does not depend on the page shown.
TEST_F(MainWindowControllerTest, ThePermissionCardFollowsTheTrustAndReportsAFailedOpen) {
    desktop.trust.trusted = false;
    controller->open();
    RootViewModel* root = controller->rootViewModel();
    EXPECT_FALSE(root->isTrusted());
    desktop.trust.trusted = true;
    root->refreshPermission(); // what the window does when it becomes active
    EXPECT_TRUE(root->isTrusted());

    // The fake desktop has no place where the permission is granted.
    root->openAccessibilitySettings();
    EXPECT_EQ(root->permissionError(), QStringLiteral("Unable to open Accessibility settings."));
}

TEST_F(MainWindowControllerTest, NewValuesKeepTheSidebarWhereTheUserScrolledIt) {
    std::vector<AnyMockProvider> many;
    // Adding 100 gives names from \"Provider 101\" to \"Provider 130\", all with three digits, so
    // sorting them as text or by number gives the same order.
    for (std::uint64_t i = 1; i <= 30; ++i) {
        many.push_back(fixedProvider(i, "Provider " + std::to_string(100 + i), "value-"));
    }
    desktop.loader->set(many);
    ASSERT_TRUE(desktop.loadRegistry());
    completeOnboarding();
    controller->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    auto* list =
        controller->window()->rootObject()->findChild<QQuickItem*>(QStringLiteral("providerList"));
    ASSERT_TRUE(list);
    // The largest scroll position is the content height less the visible height. More than 200 has
    // to be left over, or the position set next would lie past the end and the list could move
    // back on its own.
    ASSERT_GT(list->property("contentHeight").toDouble(), list->height() + 200);
    list->setProperty("contentY", 200.0);
    // A click on a row far down: new values and a new preview for it.
    controller->quickViewModel()->selectProvider(many[20].id);
    // many[20] is \"Provider 121\", well below the top of the list. Both calls change what is
    // selected or generated, which is the moment a list could be rebuilt and jump back to its
    // start.
    controller->quickViewModel()->selectFirstResult();
    // Lets queued updates reach the QML list before its position is read; without it a jump could
    // come after the check and go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->property("contentY").toDouble(), 200.0);
}

// A reload replaces the whole set: provider 1 stays, 2 and 3 go and 4 comes, so three become two.
// The view model is the one taken before the reload, which shows that an open window follows
// without being reopened.
TEST_F(MainWindowControllerTest, TheQuickInjectWorkspaceFollowsTheRegistry) {
    completeOnboarding();
    controller->open();
    QuickInjectionViewModel* quick = controller->quickViewModel();
    EXPECT_EQ(quick->listedProviders().size(), 3u);
    desktop.loader->set({fixedProvider(1, "Email", "mail-"), fixedProvider(4, "Added", "add-")});
    ASSERT_TRUE(desktop.loadRegistry());
    EXPECT_EQ(quick->listedProviders().size(), 2u);
}

// Every text item of the views, whether on screen now or not.
std::vector<QString> texts(QQuickView& window) {
    std::vector<QString> result;
    // The walk reaches an object through both its QObject parent and its visual parent, so visited
    // ones are remembered. This keeps texts from being listed twice and ends the walk should the
    // two trees lead back to each other.
    std::set<QObject*> seen;
    std::function<void(QObject*)> walk = [&](QObject* object) {
        if (!object || !seen.insert(object).second) {
            return;
        }
        // property() gives an invalid QVariant for a name the object does not have, so the type
        // check also skips objects with no text at all.
        const QVariant text = object->property("text");
        if (text.typeId() == QMetaType::QString && !text.toString().isEmpty()) {
            result.push_back(text.toString());
        }
        const QVariant placeholder = object->property("placeholderText");
        if (placeholder.typeId() == QMetaType::QString && !placeholder.toString().isEmpty()) {
            result.push_back(placeholder.toString());
        }
        for (QObject* child : object->children()) {
            walk(child);
        }
        // The visual children are walked as well, because an item's visual parent can differ from
        // its QObject parent, and some items are found through one of the two trees alone.
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            for (QQuickItem* child : item->childItems()) {
                walk(child);
            }
        }
    };
    walk(window.contentItem());
    walk(window.rootObject());
    return result;
}

// Gathers the texts of the first-run page, the workspaces, the guide and the settings, then checks
// them for forbidden words, for doubled words and for the exact Linux wording.
TEST_F(MainWindowControllerTest, NoTextNamesMacOnlyPlacesOrKeys) {
    desktop.trust.trusted = false; // the permission card with its button
    controller->open();
    // The first-run page is read before the choice below moves on from it, so its texts are in the
    // list whatever becomes of the page afterwards.
    std::vector<QString> all = texts(*controller->window());
    controller->rootViewModel()->onContinue(RootViewModel::Destination::quick);
    controller->rootViewModel()->setShowingGuide(true);
    controller->rootViewModel()->setShowingSettings(true);
    QCoreApplication::processEvents();
    const auto more = texts(*controller->window());
    all.insert(all.end(), more.begin(), more.end());

    // Matches a whole word followed by one space and the same word, whatever the case: \"The the\"
    // matches, while \"on one\" does not, as the second boundary is missing.
    const QRegularExpression doubled(QStringLiteral("\\b(\\w+) \\1\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
    for (const QString& text : all) {
        SCOPED_TRACE(text.toStdString());
        // The search is for a case-sensitive part of the text, so \"Open Accessibility\" forbids
        // that label while \"Unable to open Accessibility settings.\" would pass.
        for (const char* forbidden : {"macOS", "Cmd", "\u2318", "Command-", "System Settings",
                                      "HUD", "Open Accessibility", "Active & Enabled"}) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(forbidden))) << forbidden;
        }
        EXPECT_FALSE(doubled.match(text).hasMatch());
    }
    // The texts that carried macOS wording are there in their Linux form.
    const auto has = [&](const QString& expected) {
        // Compares whole texts, so one changed word or a missing full stop in the QML fails the
        // matching line below.
        return std::find(all.begin(), all.end(), expected) != all.end();
    };
    EXPECT_TRUE(has(QStringLiteral("Copy works immediately. Direct injection asks for "
                                   "permission to type into other apps only when you choose to "
                                   "use it.")));
    EXPECT_TRUE(has(QStringLiteral("Copy-to-clipboard works immediately. Direct injection is "
                                   "optional and only needs permission to type into other apps "
                                   "when you want it.")));
    EXPECT_TRUE(has(QStringLiteral("Super+Shift+M opens the floating palette.")));
    EXPECT_TRUE(has(QStringLiteral(
        "Press Super+Shift+M, search a provider like email or uuid, then press Enter.")));
    EXPECT_TRUE(has(QStringLiteral("Super+Shift+M -> email -> Enter")));
    EXPECT_TRUE(has(QStringLiteral("Open Settings")));
    EXPECT_TRUE(has(QStringLiteral("Generated Values")));
}

// Walks the views and requires a source for every image that carries a symbol name, first on the
// first-run page and then with the main layout and the guide open.
TEST_F(MainWindowControllerTest, EverySymbolOfTheViewsShipsWithTheApp) {
    desktop.trust.trusted = false;
    controller->open();
    std::set<QString> checked;
    const auto check = [&] {
        std::function<void(QObject*)> walk = [&](QObject* object) {
            // The class is matched by name, which also holds for QML types derived from Image. The
            // name property sets the symbol images apart from other pictures.
            if (object->inherits("QQuickImage") && object->property("name").isValid()) {
                const QString name = object->property("name").toString();
                EXPECT_FALSE(object->property("source").toUrl().isEmpty())
                    << "no icon for " << name.toStdString();
                checked.insert(name);
            }
            for (QObject* child : object->children()) {
                walk(child);
            }
            if (auto* item = qobject_cast<QQuickItem*>(object)) {
                for (QQuickItem* child : item->childItems()) {
                    walk(child);
                }
            }
        };
        walk(controller->window()->contentItem());
    };
    check();
    controller->rootViewModel()->onContinue(RootViewModel::Destination::quick);
    controller->rootViewModel()->setShowingGuide(true);
    QCoreApplication::processEvents();
    check();
    // Without this list the test would pass even if the walk found no symbols at all; these names
    // prove that it reached the pages it is meant to cover.
    for (const char* name : {"arrow.right", "exclamationmark.triangle.fill", "magnifyingglass",
                             "star", "doc.on.doc", "questionmark.circle", "lock.shield"}) {
        EXPECT_TRUE(checked.contains(QString::fromLatin1(name))) << name;
    }
}

// Screenshots of the first-run page, the quick inject workspace and the guide, kept for review.
TEST_F(MainWindowControllerTest, Screenshots) {
    const QString folder = qEnvironmentVariable("PELTO_TEST_ARTIFACTS");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "PELTO_TEST_ARTIFACTS is not set";
    }
    // Makes missing parent folders too, and an existing folder is no error.
    QDir().mkpath(folder);
    desktop.trust.trusted = false;
    controller->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    // Lets pending events and a short wait settle the view before the picture is taken. The image
    // format follows from the .png ending, and a failed save fails the test.
    const auto grab = [&](const char* name) {
        QCoreApplication::processEvents();
        QTest::qWait(50);
        EXPECT_TRUE(controller->window()->grabWindow().save(folder + QLatin1Char('/') +
                                                            QString::fromLatin1(name)));
    };
    grab("main-window-onboarding.png");
    controller->rootViewModel()->onContinue(RootViewModel::Destination::quick);
    controller->quickViewModel()->toggleFavorite();
    grab("main-window-quick-inject.png");
    controller->rootViewModel()->setShowingGuide(true);
    grab("main-window-guide.png");
}

// What direct typing needs is said for the session Pelto runs in.
TEST(RootViewModelTexts, DirectTypingNeedsWhatTheSessionAsks) {
    // \"wayland-egl\" must get the same text as \"wayland\", so the platform name cannot be
    // compared for plain equality with one Wayland name. \"offscreen\" stands for platforms
    // without a text of their own.
    const std::vector<std::pair<const char16_t*, QString>> rows{
        {u"xcb", QStringLiteral("On X11, direct typing needs the X server's XTEST extension.")},
        {u"wayland", QStringLiteral("On Wayland, direct typing needs your desktop's remote-control "
                                    "permission, which the desktop asks you for.")},
        {u"wayland-egl", QStringLiteral("On Wayland, direct typing needs your desktop's "
                                        "remote-control permission, which the desktop asks you "
                                        "for.")},
        {u"offscreen", QStringLiteral("Direct typing needs a desktop session that lets Pelto "
                                      "type into other applications.")},
    };
    for (const auto& [platform, note] : rows) {
        // The platform name is passed in, so the texts for X11 and Wayland can be checked in a run
        // that uses neither.
        EXPECT_EQ(RootViewModel::directTypingNote(QStringView(platform)), note);
    }
}

} // namespace
