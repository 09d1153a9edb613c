/*
 * Drives the palette's controller and its QML view with synthetic keys and clicks, over fakes for
 * the provider loader, the clipboard, the active window and the keystroke poster. The fixture
 * fills the registry and builds the controller; a test then shows the panel, waits for the search
 * field to take the focus and sends its input, which has no field to land in before that. What
 * comes out is read from the view model, the QML items, the recorded batch and quick requests and
 * the fakes. A paste finishes later on the event loop, so those tests wait for a condition before
 * they check the outcome.
 */
#include "quickinject/view/HUDWindowController.h"

#include "platform/fake/FakePlatform.h"
#include "support/FakeDesktop.h"
#include "support/FakeRegistryLoader.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pelto;

namespace {

// The real window and QML view on the offscreen platform. There a keyboard grab is never
// granted, so the panel takes the focus instead: the path a window manager that refuses the
// grab takes too. The grab path itself runs under Xvfb in the end-to-end tests.
class HUDWindowControllerTest : public ::testing::Test, protected FakeDesktop {
protected:
    // Everything a test relies on is ready when this returns: three providers, a clipboard to
    // restore, a target window and a controller that has not been shown yet.
    HUDWindowControllerTest()
        : FakeDesktop(std::chrono::milliseconds(15)) {
        loader->set({fixedProvider(1, "Email", "mail-"), fixedProvider(2, "Full Name", "name-"),
                     fixedProvider(3, "UUID", "uuid-")});
        registry.reload();
        // The reload finishes through the event loop, hence the wait. It is an EXPECT because
        // GoogleTest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitFor([&] { return registry.providers().size() == 3; }, 10000));
        // The paste tests recognise a restored clipboard by this text, and one that was left alone
        // by its absence.
        pasteboard.setText(QStringLiteral("before"));
        // The window that has the focus before the palette opens. A paste has to go back to id 42.
        activeWindow.window =
            WindowIdentity{42, QStringLiteral("zenity"), QStringLiteral("Zenity")};
        // The two callbacks only record what was asked for, so a test can tell a batch request
        // with its row count from a quick request.
        controller = std::make_unique<HUDWindowController>(
            registry, engine, permission, pasteboard, settings, activeWindow,
            [this](int rows) { batchRequests.push_back(rows); }, [this] { ++quickRequests; });
        // No grab can succeed on this platform, so one refusal is enough to send the panel to its
        // fallback.
        controller->panel().setGrabAttempts(1);
    }

    // Exposure comes first, then the focus, which the view may take some event loop turns to pass
    // to the field. A failed ASSERT here ends only this helper; the calling test runs on.
    void showAndWaitForFocus() {
        controller->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller->panel()));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return searchField() && searchField()->hasActiveFocus(); }, 5000));
    }

    // Looked up afresh on each call and null while the view has no such item, which is why the
    // wait above tests the pointer before it asks for the focus.
    QQuickItem* searchField() const {
        auto* root = qobject_cast<QQuickItem*>(controller->view());
        return root ? root->findChild<QQuickItem*>(QStringLiteral("searchField")) : nullptr;
    }

    // Clicks one key per character, so the query changes letter by letter as it does for a user.
    // Meant for plain ASCII text, since QTest maps each char to a key.
    void type(const QString& text) {
        for (const char c : text.toLatin1()) {
            QTest::keyClick(&controller->panel(), c);
        }
    }
    // Keys go to the window and not straight to the search field, so that shortcuts and text take
    // the same route as real input.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&controller->panel(), key, modifiers);
    }

    // The row count of each batch request, in the order of the requests.
    std::vector<int> batchRequests;
    int quickRequests = 0;
    // Declared last, so it is destroyed before the counters its callbacks write to, and before the
    // FakeDesktop base whose fakes it was given.
    std::unique_ptr<HUDWindowController> controller;
};

