#include "PeltoApp.h"

#include "AppDelegate.h"
#include "AppResources.h"
#include "InstanceChannel.h"
#include "InstanceServer.h"
#include "NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/SystemLog.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace pelto {

namespace {

Q_LOGGING_CATEGORY(lcApp, "pelto.lifecycle")

// How long `pelto doctor` waits for the desktop's portals to answer.
constexpr int doctorPatienceMilliseconds = 5000;

// SIGINT and SIGTERM end the event loop normally, so the shortcuts are released and a pending
// paste gives the clipboard back, as with "Quit Pelto".
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void quitOnSignals(QCoreApplication& application) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [&application] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        application.quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void dispatch(AppDelegate& delegate, const InstanceCommand& command) {
    qCInfo(lcApp).noquote() << QStringLiteral("Request from the pelto command: %1")
                                   .arg(QString::fromStdString(instanceCommandLine(command)));
    AppCoordinator& coordinator = delegate.coordinator();
    switch (command.kind) {
    case InstanceCommand::Kind::show:
        coordinator.openMainWindow();
        break;
    case InstanceCommand::Kind::palette:
        coordinator.togglePalette();
        break;
    case InstanceCommand::Kind::openQuick:
        coordinator.openQuick();
        break;
    case InstanceCommand::Kind::openBatch:
        coordinator.openBatch(command.rows);
        break;
    case InstanceCommand::Kind::openSettings:
        delegate.showSettings();
        break;
    case InstanceCommand::Kind::quit:
        QCoreApplication::quit();
        break;
    }
}

// Qt's platform plugins in the order Pelto tries them, unless the user chose one. A Wayland
// compositor comes first where one is named: in a Wayland session the DISPLAY of XWayland is
// set too, and an X11 client there could type only into other X11 clients. The offscreen
// platform lets Pelto say in one line that the display cannot be reached, where Qt would abort.
void choosePlatformOrder() {
    // Lets a window that bypasses the window manager be given a role of Pelto's own (the
    // palette's overlay surface) instead of an ordinary window's.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT")) {
        qputenv("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT", "1");
    }
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                   ? "xcb;wayland;offscreen"
                                   : "wayland;xcb;offscreen");
}

// The `pelto` program beside this one (in a build tree), or the installed one.
QString peltoCommandPath() {
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {here.filePath(QStringLiteral("pelto")),
                                     here.filePath(QStringLiteral("../../bin/pelto"))}) {
        if (const QFileInfo file(candidate); file.isExecutable() && file.isFile()) {
            return file.canonicalFilePath();
        }
    }
    return QStringLiteral("pelto");
}

// One binding of `pelto doctor --bind`, with what it printed.
bool bindKey(Platform& platform, const DesktopBinding& binding) {
    std::optional<QString> failure = QString();
    if (platform.shortcutBinder->canBind()) {
        QEventLoop loop;
        platform.shortcutBinder->bind(binding, [&](std::optional<QString> error) {
            failure = std::move(error);
            loop.quit();
        });
        loop.exec();
        const QByteArray line = (failure ? QStringLiteral("Not bound: %1\n").arg(*failure)
                                         : QStringLiteral("Bound %1 to \"%2 %3\".\n")
                                               .arg(binding.chord.displayText(), binding.program,
                                                    binding.arguments.join(u' ')))
                                    .toUtf8();
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    }
    // A binding that lasts needs nothing more from the user.
    if (failure || !platform.shortcutBinder->lasts()) {
        const QByteArray instructions =
            (platform.shortcutBinder->instructions(binding) + QStringLiteral("\n")).toUtf8();
        std::fwrite(instructions.constData(), 1, std::size_t(instructions.size()), stdout);
    }
    std::printf("\n");
    return !failure;
}

// `pelto doctor --bind`: binds the palette's key to `pelto palette` and the batch workspace's to
// `pelto open batch` through the desktop's shortcut settings, and says how it went and how to
// keep or add them by hand. True when the palette's key was bound.
bool bindPaletteKey(Platform& platform) {
    if (!platform.shortcutBinder) {
        std::printf("Pelto takes its keys itself on this desktop; nothing to bind.\n\n");
        return false;
    }
    const DesktopBinding palette{QStringLiteral("palette"),
                                 QStringLiteral("Pelto palette"),
                                 AppCoordinator::configuredChord(*platform.settings,
                                                                 HotkeyManager::hudShortcutKey,
                                                                 HotkeyManager::defaultHUDChord()),
                                 peltoCommandPath(),
                                 {QStringLiteral("palette")}};
    const DesktopBinding batch{QStringLiteral("batch"),
                               QStringLiteral("Pelto batch workspace"),
                               AppCoordinator::configuredChord(*platform.settings,
                                                               HotkeyManager::batchShortcutKey,
                                                               HotkeyManager::defaultBatchChord()),
                               peltoCommandPath(),
                               {QStringLiteral("open"), QStringLiteral("batch")}};
    const bool bound = bindKey(platform, palette);
    bindKey(platform, batch);
    return bound;
}

