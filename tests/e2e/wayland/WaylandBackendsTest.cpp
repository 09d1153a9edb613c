// The Wayland backends against real peers, inside a headless compositor session that
// backends.sh starts (PELTO_WAYLAND_COMPOSITOR names it):
// wl-copy and wl-paste for the clipboard, foot and a Qt text field for typing, sway's own IPC for
// the focused window.
#include "platform/wayland/DataControlPasteboard.h"
#include "platform/wayland/KwinFakeInputPoster.h"
#include "platform/wayland/SwayActiveWindow.h"
#include "platform/wayland/VirtualKeyboardPoster.h"
#include "platform/wayland/WaylandConnection.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace pelto {
namespace {

using namespace std::chrono_literals;

// Runs the event loop (which serves our clipboard to readers) until `done` or the time is up.
template <typename Done> bool spinUntil(Done done, std::chrono::milliseconds limit = 10s) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count()) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A peer program, time-limited; its output once it ended.
QByteArray run(const QStringList& command) {
    QProcess process;
    process.start(QStringLiteral("timeout"), QStringList{QStringLiteral("5")} + command);
    EXPECT_TRUE(spinUntil([&] { return process.state() == QProcess::NotRunning; }))
        << command.join(u' ').toStdString();
    return process.readAllStandardOutput();
}

// A PNG of noise, which does not compress: a large one overflows a pipe many times over.
QByteArray pngBytes(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    std::uint32_t state = 2463534242u;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            image.setPixel(x, y, state);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// wl-copy in the foreground (so its PID is the owner's), fed `bytes` as `type`.
class Owner {
public:
    Owner(const QString& type, const QByteArray& bytes) {
        process_.start(QStringLiteral("wl-copy"),
                       {QStringLiteral("--foreground"), QStringLiteral("--type"), type});
        process_.waitForStarted();
        process_.write(bytes);
        process_.closeWriteChannel();
    }
    ~Owner() {
        ::kill(pid_t(process_.processId()), SIGCONT);
        process_.terminate();
        process_.waitForFinished(2000);
    }
    pid_t pid() const { return pid_t(process_.processId()); }

private:
    QProcess process_;
};

std::shared_ptr<WaylandConnection> connection() {
    static std::shared_ptr<WaylandConnection> shared = [] {
        auto opened = WaylandConnection::open();
        if (!opened) {
            ADD_FAILURE() << opened.error();
            return std::shared_ptr<WaylandConnection>();
        }
        return std::shared_ptr<WaylandConnection>(std::move(*opened));
    }();
    return shared;
}

bool underKwin() {
    return qEnvironmentVariable("PELTO_WAYLAND_COMPOSITOR") == QStringLiteral("kwin");
}

TEST(WaylandRegistry, ListsWhatTheCompositorOffers) {
    const auto globals = readWaylandGlobals();
    ASSERT_TRUE(globals) << globals.error();
    auto versionOf = [&](const char* interface) {
        for (const WaylandGlobal& global : *globals) {
            if (global.interface == interface) {
                return global.version;
            }
        }
        return 0u;
    };
    // sway 1.7 and KWin 5.27 (fake input only because our .desktop file asks for it).
    const bool kwin = underKwin();
    EXPECT_EQ(versionOf("zwlr_layer_shell_v1"), kwin ? 3u : 4u);
    EXPECT_EQ(versionOf("zwlr_data_control_manager_v1"), 2u);
    EXPECT_EQ(versionOf("zwp_virtual_keyboard_manager_v1"), kwin ? 0u : 1u);
    EXPECT_EQ(versionOf("org_kde_kwin_fake_input"), kwin ? 4u : 0u);
    ASSERT_TRUE(connection());
    EXPECT_NE(connection()->find("zwlr_data_control_manager_v1"), nullptr);
}

class DataControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(connection());
        auto created = DataControlPasteboard::create(connection());
        ASSERT_TRUE(created) << created.error();
        pasteboard = std::move(*created);
    }
    std::unique_ptr<DataControlPasteboard> pasteboard;
};

struct Written {
    const char* name;
    PasteboardContent content;
    // What readers get per type, beyond the formats themselves (the text's other names).
    std::vector<std::pair<QString, QByteArray>> alsoServed;
};