TEST(HUDWindowControllerPlacement, CentresThePaletteNinetyBelowTheTopOfTheVisibleFrame) {
    struct Row {
        QRect frame;
        QPoint origin;
    };
    // x is the frame's left edge plus half the spare width, y its top plus 90. For the second
    // screen that is 1920 + (1440 - 560) / 2 = 2360. An empty frame has width 0, so x becomes (0 -
    // 560) / 2 = -280: off to the left, but still a defined result.
    const std::vector<Row> rows{
        {QRect(0, 0, 1280, 1024), QPoint(360, 90)},
        {QRect(0, 28, 1920, 1052), QPoint(680, 118)},  // a top panel of 28
        {QRect(1920, 0, 1440, 900), QPoint(2360, 90)}, // the second screen
        {QRect(), QPoint(-280, 90)},                   // no screen at all
    };
    for (const Row& row : rows) {
        EXPECT_EQ(HUDWindowController::paletteOrigin(row.frame, QSize(560, 390)), row.origin)
            << row.frame.x() << "," << row.frame.y();
    }
}

// Covers what a user sees at the first showing: size, window flags, focus and a list that agrees
// with the view model.
TEST_F(HUDWindowControllerTest, ShowsAFramelessFloatingPanelWithTheSearchFieldFocused) {
    showAndWaitForFocus();
    HUDPanel& panel = controller->panel();
    EXPECT_EQ(panel.size(), QSize(560, 390));
    EXPECT_TRUE(panel.flags().testFlag(Qt::Tool));
    EXPECT_TRUE(panel.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel.color(), QColor(Qt::transparent));
    EXPECT_EQ(panel.focusMode(), HUDPanel::FocusMode::windowFocus)
        << "offscreen grants no grab, so the panel takes the focus";
    EXPECT_EQ(controller->viewModel().visibleProviders().size(), 3u);

    auto* root = qobject_cast<QQuickItem*>(controller->view());
    ASSERT_TRUE(root);
    auto* results = root->findChild<QQuickItem*>(QStringLiteral("results"));
    ASSERT_TRUE(results);
    // Read from the QML list itself, so this fails if the model has its rows but the view is not
    // bound to them.
    EXPECT_EQ(results->property("count").toInt(), 3);
    EXPECT_TRUE(root->property("roundCorners").toBool());

    // Without a compositing manager the corners are square rather than black.
    controller->close();
    // Changed between two showings, because the corners are settled anew when the panel is shown.
    // The root item is the same one as before, so the pointer stays good.
    activeWindow.compositing = false;
    controller->show();
    EXPECT_FALSE(root->property("roundCorners").toBool());
}

