/*
 * Checks which window receives an injected value once the focus has moved to one of the program's
 * own windows. The tests feed activations to the fake desktop, then look at the remembered window
 * and at what an injection requested, posted or left on the clipboard. The target keeps the last
 * foreign window, so the order of activations before inject() decides the outcome. The result
 * comes through a callback, which the fixture awaits by running the Qt event loop.
 */
#include "quickinject/view/InjectionTarget.h"

#include "support/FakeDesktop.h"

#include <gtest/gtest.h>

using namespace pelto;

namespace {

constexpr std::uint64_t ownWindow = 7;

// The fake window system reports activations; window 7 stands for one of Pelto's own windows.
class InjectionTargetTest : public ::testing::Test {
protected:
    InjectionTargetTest() {
        desktop.pasteboard.setText(QStringLiteral("before"));
        EXPECT_TRUE(target.start());
    }

    // Injects and runs the event loop until the result arrives.
    InjectValueResult inject(const QString& text) {
        // The callback fills this local by reference, so the function has to wait for it before
        // returning. After 5000 ms without a result the expectation fails and an eventPostFailed
        // result is returned.
        std::optional<InjectValueResult> result;
        target.inject(text, [&](InjectValueResult r) { result = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        return result.value_or(InjectValueResult{InjectionError::eventPostFailed, false});
    }

    // Must stay declared before target, which is built from its members and is destroyed first.
    FakeDesktop desktop{std::chrono::milliseconds(5)};
    InjectionTarget target{desktop.activeWindow, desktop.engine,
                           [](std::uint64_t id) { return id == ownWindow; }};
};

TEST_F(InjectionTargetTest, WithoutAnotherApplicationNothingIsTyped) {
    desktop.activeWindow.activate(WindowIdentity{ownWindow, {}, {}});
    const auto result = inject(QStringLiteral("value"));
    EXPECT_TRUE(result.noTarget);
    EXPECT_TRUE(desktop.keystrokes.posted.empty());
    EXPECT_TRUE(desktop.activeWindow.activationRequests.empty());
}

TEST_F(InjectionTargetTest, TheLastOtherApplicationGetsTheFocusBackThenThePaste) {
    desktop.activeWindow.activate(WindowIdentity{41, {}, {}});
    desktop.activeWindow.activate(WindowIdentity{42, QStringLiteral("zenity"), {}});
    desktop.activeWindow.activate(WindowIdentity{ownWindow, {}, {}});
    desktop.activeWindow.activate(std::nullopt);
    // Neither window 7 nor "no active window" replaces the target, so 42 remains, and 41 was
    // replaced by 42.
    ASSERT_TRUE(target.window());
    EXPECT_EQ(target.window()->id, 42u);

    QString pasted;
    // The clipboard has to be read while the chord is posted, because the earlier text is back by
    // the time the result arrives.
    desktop.keystrokes.onPost = [&](PasteChord) {
        pasted = desktop.pasteboard.text().value_or(QString());
        // The paste goes to the window that is active when the chord is posted.
        EXPECT_EQ(desktop.activeWindow.window->id, 42u);
    };
    const auto result = inject(QStringLiteral("value"));
    EXPECT_FALSE(result.noTarget);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(desktop.activeWindow.activationRequests, std::vector<std::uint64_t>{42});
    EXPECT_EQ(pasted, QStringLiteral("value"));
    EXPECT_EQ(desktop.pasteboard.text(), QStringLiteral("before")) << "restored";
}

TEST_F(InjectionTargetTest, ATargetThatDoesNotComeBackGetsNothing) {
    desktop.activeWindow.activate(WindowIdentity{42, {}, {}});
    desktop.activeWindow.activate(WindowIdentity{ownWindow, {}, {}});
    desktop.activeWindow.activates = false; // the window was closed meanwhile
    const auto result = inject(QStringLiteral("value"));
    EXPECT_TRUE(result.noTarget);
    EXPECT_TRUE(desktop.keystrokes.posted.empty()) << "never into Pelto's own window";
    EXPECT_FALSE(target.window());
}

TEST_F(InjectionTargetTest, NotingTheActiveWindowWorksWithoutActivationReports) {
    desktop.activeWindow.window = WindowIdentity{43, {}, {}}; // no report
    EXPECT_FALSE(target.window());
    target.noteActiveWindow();
    ASSERT_TRUE(target.window());
    EXPECT_EQ(target.window()->id, 43u);
}

} // namespace