TEST_F(DataControlTest, WhatWeSetIsServedByteForByteUntilReplaced) {
    const QByteArray text = QStringLiteral("Grüße, 東京 — pelto").toUtf8();
    PasteboardContent withHint = PasteboardContent::fromText(QStringLiteral("hunter2"));
    withHint.formats.emplace_back(QString::fromLatin1(passwordManagerHintFormat),
                                  QByteArray(passwordManagerHintSecret));
    PasteboardContent image;
    image.formats.emplace_back(QStringLiteral("image/png"), pngBytes(7));
    image.formats.emplace_back(QStringLiteral("text/plain"), QByteArray("a picture"));
    PasteboardContent large;
    large.formats.emplace_back(QStringLiteral("image/png"), pngBytes(600));
    const Written cases[] = {
        {"text",
         PasteboardContent::fromText(QString::fromUtf8(text)),
         {{QStringLiteral("text/plain;charset=utf-8"), text},
          {QStringLiteral("UTF8_STRING"), text}}},
        {"PNG and text", image, {}},
        {"PNG larger than a pipe holds", large, {}},
        {"password hint", withHint, {}},
    };
    for (const Written& entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto before = pasteboard->changeCount();
        ASSERT_TRUE(pasteboard->setContent(entry.content));
        auto served = entry.content.formats;
        served.insert(served.end(), entry.alsoServed.begin(), entry.alsoServed.end());
        for (const auto& [type, bytes] : served) {
            EXPECT_EQ(run({QStringLiteral("wl-paste"), QStringLiteral("--no-newline"),
                           QStringLiteral("--type"), type}),
                      bytes)
                << type.toStdString();
        }
        // Our own write counts once; reading it and its echo do not count.
        EXPECT_EQ(pasteboard->changeCount(), before + 1);
        EXPECT_EQ(pasteboard->content(), entry.content);
        EXPECT_EQ(pasteboard->changeCount(), before + 1);
    }
}

TEST_F(DataControlTest, NoticesAndReadsWhatOthersCopy) {
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("text/plain"), QStringLiteral("von wl-copy: ✓").toUtf8()},
        {QStringLiteral("image/png"), pngBytes(7)},
        {QStringLiteral("image/png"), pngBytes(600)},
    };
    bool ours = false;
    for (const auto& [type, bytes] : cases) {
        SCOPED_TRACE(type.toStdString() + " of " + std::to_string(bytes.size()) + " bytes");
        // Replaces the previous owner, whose exit would otherwise count as a change later; our
        // own content and an empty clipboard must both give way.
        if ((ours = !ours)) {
            ASSERT_TRUE(pasteboard->setText(QStringLiteral("ours, to be replaced")));
        } else {
            pasteboard->clear();
        }
        const auto before = pasteboard->changeCount();
        Owner owner(type, bytes);
        ASSERT_TRUE(spinUntil([&] { return pasteboard->changeCount() != before; }));
        std::optional<PasteboardContent> read;
        pasteboard->readContent(2s, [&](auto content) { read = std::move(content); });
        ASSERT_TRUE(read);
        EXPECT_EQ(read->data(type), bytes);
        EXPECT_EQ(pasteboard->content().data(type), bytes);
        if (type == QStringLiteral("text/plain")) {
            EXPECT_EQ(pasteboard->text(), QString::fromUtf8(bytes));
        }
        EXPECT_EQ(pasteboard->changeCount(), before + 1);
    }
}

TEST_F(DataControlTest, StoppedOwnerCostsOnlyTheDeadline) {
    const auto before = pasteboard->changeCount();
    Owner owner(QStringLiteral("text/plain"), "frozen");
    ASSERT_TRUE(spinUntil([&] { return pasteboard->changeCount() != before; }));
    ASSERT_EQ(::kill(owner.pid(), SIGSTOP), 0);
    QElapsedTimer clock;
    clock.start();
    bool called = false;
    std::optional<PasteboardContent> read;
    pasteboard->readContent(300ms, [&](auto content) {
        called = true;
        read = std::move(content);
    });
    ASSERT_TRUE(spinUntil([&] { return called; }, 3s));
    EXPECT_FALSE(read);
    EXPECT_LT(clock.elapsed(), 2000);
}