// One long session, since the steps build on each other: the selection made with the arrows is
// what gets copied, and the query left at one closing is what the next showing starts with.
TEST_F(HUDWindowControllerTest, KeysDriveTheViewModel) {
    showAndWaitForFocus();
    HUDViewModel& model = controller->viewModel();

    type(QStringLiteral("name"));
    EXPECT_EQ(model.query(), QStringLiteral("name"));
    ASSERT_EQ(model.visibleProviders().size(), 1u);
    EXPECT_EQ(model.visibleProviders()[0].displayName, "Full Name");

    // One Backspace for each letter of "name", which empties the query and brings all three
    // providers back.
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Backspace);
    }
    EXPECT_EQ(model.visibleProviders().size(), 3u);
    // The selection starts at row 0: two steps down give 2, one step up gives 1. The copy below
    // takes its sample from that row.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(model.selectedIndex(), 2);
    press(Qt::Key_Up);
    EXPECT_EQ(model.selectedIndex(), 1);
    press(Qt::Key_Left); // moves the text cursor, not the selection
    press(Qt::Key_Right);
    EXPECT_EQ(model.selectedIndex(), 1);

    press(Qt::Key_C, Qt::ControlModifier);
    // The clipboard must hold the very sample the row displays, not a newly generated one.
    EXPECT_EQ(pasteboard.text(), model.rows()[1].toMap().value("sample").toString());
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Copied."));
    auto* root = qobject_cast<QQuickItem*>(controller->view());
    auto* status = root->findChild<QQuickItem*>(QStringLiteral("statusLine"));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Copied."));

    // Kept before Ctrl+R, because rows() gives the new samples afterwards and there would be
    // nothing left to compare with.
    const QString before = model.rows()[1].toMap().value("sample").toString();
    press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_NE(model.rows()[1].toMap().value("sample").toString(), before);
    // New samples also withdraw the "Copied." message, which spoke of a value no longer on
    // display, and the status line hides with it.
    EXPECT_FALSE(model.hasStatusMessage());
    EXPECT_FALSE(status->isVisible());

    // Ctrl+Return asks for the quick action and closes the palette without going through a paste.
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(quickRequests, 1);
    EXPECT_FALSE(controller->isVisible());

    showAndWaitForFocus();
    // Empty here only because the Backspaces emptied it. The last showing below makes the stronger
    // check, with a query that has text.
    EXPECT_EQ(model.query(), QString()) << "the previous query remains";
    press(Qt::Key_B, Qt::ControlModifier);
    // With no number in the query, Ctrl+B asks for 10 rows.
    EXPECT_EQ(batchRequests, std::vector<int>{10});
    EXPECT_FALSE(controller->isVisible());

    showAndWaitForFocus();
    type(QStringLiteral("batch 25"));
    press(Qt::Key_Return);
    // A query of the form "batch 25" is a command: Return passes on its number and pastes nothing.
    // The vector still holds the earlier 10, so this also shows that one request was added.
    EXPECT_EQ(batchRequests, (std::vector<int>{10, 25}));
    EXPECT_FALSE(controller->isVisible());

    showAndWaitForFocus();
    EXPECT_EQ(model.query(), QStringLiteral("batch 25"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(controller->isVisible());
}

TEST_F(HUDWindowControllerTest, TheListShowsWholeRowsAndFollowsTheSelection) {
    std::vector<AnyMockProvider> providers;
    // The ids run from 11 to 20, clear of the fixture's 1 to 3, so none of the new providers can
    // be mistaken for an old one.
    for (std::uint64_t i = 1; i <= 10; ++i) {
        providers.push_back(fixedProvider(10 + i, "Provider " + std::to_string(i), "v-"));
    }
    loader->set(providers);
    registry.reload();
    // Waiting for ten, not merely for some, makes sure the fixture's three have been replaced.
    ASSERT_TRUE(QTest::qWaitFor([&] { return registry.providers().size() == 10; }, 10000));
    showAndWaitForFocus();
    // Ten are loaded, but the view model offers at most eight of them for an empty query.
    ASSERT_EQ(controller->viewModel().visibleProviders().size(), 8u);
    auto* results = qobject_cast<QQuickItem*>(controller->view())
                        ->findChild<QQuickItem*>(QStringLiteral("results"));
    ASSERT_TRUE(results);
    const double height = results->height();
    // n rows take n * 38 + (n - 1) * 4 = n * 42 - 4, so adding 4 must give a multiple of 42. Seven
    // rows, for example, are 290 high, and 294 is 7 * 42.
    EXPECT_EQ(int(height + 4) % 42, 0) << "whole rows of 38 with 4 between: " << height;
    // Eight rows would need 332. The list has to be lower than that, or the scrolling checked
    // below would never happen.
    EXPECT_LT(height, 8 * 42 - 4) << "eight rows do not fit";
    EXPECT_EQ(results->property("contentY").toDouble(), 0.0);

    // Seven steps take the selection from row 0 to row 7, the last of the eight.
    for (int i = 0; i < 7; ++i) {
        press(Qt::Key_Down);
    }
    ASSERT_EQ(controller->viewModel().selectedIndex(), 7);
    const double top = results->property("contentY").toDouble();
    EXPECT_GT(top, 0.0);
    // Row 7 starts at 294 and ends at 332, which must not lie below the lower edge of the visible
    // part. The half pixel allows for rounding while scrolling.
    EXPECT_LE(7 * 42 + 38, top + height + 0.5) << "the last row is in sight";
    for (int i = 0; i < 7; ++i) {
        press(Qt::Key_Up);
    }
    EXPECT_EQ(results->property("contentY").toDouble(), 0.0) << "back to the first row";
}

TEST_F(HUDWindowControllerTest, TheBatchButtonOpensTheBatchWorkspace) {
    showAndWaitForFocus();
    auto* root = qobject_cast<QQuickItem*>(controller->view());
    auto* button = root->findChild<QQuickItem*>(QStringLiteral("batchButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Batch"));
    // The button's centre in scene coordinates, which are those of the window that mouseClick
    // expects.
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&controller->panel(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    // The same default of 10 rows as Ctrl+B.
    EXPECT_EQ(batchRequests, std::vector<int>{10});
    EXPECT_FALSE(controller->isVisible());
}

TEST_F(HUDWindowControllerTest, TheGlobalChordsActWhileThePanelHasTheKeyboard) {
    int toggles = 0;
    // While the panel has the keyboard, the chords reach it as ordinary key events, so the
    // controller has to recognise them itself before the search field can take them as text.
    controller->setChordActions(
        {{KeyChord{Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_M}, [&] { ++toggles; }}});
    showAndWaitForFocus();
    press(Qt::Key_M, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(controller->viewModel().query(), QString()) << "the chord types nothing";
    // Without Meta the modifiers no longer match, so the same key is text for the search field.
    press(Qt::Key_M, Qt::ShiftModifier);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(controller->viewModel().query().toLower(), QStringLiteral("m"));
}

TEST_F(HUDWindowControllerTest, WithTheFocusTakenAPasteFirstGivesItBackToTheTarget) {
    showAndWaitForFocus();
    activeWindow.window = WindowIdentity{7, {}, {}}; // the panel, as the window manager sees it
    // Filled in when the chord is posted, since the active window may change again afterwards. It
    // stays empty if no chord was posted, and 0 stands for a chord with no window active.
    std::optional<std::uint64_t> activeAtPaste;
    keystrokes.onPost = [&](PasteChord) {
        activeAtPaste = activeWindow.activeWindow() ? activeWindow.activeWindow()->id : 0;
        EXPECT_FALSE(controller->panel().isVisible()) << "out of the way for the paste";
    };
    type(QStringLiteral("email"));
    press(Qt::Key_Return);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !keystrokes.posted.empty(); }, 5000));
    // The target was remembered at the showing, while 42 was still active; the 7 set above must
    // not be taken for it.
    EXPECT_EQ(activeWindow.activationRequests, std::vector<std::uint64_t>{42});
    EXPECT_EQ(activeAtPaste, 42u);
    // The restore comes some time after the chord, so it is waited for separately.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pasteboard.text() == QStringLiteral("before"); }, 5000));
    EXPECT_FALSE(controller->isVisible());
}