// After a binding the desktop settings may not show yet (sway keeps one made at run time apart
// from its configuration): the binder's rung works.
void markBound(SessionCapabilities& report) {
    const Capability* shortcut = report.find(SessionCapabilities::shortcut);
    if (!shortcut) {
        return;
    }
    Capability updated = *shortcut;
    for (CapabilityRung& rung : updated.rungs) {
        if (!rung.works && !rung.fix.isEmpty() && rung.fix.contains(QStringLiteral("--bind"))) {
            rung.works = true;
            rung.detail = QStringLiteral("bound just now");
        }
    }
    report.set(updated);
}

// Waits for the portals' answers (a few seconds at most), prints the report, and returns 0 when
// values can be typed and a key opens the palette.
int runDoctor(int argc, char** argv) {
    if (!graphicalSessionName()) {
        std::fprintf(stderr, "pelto: %s\n", noDisplayMessage);
        return 1;
    }
    const bool platformChosen = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    choosePlatformOrder();
    // The report says what the log would: only errors reach the terminal besides it.
    QLoggingCategory::setFilterRules(
        QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Pelto"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pelto"));
    if (!platformChosen && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "pelto: cannot open the display %s\n",
                     graphicalSessionName().value_or(std::string()).c_str());
        return 1;
    }
    Platform platform = createNativePlatform();
    const bool bound = argc > 2 && std::strcmp(argv[2], "--bind") == 0 && bindPaletteKey(platform);
    if (bound) {
        platform = createNativePlatform();
    }
    SessionCapabilities& report = *platform.capabilities;
    if (report.pendingProbes() > 0) {
        QEventLoop loop;
        QObject::connect(&report, &SessionCapabilities::settled, &loop, &QEventLoop::quit);
        QTimer::singleShot(doctorPatienceMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (bound) {
        markBound(report);
    }
    // A running Pelto may have been granted more than this process (a consent given to it).
    if (const auto answer = requestInstanceReport(std::chrono::seconds(2))) {
        if (const auto running =
                SessionCapabilities::fromJson(QByteArray::fromStdString(*answer))) {
            report.adopt(*running);
        }
    }
    const QByteArray text = report.text().toUtf8();
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    return report.canTypeAndOpenByShortcut() ? 0 : 1;
}

} // namespace

int runPeltoApp(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "doctor") == 0) {
        return runDoctor(argc, argv);
    }
    installSystemLog();
    // Without a display there is nothing to show or type into; staying would only take the lock
    // from the start that has one. A platform chosen on purpose (offscreen) is let through.
    const bool platformChosen = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (!platformChosen && !graphicalSessionName()) {
        std::fprintf(stderr, "pelto: %s\n", noDisplayMessage);
        return noDisplayStatus;
    }
    const bool launchedAtLogin =
        std::find_if(argv + 1, argv + argc, [](const char* argument) {
            return std::strcmp(argument, AppServices::autostartArgument) == 0;
        }) != argv + argc;
    auto acquired = InstanceLock::tryAcquire();
    if (!acquired) {
        std::fprintf(stderr, "pelto: %s\n", acquired.error().c_str());
        return 1;
    }
    std::optional<InstanceLock> lock = std::move(*acquired);
    if (!lock) {
        if (std::getenv(startedForCommandVariable) || launchedAtLogin) {
            return 0; // started for a request, but another instance won the race and has it
        }
        return deliverToInstance(InstanceCommand{InstanceCommand::Kind::show});
    }
    ::unsetenv(startedForCommandVariable);

    choosePlatformOrder();
    // Qt Quick's software renderer for Pelto's windows: where only Mesa's software OpenGL is
    // there, it paints the palette's first frame several times sooner and with far less memory
    // (bench/AppStartBench.cpp measures both). QT_QUICK_BACKEND still chooses.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") &&
        !qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelto"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pelto"));
    QApplication::setDesktopFileName(QStringLiteral("pelto"));
    QApplication::setQuitOnLastWindowClosed(false);
    registerAppResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pelto/MenubarGlyph-64.png")));
    quitOnSignals(application);
    if (!platformChosen && QApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "pelto: cannot open the display %s\n",
                     graphicalSessionName().value_or(std::string()).c_str());
        return noDisplayStatus;
    }

    Platform platform = createNativePlatform();
    NotificationCenter notifications;
    registerPeltoBrand();
    AppDelegate delegate(platform, notifications);
    delegate.setLaunchedAtLogin(launchedAtLogin);
    InstanceServer server(
        [&delegate](const InstanceCommand& command) { dispatch(delegate, command); },
        [&platform] { return platform.capabilities->toJson().toStdString(); });
    if (!AppDelegate::isRunningTests()) {
        server.listen();
    }
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    qCInfo(lcApp) << "Pelto quit";
    return status;
}

} // namespace pelto