// The paste chord into real applications: the clipboard's text must arrive in each. sway types
// through the virtual keyboard and names the focused window; KWin types through fake input and
// names none, so there the chord is repeated until the window has taken the focus.
TEST(Typing, PasteChordDeliversTheClipboardText) {
    ASSERT_TRUE(connection());
    auto pasteboard = DataControlPasteboard::create(connection());
    ASSERT_TRUE(pasteboard) << pasteboard.error();
    std::unique_ptr<KeystrokePoster> poster;
    std::unique_ptr<SwayActiveWindow> windows;
    if (underKwin()) {
        auto created = KwinFakeInputPoster::create(connection());
        ASSERT_TRUE(created) << created.error();
        poster = std::move(*created);
    } else {
        auto created = VirtualKeyboardPoster::create(connection());
        ASSERT_TRUE(created) << created.error();
        poster = std::move(*created);
        auto sway = SwayActiveWindow::create();
        ASSERT_TRUE(sway) << sway.error();
        windows = std::move(*sway);
        EXPECT_FALSE(windows->activeWindow()) << "an empty workspace has no focused window";
    }
    int activations = 0;
    if (windows) {
        ASSERT_TRUE(windows->watchActivations([&] { ++activations; }));
    }

    const QString work = qEnvironmentVariable("PELTO_WAYLAND_WORK");
    const QString textTarget = qEnvironmentVariable("PELTO_TEXT_TARGET");
    // Each target writes what it receives to work/<output>: foot through `cat` once a line ends,
    // the text field (natively, and as an X client of XWayland) on every change.
    const auto textField = [&](const char* platform, const char* output) {
        return QStringList{
            QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("QT_QPA_PLATFORM=%1 exec '%2' field > '%3/%4'")
                .arg(QLatin1String(platform), textTarget, work, QLatin1String(output))};
    };
    const struct {
        const char* name;
        QString appId;
        QStringList command;
        const char* output;
        PasteChord chord;
        bool pressReturn;
        bool onKwin;
    } targets[] = {
        // foot 1.13 dies of a division by zero on KWin's virtual output.
        {"foot",
         QStringLiteral("foot"),
         {QStringLiteral("foot"), QStringLiteral("sh"), QStringLiteral("-c"),
          QStringLiteral("exec cat > '%1/foot.out'").arg(work)},
         "foot.out",
         PasteChord::controlShiftV,
         true,
         false},
        {"Qt text field", QStringLiteral("pelto-e2e-text-target"), textField("wayland", "qt.out"),
         "qt.out", PasteChord::controlV, false, true},
        // Named by its X class; the test KWin runs no XWayland.
        {"Qt text field on XWayland", QStringLiteral("pelto-e2e-text-target"),
         textField("xcb", "qt-x11.out"), "qt-x11.out", PasteChord::controlV, false, false},
    };
    int round = 0;
    for (const auto& target : targets) {
        SCOPED_TRACE(target.name);
        if (underKwin() && !target.onKwin) {
            continue;
        }
        const QString value = QStringLiteral("pelto %1 ünïcode").arg(++round);
        const QString output = work + u'/' + QLatin1String(target.output);
        QProcess app;
        app.start(target.command.front(), target.command.mid(1));
        if (windows) {
            const int seen = activations;
            ASSERT_TRUE(spinUntil([&] {
                const auto active = windows->activeWindow();
                return active && active->instanceName == target.appId;
            })) << "the window never took the focus";
            EXPECT_TRUE(spinUntil([&] { return activations > seen; }, 2s))
                << "sway's focus event was not passed on";
        }
        // Some applications read keys only once their surface is fully set up.
        spinUntil([] { return false; }, 500ms);

        ASSERT_TRUE((*pasteboard)->setText(value));
        auto arrived = [&] {
            QFile file(output);
            return file.open(QIODevice::ReadOnly) &&
                   QString::fromUtf8(file.readAll()).contains(value);
        };
        for (int attempt = 0; attempt < (windows ? 1 : 10) && !arrived(); ++attempt) {
            ASSERT_TRUE(poster->postPasteChord(target.chord));
            if (target.pressReturn) {
                // XKB keycode of Return in the evdev keymaps.
                ASSERT_TRUE(poster->postKeys({{36, true}, {36, false}}));
            }
            spinUntil(arrived, windows ? 10s : 1s);
        }
        EXPECT_TRUE(arrived()) << "never arrived: " << value.toStdString() << "\n"
                               << app.readAllStandardError().toStdString();
        app.terminate();
        app.waitForFinished(2000);
        if (windows) {
            spinUntil([&] { return !windows->activeWindow(); }, 3s);
        }
    }
}

} // namespace
} // namespace pelto

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
