#include "Platform.h"
#include "QtPasteboard.h"
#include "QtSettingsStore.h"
#include "QtUrlOpener.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "x11/X11ActiveWindow.h"
#include "x11/X11GlobalShortcuts.h"
#include "x11/X11KeystrokePoster.h"
#include "x11/X11Pasteboard.h"
#include "x11/X11TrustChecker.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace pelto {

Q_LOGGING_CATEGORY(lcPlatform, "pelto.platform")

namespace {

// Stand-ins for a window system without a backend yet: nothing is typed or grabbed, and each
// says so where it matters.
class NoKeystrokes final : public KeystrokePoster {
public:
    bool postPasteChord(PasteChord) override { return false; }
};

class NoTrust final : public TrustChecker {
public:
    explicit NoTrust(QString platformName)
        : platformName_(std::move(platformName)) {}
    bool isTrusted() const override { return false; }
    void requestTrust() override {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Direct typing is not available on the %1 platform")
                   .arg(platformName_);
    }

private:
    QString platformName_;
};

class NoShortcuts final : public GlobalShortcuts {
public:
    int installHandler(Handler) override { return noWindowSystem; }
    void removeHandler() override {}
    int registerShortcut(const KeyChord&, HotKeyID) override { return noWindowSystem; }
    void unregisterShortcut(HotKeyID) override {}
};

class NoActiveWindow final : public ActiveWindow {
public:
    std::optional<WindowIdentity> activeWindow() const override { return std::nullopt; }
};

// The page that explains how to allow direct typing, shipped with the app.
QUrl directTypingHelp() {
    const auto path = resourceDirectory() / "help" / "direct-typing.html";
    const QFileInfo file(QString::fromStdString(path.string()));
    return file.isFile() ? QUrl::fromLocalFile(file.absoluteFilePath()) : QUrl();
}

} // namespace

Platform createNativePlatform() {
    Platform platform;
    platform.pasteboard = std::make_unique<QtPasteboard>(QGuiApplication::clipboard());
    platform.urlOpener = std::make_unique<QtUrlOpener>();
    platform.settings = std::make_unique<QtSettingsStore>();
    platform.accessibilitySettingsUrl = directTypingHelp();
    const QString qpa = QGuiApplication::platformName();
    if (qpa == QLatin1String("xcb")) {
        platform.name = QStringLiteral("x11");
        platform.pasteboard = std::make_unique<X11Pasteboard>(QGuiApplication::clipboard());
        platform.keystrokes = std::make_unique<X11KeystrokePoster>();
        platform.trust = std::make_unique<X11TrustChecker>();
        platform.shortcuts = std::make_unique<X11GlobalShortcuts>();
        platform.activeWindow = std::make_unique<X11ActiveWindow>();
    } else {
        platform.name = qpa;
        platform.keystrokes = std::make_unique<NoKeystrokes>();
        platform.trust = std::make_unique<NoTrust>(qpa);
        platform.shortcuts = std::make_unique<NoShortcuts>();
        platform.activeWindow = std::make_unique<NoActiveWindow>();
    }
    return platform;
}

} // namespace pelto