// An overlay the desktop draws above every window (a Wayland layer surface): the target keeps
// the focus, so a paste only waits for the desktop to have taken the hidden overlay away; where
// the overlay cannot be made, the panel is an ordinary window that the window manager maps.
class StandInOverlay final : public OverlaySurface {
public:
    // Leaves a visible trace on the window, so the test can check that the controller removes it
    // when the overlay cannot be attached.
    void prepare(QWindow& window) override { window.setFlag(Qt::BypassWindowManagerHint, true); }
    bool attach(QWindow&, int topMargin) override {
        margins.push_back(topMargin);
        return attaches;
    }
    void sync() override { ++syncs; }

    // The answer attach gives. The margin is recorded either way.
    bool attaches = true;
    std::vector<int> margins;
    int syncs = 0;
};

TEST_F(HUDWindowControllerTest, OverAnOverlayAPasteWaitsOnlyForTheDesktopToTakeItAway) {
    StandInOverlay overlay;
    controller->setOverlay(&overlay);
    showAndWaitForFocus();
    EXPECT_EQ(controller->panel().focusMode(), HUDPanel::FocusMode::overlay);
    EXPECT_EQ(overlay.margins, std::vector<int>{HUDWindowController::topOffset});
    // -1 tells a chord that was never posted from one posted before any sync.
    int syncsAtPaste = -1;
    keystrokes.onPost = [&](PasteChord) {
        syncsAtPaste = overlay.syncs;
        EXPECT_FALSE(controller->panel().isVisible()) << "hidden, so the keyboard went back";
    };
    type(QStringLiteral("email"));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keystrokes.posted.empty(); }, 5000));
    EXPECT_EQ(syncsAtPaste, 1) << "the chord waited for the desktop";
    EXPECT_TRUE(activeWindow.activationRequests.empty()) << "the target never lost the focus";
    // Waits for the injection to end as well as for the clipboard, so that the next showing does
    // not begin in the middle of a paste.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return pasteboard.text() == QStringLiteral("before") &&
                   !controller->viewModel().injecting();
        },
        5000));

    // From here on attaching is refused, and the same controller has to fall back to an ordinary
    // window.
    overlay.attaches = false;
    showAndWaitForFocus();
    EXPECT_EQ(controller->panel().focusMode(), HUDPanel::FocusMode::windowFocus);
    EXPECT_TRUE(controller->panel().isVisible());
    EXPECT_FALSE(controller->panel().flags().testFlag(Qt::BypassWindowManagerHint))
        << "a bare surface without the overlay's role would never be mapped";
}

