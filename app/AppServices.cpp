/*
 * Joins the product kit to the app: identity, update client, launch at login, welcome window, and
 * the menu entries for settings and support. create() checks the identity, builds the object and
 * then starts the update client; a refusal at either check comes back as a text instead of an
 * object. Two small adapters let the kit use the app's own clipboard and link opener. The
 * pasteboard, opener, settings and capabilities in desktop_ are borrowed, so they must outlive
 * this object.
 */
#include "AppServices.h"

#include "QRVAppMenu.h"
#include "QRVBrandPack.h"
#include "QRVOperatingSystem.h"
#include "platform/DesktopTexts.h"
#include "updates/DebianUpdateInstaller.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QSysInfo>
#include <QSystemTrayIcon>

namespace pelto {

// The same category name as in AppDelegate.cpp, so one logging rule governs both.
Q_LOGGING_CATEGORY(lcServices, "pelto.lifecycle")

class AppServices::ClipboardWriter final : public QRVClipboardWriting {
public:
    explicit ClipboardWriter(Pasteboard& pasteboard)
        : pasteboard_(pasteboard) {}
    bool write(const QString& text) override {
        // Cleared first, as AppCoordinator::quickGenerate() does; the result returned is that of
        // setting the text.
        pasteboard_.clear();
        return pasteboard_.setText(text);
    }

private:
    Pasteboard& pasteboard_;
};

class AppServices::LinkOpener final : public QRVAppOpeningURLs {
public:
    explicit LinkOpener(UrlOpener& opener)
        : opener_(opener) {}
    bool open(const QUrl& url) override { return opener_.open(url); }

private:
    UrlOpener& opener_;
};

namespace {

// "X11, GNOME": the window system and the desktop's name (when it is a plain name), nothing else
// of the environment.
std::string sessionDescription() {
    const QString platform = QGuiApplication::platformName();
    // "xcb" is Qt's name for its X11 plugin. A name other than these two, such as "offscreen", is
    // passed on as it is.
    QString session = platform == QLatin1String("xcb")       ? QStringLiteral("X11")
                      : platform == QLatin1String("wayland") ? QStringLiteral("Wayland")
                                                             : platform;
    QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // The variable is free text, so it is taken whole or not at all: "ubuntu:GNOME" passes and
    // gives "X11, ubuntu:GNOME", while a value with a space or a slash, or of 41 characters, is
    // left out.
    const bool plainName =
        desktop.size() <= 40 && std::all_of(desktop.begin(), desktop.end(), [](QChar c) {
            return c.isLetterOrNumber() || c == QLatin1Char(':') || c == QLatin1Char('-') ||
                   c == QLatin1Char('_') || c == QLatin1Char('.');
        });
    // all_of() is true for an empty string, so emptiness needs its own test; without it the text
    // would end in a stray comma.
    if (!desktop.isEmpty() && plainName) {
        session += QStringLiteral(", ") + desktop;
    }
    return session.toStdString();
}

} // namespace

void registerPeltoBrand() {
    QRVBrandPack::registerBrand(
        {QStringLiteral("pelto"), QStringLiteral("Pelto"), QColor(0x6F, 0xA9, 0x82),
         QColor(0xD6, 0xA6, 0x42),
         QStringLiteral("Pelto is Finnish for a field: the open ground where test data grows.")});
}

Expected<std::unique_ptr<AppServices>, std::string>
AppServices::create(Desktop desktop, const AppConfiguration& configuration) {
    auto identity = makeAppIdentity(configuration);
    if (!identity) {
        return unexpected("AppIdentity invariant violated: " + identity.error().description());
    }
    std::unique_ptr<AppServices> services(
        new AppServices(std::move(desktop), std::move(*identity)));
    // A value here is the reason for a failure, and nullopt means success. Returning drops the
    // half-started object with all it has built.
    if (auto refused = services->startUpdates()) {
        return unexpected(*refused);
    }
    return services;
}

std::optional<std::string> AppServices::startUpdates() {
    // Running without settings is not an error: updates_ stays null and addMenuItems() leaves out
    // the update check.
    if (!desktop_.settings) {
        return std::nullopt;
    }
    auto config = QRVUpdateConfig::make({
        .productSlug = identity_.productSlug(),
        .productDisplayName = identity_.productDisplayName(),
        .channel = "stable",
        .checkInterval = 86400,
        .logger = [](const std::string& line) { qCInfo(lcServices).noquote() << qrvString(line); },
    });
    if (!config) {
        return "update client: " + config.error().description();
    }
    QRVUpdateInstallation installation = QRVUpdateInstallation::compiledIn();
    // A package that apt updates from a repository is only announced; asking apt is only worth
    // it when this build can verify updates at all.
    if (!installation.publicKeys.empty() && !DebianUpdateInstaller::isManagedByApt()) {
        installer_ = std::make_unique<DebianUpdateInstaller>();
    }
    // The manager gets plain pointers to the settings and the installer, so both must outlive it.
    // installer_ is null when the test above failed, and the manager is created all the same.
    updates_ = std::make_unique<QRVUpdateManager>(
        std::move(*config), std::move(installation),
        QRVUpdateManager::Services{
            .settings = desktop_.settings,
            .isApplicationActive =
                [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
            .installer = installer_.get(),
            .transport = {},
        });
    updates_->start();
    return std::nullopt;
}

AppServices::AppServices(Desktop desktop, QRVAppIdentity identity)
    : desktop_(std::move(desktop))
    , identity_(std::move(identity))
    , clipboard_(std::make_unique<ClipboardWriter>(desktop_.pasteboard))
    , opener_(std::make_unique<LinkOpener>(desktop_.urlOpener))
    , launchAtLogin_({identity_.productSlug() + ".desktop",
                      identity_.productDisplayName(),
                      "Realistic fake data, typed into any app",
                      identity_.productSlug(),
                      {desktop_.programPath.toStdString(), autostartArgument}},
                     desktop_.autostart)
    , settings_(desktop_.settingsPath, QSettings::IniFormat)
    , firstRun_(settings_, presenter_)
    , commands_(presenter_, this) {
    // Built in the body, once the identity, opener and clipboard it is given exist. Diagnostics
    // are passed as a function, so they are gathered on request and show the tray and typing state
    // of that moment.
    support_ = std::make_unique<QRVSupportActions>(QRVKitContext{
        identity_, *opener_, *clipboard_, [this] { return std::optional(diagnostics()); },
        [this](const QString& text) { return desktopText(text, desktop_.texts); }});
    loginSwitch_ = std::make_unique<QRVLaunchAtLoginSwitch>(
        launchAtLogin_, [this](const QString& text) { return desktopText(text, desktop_.texts); });
}

// Defined here because ClipboardWriter and LinkOpener are complete only in this unit.
AppServices::~AppServices() = default;

QRVAppDiagnostics AppServices::diagnostics() const {
    QRVRuntimeInfo runtime;
    runtime.operatingSystem = QRVOperatingSystem::describe();
    runtime.architecture = QSysInfo::buildCpuArchitecture().toStdString();
    runtime.toolkitVersion = qVersion();
    runtime.session = sessionDescription();
    runtime.tray = QSystemTrayIcon::isSystemTrayAvailable() ? "available" : "not found";
    // Calling an empty std::function throws, so it is tested first; an unset one reads as not
    // available.
    runtime.directTyping = desktop_.canTypeDirectly && desktop_.canTypeDirectly()
                               ? "available"
                               : "not available (values are copied instead)";
    // Without capabilities the details stay empty and the single directTyping value stands alone.
    if (desktop_.capabilities) {
        for (const auto& [label, value] : desktop_.capabilities->summary()) {
            runtime.directTypingDetails.emplace_back(label.toStdString(), value.toStdString());
        }
    }
    return QRVAppDiagnostics::make(identity_, appBundleInfo(), std::move(runtime));
}

void AppServices::presentWelcome(bool trayAvailable) {
    QRVFirstRunOnboarding onboarding;
    onboarding.kind = trayAvailable ? QRVFirstRunOnboarding::Kind::menubar
                                    : QRVFirstRunOnboarding::Kind::windowed;
    // Only the first highlight names a key chord, so it alone goes through desktopText() with this
    // session's texts.
    onboarding.highlights = {
        {QStringLiteral("bolt.fill"), QStringLiteral("Quick Inject"),
         desktopText(QStringLiteral("Press Cmd+Shift+M anywhere, type a provider such as email "
                                    "or uuid, and Return types a value into the app you use."),
                     desktop_.texts)},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("Batch"),
         QStringLiteral("Paste a JSON sample, SQL table or TypeScript interface and get up to "
                        "1000 records as JSON, CSV, SQL or TypeScript.")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("Offline"),
         QStringLiteral("Every value is made on this machine; only the update check goes "
                        "online, and Settings can switch it off.")},
    };
    const auto context = support_->context();
    // The switch is lent as a plain pointer and stays owned here.
    firstRun_.present(context, std::move(onboarding), loginSwitch_.get());
}

void AppServices::setReporter(std::function<void(const QString&)> report) {
    report_ = std::move(report);
    // The commands keep their own copy, so both are set together; otherwise they and the menu
    // could report to different places.
    commands_.report = report_;
}

// Runs for every rebuilt menu, so it adds all entries afresh and stores nothing about the menu it
// was given.
void AppServices::addMenuItems(QMenu& menu) {
    const auto report = [this](const QString& message) {
        qCInfo(lcServices).noquote() << message;
        // Read when a message arrives, so a reporter set after the menu was built is still used;
        // with none, the message is only logged.
        if (report_) {
            report_(message);
        }
    };
    QRVAppMenu::addItems(menu, {QRVAppMenuSection::about}, commands_, *support_, report);
    if (updates_) {
        // The menu is the context object, so this connection ends when the menu is replaced.
        QAction* check = menu.addAction(QStringLiteral("Check for Updates…"), &menu,
                                        [this] { updates_->checkForUpdates(); });
        const auto follow = [this, check] { check->setEnabled(updates_->canCheckForUpdates()); };
        // Sets the starting state, as the signal below tells only of later changes.
        follow();
        // With the action as context, the connection goes when its menu is deleted. The manager
        // outlives many menus and would otherwise call handlers that hold dead actions.
        QObject::connect(updates_.get(), &QRVUpdateManager::changed, check, follow);
    }
    menu.addAction(QStringLiteral("Settings…"), &menu, [this] { commands_.showSettings(); });
    menu.addAction(QStringLiteral("Support…"), &menu, [this] { commands_.showSupport(); });
    // A second call, so that the app's own entries sit between the about section and these two.
    QRVAppMenu::addItems(menu, {QRVAppMenuSection::support, QRVAppMenuSection::diagnostics},
                         commands_, *support_, report);
}

} // namespace pelto