// The target closed while the palette had the focus: after the wait, nobody has the focus, so
// the value is left on the clipboard instead of a chord into nowhere.
TEST_F(HUDWindowControllerTest, ATargetThatNeverComesBackGetsTheValueOnTheClipboard) {
    LogCapture log;
    showAndWaitForFocus();
    // With no window active and activation requests without effect, the wait for the target can
    // only run out.
    activeWindow.activates = false;
    activeWindow.window.reset();
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->viewModel().hasStatusMessage(); }, 5000));
    // The controller goes on after the wait, but no chord follows: the engine finds no focused
    // window and leaves the value where it is.
    EXPECT_TRUE(log.contains("palette", "The application that had the focus did not get it back "
                                        "in time; pasting anyway"));
    // Unlike after a failed paste, the panel stays closed although there is a message.
    EXPECT_FALSE(controller->isVisible());
    EXPECT_TRUE(keystrokes.posted.empty());
    EXPECT_TRUE(controller->viewModel().statusMessage()->startsWith(QStringLiteral("Copied.")));
    EXPECT_NE(pasteboard.text(), QStringLiteral("before"));
}

// The panel hides before the chord is posted, so after a failure it has to be shown again for its
// message to be seen.
TEST_F(HUDWindowControllerTest, AFailedPasteBringsThePanelBackWithTheMessage) {
    showAndWaitForFocus();
    keystrokes.fails = true;
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->viewModel().hasStatusMessage(); }, 5000));
    EXPECT_EQ(controller->viewModel().statusMessage(),
              QStringLiteral("Unable to create the paste keyboard event."));
    EXPECT_TRUE(controller->isVisible());
}

TEST_F(HUDWindowControllerTest, ReportsItsFirstFrameAfterEachShowing) {
    QSignalSpy painted(controller.get(), &HUDWindowController::painted);
    controller->show();
    ASSERT_TRUE(painted.wait(5000));
    controller->close();
    controller->show();
    // The signal may already have come during show(), and wait() returns only for a further one,
    // so the count is looked at first.
    ASSERT_TRUE(painted.count() == 2 || painted.wait(5000));
    EXPECT_GE(painted.at(1).at(0).toLongLong(), 0);

    // A picture of the palette for whoever looks at the build.
    const QString folder = QString::fromUtf8(qgetenv("PELTO_TEST_ARTIFACTS"));
    // Without the variable no picture is made, and the test checks only the signal.
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(controller->panel().grabWindow().save(folder + "/palette-offscreen.png"));
    }
}

} // namespace
