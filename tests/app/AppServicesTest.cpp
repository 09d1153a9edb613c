/*
 * Builds the app services on fake desktop parts and checks identity, diagnostics, support actions,
 * windows, the welcome and the launch-at-login switch. Creation gives either the services or an
 * error text, and the fixture turns a failure into a null pointer that tests assert on. Tests then
 * act through the commands and view models, and find real Qt Quick windows by their identifiers in
 * the presenter. Settings and autostart entries live below a temporary folder, while opened URLs
 * and copied text end in fakes that tests read back. Several tests also leave screenshots in the
 * artifacts folder.
 */
#include "app/AppServices.h"

#include "QRVAboutViewModel.h"
#include "QRVDiagnosticInfoBuilder.h"
#include "QRVSettingsViewModel.h"
#include "QRVSupportViewModel.h"
#include "QRVWelcomeViewModel.h"
#include "app/AppCoordinator.h"
#include "support/FakeDesktop.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QQuickItem>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace pelto;

namespace {

// Separators become "---", so comparing one list checks wording, order and grouping together.
QStringList titles(const QMenu& menu) {
    QStringList result;
    for (const QAction* action : menu.actions()) {
        result << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    return result;
}

// Searches the menu's own entries and not its submenus, and returns null when nothing matches.
// This matters for "Copy Diagnostic Info", which exists both at the top level and under the help
// entry.
QAction* item(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

// Screenshots go to the build's artifacts folder, for people to compare with the layouts.
void keepScreenshot(QQuickWindow* window, const QString& name) {
    const QString folder = QStringLiteral(PELTO_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    // Runs the event loop for a moment so that a window just opened or switched to another tab can
    // draw itself before it is grabbed.
    QTest::qWait(50);
    const QImage image = window->grabWindow();
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Texts a Linux user reads name no macOS place, key or framework.
void expectLinuxWording(const QString& text) {
    for (const char* mac :
         {"macOS", "Cmd", "⌘", "Command-", "System Settings", "menu bar", "Dock"}) {
        // A case-sensitive substring search: "Dock" is also found inside "Docker", while "dock"
        // passes. The words go through fromUtf8 because the key symbol among them is not ASCII.
        EXPECT_FALSE(text.contains(QString::fromUtf8(mac))) << text.toStdString();
    }
}

class AppServicesTest : public ::testing::Test {
protected:
    // Both autostart locations point below the temporary folder, which keeps the login switch away
    // from the real user's entries. Neither folder is created here.
    AppServicesTest() {
        registerPeltoBrand();
        const std::filesystem::path root = folder.path().toStdString();
        autostart.userFolder = root / "config" / "autostart";
        autostart.systemFolders = {root / "xdg" / "autostart"};
    }

    std::unique_ptr<AppServices>
    makeServices(const AppConfiguration& configuration = appConfiguration()) {
        // The fields are positional, so their order must follow the struct. The executable path
        // contains a space and a percent sign, two characters that need special treatment in an
        // autostart entry.
        AppServices::Desktop services{desktop.pasteboard,
                                      desktop.urlOpener,
                                      [] { return true; },
                                      folder.filePath(QStringLiteral("Pelto.ini")),
                                      QStringLiteral("/opt/my apps/100% pelto/pelto-desktop"),
                                      autostart};
        // An update client with no key compiled in: it never goes online.
        services.settings = &desktop.settings;
        auto created = AppServices::create(std::move(services), configuration);
        // A failure is recorded here with its reason, but the function still returns null, so
        // callers assert on the pointer before they use it.
        EXPECT_TRUE(created) << (created ? "" : created.error());
        return created ? std::move(*created) : nullptr;
    }

    // QTemporaryDir deletes its directory when destroyed. As the first member it is destroyed
    // last, after the objects that were given paths inside it.
    QTemporaryDir folder;
    QRVAutostartLocations autostart;
    FakeDesktop desktop;
};

} // namespace

TEST(AppIdentity, TheShippedConfigurationIsAccepted) {
    const auto identity = makeAppIdentity(appConfiguration());
    ASSERT_TRUE(identity) << identity.error().description();
    EXPECT_EQ(identity->productSlug(), "pelto");
    EXPECT_EQ(identity->productDisplayName(), "Pelto");
    EXPECT_EQ(identity->bundleIdentifier(), "works.qrv.Pelto");
    const auto& links = identity->links();
    // Four of these links are optional in the type and are dereferenced here, so the shipped
    // configuration has to define every one of them.
    for (const std::string& url :
         {links.websiteURL(), links.supportURL(), *links.documentationURL(), *links.privacyURL(),
          *links.termsURL(), *links.releaseNotesURL(), appConfiguration().downloadsEndpoint}) {
        // StrictMode rejects a badly encoded URL, where the default mode would quietly repair it
        // and hide the mistake.
        const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
        EXPECT_TRUE(parsed.isValid()) << url;
        EXPECT_EQ(parsed.scheme(), QStringLiteral("https")) << url;
        // Checked separately because a URL can be valid and have the right scheme while it holds
        // only a path and no host.
        EXPECT_FALSE(parsed.host().isEmpty()) << url;
    }
    EXPECT_EQ(links.contactEmail(), "support@qrv.works");
    EXPECT_EQ(appBundleInfo().appVersion, "0.1.0");
    EXPECT_TRUE(appBundleInfo().buildNumber);
}

// Identity errors come back as text instead of ending the program. The empty functions and paths
// will do here, because creation fails on the configuration.
TEST_F(AppServicesTest, ABadConfigurationIsReportedNotFatal) {
    auto configuration = appConfiguration();
    // Two faults are planted but one is reported: the slug with its slash is named, and the empty
    // display name goes unmentioned.
    configuration.productSlug = "pel/to";
    configuration.productDisplayName = "";
    auto created =
        AppServices::create({desktop.pasteboard, desktop.urlOpener, {}, {}, {}}, configuration);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(),
              "AppIdentity invariant violated: invalid product slug: contains slash");
    // Starts again from the shipped values, so that the plain http link is the only fault left to
    // report.
    configuration = appConfiguration();
    configuration.links.privacyURL = "http://qrv.works/privacy";
    created =
        AppServices::create({desktop.pasteboard, desktop.urlOpener, {}, {}, {}}, configuration);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(),
              "AppIdentity invariant violated: invalid URL in privacyURL: must use https");
}

// Plants a recognisable user name in the environment, gathers the text the app hands out into one
// string, and searches it for that name, the temporary path and the host name.
TEST_F(AppServicesTest, DiagnosticsDescribeTheSessionAndNeverTheUser) {
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/secretuser");
    qputenv("USER", "secretuser");
    // Created before the services, so lines logged while they are being built are searched as
    // well.
    LogCapture log;
    auto services = makeServices();
    ASSERT_TRUE(services);
    const QRVAppDiagnostics diagnostics = services->diagnostics();
    const std::string copied = QRVDiagnosticInfoBuilder::copyText(diagnostics);
    // The order of the first lines is fixed. The comparison stops after "Build: " because the
    // number that follows is not part of the expectation.
    EXPECT_TRUE(copied.starts_with("App: Pelto\nProduct Slug: pelto\nBundle ID: works.qrv.Pelto\n"
                                   "Version: 0.1.0\nBuild: "))
        << copied;
    // The leading line break makes a label count only at the start of a line, not somewhere inside
    // another value.
    for (const char* label : {"\nOS: ", "\nArchitecture: ", "\nQt: ", "\nSession: ", "\nTray: ",
                              "\nDirect typing: available"}) {
        EXPECT_NE(copied.find(label), std::string::npos) << label;
    }
    EXPECT_EQ(copied.find("macOS"), std::string::npos);

    // Everything that leaves the app: the copied text, the mail, and the log of both actions
    // and of a failed launch-at-login change.
    services->support().copyDiagnostics();
    services->support().contactSupport();
    // Only the parent folder is made. A plain file then takes the place of the autostart folder,
    // so switching on fails, and the line logged about it must not give away the path.
    std::filesystem::create_directories(autostart.userFolder.parent_path());
    std::ofstream(autostart.userFolder) << "blocks the folder";
    services->loginSwitch().toggle(true);
    // The support mail is the only URL opened so far, so entry 0 is that mail with its subject and
    // body.
    std::string everything = copied + QRVDiagnosticInfoBuilder::mailBody(diagnostics) +
                             desktop.urlOpener.opened.at(0).toString().toStdString() +
                             desktop.pasteboard.text().value_or(QString()).toStdString();
    for (const auto& line : log.lines()) {
        everything += line.message + "\n";
    }
    // Names shorter than four characters are left out below, because they could turn up inside
    // ordinary words by chance.
    const std::string hostName = QSysInfo::machineHostName().toStdString();
    EXPECT_EQ(everything.find("secretuser"), std::string::npos) << everything;
    EXPECT_EQ(everything.find(folder.path().toStdString()), std::string::npos) << everything;
    // A host name that is also a word of the distribution's name cannot be told apart.
    if (hostName.size() >= 4 &&
        diagnostics.runtime.operatingSystem.find(hostName) == std::string::npos) {
        EXPECT_EQ(everything.find(hostName), std::string::npos) << hostName;
    }
    // Environment changes outlast the test within the process, so the real HOME is put back for
    // the tests that follow.
    qputenv("HOME", home);
}

// Goes down the fallbacks of contactSupport(): a mail is opened, else the address is copied, else
// the message itself gives the address to write to.
TEST_F(AppServicesTest, SupportMailAndCopyOutcomes) {
    auto services = makeServices();
    ASSERT_TRUE(services);
    // An empty text means success: the mail window speaks for itself and there is nothing to tell
    // the user.
    EXPECT_EQ(services->support().contactSupport(), QString());
    ASSERT_EQ(desktop.urlOpener.opened.size(), 1u);
    const QUrl mail = desktop.urlOpener.opened[0];
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    // Compared fully encoded, so the escapes themselves are checked: %E2%80%94 is a dash in UTF-8
    // after the version, and %0A is the line break after the first line of the body.
    EXPECT_TRUE(mail.toString(QUrl::FullyEncoded)
                    .startsWith(QStringLiteral("mailto:support@qrv.works?subject=Pelto%200.1.0%20%"
                                               "E2%80%94%20&body=App%3A%20Pelto%0A")))
        << mail.toString(QUrl::FullyEncoded).toStdString();

    // No mail application: the address is copied, and the user is told.
    desktop.urlOpener.succeeds = false;
    EXPECT_EQ(services->support().contactSupport(),
              QStringLiteral("No mail app opened the support e-mail, so the address "
                             "support@qrv.works was copied to the clipboard."));
    EXPECT_EQ(desktop.pasteboard.text(), QStringLiteral("support@qrv.works"));
    // The mail application is still failing from above, so both ways are blocked for this call.
    // The flag is used up by it, which is why the copy that follows succeeds without a reset.
    desktop.pasteboard.failNextWrite = true;
    EXPECT_EQ(services->support().contactSupport(),
              QStringLiteral("No mail app opened the support e-mail. Write to support@qrv.works."));

    EXPECT_EQ(services->support().copyDiagnostics(),
              QStringLiteral("Diagnostic info copied to the clipboard."));
    EXPECT_TRUE(desktop.pasteboard.text()->startsWith(QStringLiteral("App: Pelto\n")));
    desktop.pasteboard.failNextWrite = true;
    EXPECT_EQ(services->support().copyDiagnostics(),
              QStringLiteral("Unable to write diagnostic info to the clipboard."));

    QString reported;
    // The command returns no text to its caller, so the outcome has to reach the user through this
    // reporter, in the same words as the direct call above.
    services->setReporter([&](const QString& message) { reported = message; });
    services->commands().copyDiagnostics();
    EXPECT_EQ(reported, QStringLiteral("Diagnostic info copied to the clipboard."));
}

TEST_F(AppServicesTest, KitItemsSitBetweenQuickGenerateAndQuitAndSurviveRebuilds) {
    auto services = makeServices();
    ASSERT_TRUE(services);
    NotificationCenter notifications;
    AppCoordinator coordinator(desktop.registry, desktop.permission, desktop.engine,
                               desktop.pasteboard, desktop.shortcuts, desktop.activeWindow,
                               desktop.settings, notifications, {});
    // Set before start(), so the first menu already contains these entries. The services are
    // declared before the coordinator and therefore outlive the callback that refers to them.
    coordinator.setKitMenuItems([&](QMenu& menu) { services->addMenuItems(menu); });
    coordinator.start();
    const QStringList expected{QStringLiteral("Open Pelto"),
                               QStringLiteral("Quick Inject Palette"),
                               QStringLiteral("Quick Generate"),
                               QStringLiteral("---"),
                               QStringLiteral("About Pelto"),
                               QStringLiteral("Check for Updates…"),
                               QStringLiteral("Settings…"),
                               QStringLiteral("Support…"),
                               QStringLiteral("Pelto Help"),
                               QStringLiteral("Copy Diagnostic Info"),
                               QStringLiteral("---"),
                               QStringLiteral("Quit Pelto")};
    ASSERT_TRUE(coordinator.menu());
    EXPECT_EQ(titles(*coordinator.menu()), expected);
    // A rebuild has to bring the same entries back exactly once: neither lost, nor added a second
    // time.
    coordinator.rebuildMenu();
    EXPECT_EQ(titles(*coordinator.menu()), expected);
    const QMenu* help = item(*coordinator.menu(), QStringLiteral("Pelto Help"))->menu();
    ASSERT_TRUE(help);
    EXPECT_EQ(titles(*help),
              (QStringList{QStringLiteral("Contact Support"), QStringLiteral("Open Website"),
                           QStringLiteral("Copy Diagnostic Info")}));

    item(*coordinator.menu(), QStringLiteral("Copy Diagnostic Info"))->trigger();
    EXPECT_TRUE(desktop.pasteboard.text()->startsWith(QStringLiteral("App: Pelto")));
    coordinator.teardown();
}

// Covers two window lifetimes: the About window is kept after closing and shown again, while the
// settings window is released and can no longer be found.
TEST_F(AppServicesTest, AboutOpensOnceAndSettingsAndSupportHaveTheirParts) {
    auto services = makeServices();
    ASSERT_TRUE(services);
    auto& presenter = services->presenter();
    services->commands().showAbout();
    QQuickView* about = presenter.window(QStringLiteral("qrv.appkit.about.pelto"));
    ASSERT_TRUE(about);
    EXPECT_EQ(about->title(), QStringLiteral("About Pelto"));
    EXPECT_GE(about->minimumWidth(), 320);
    EXPECT_GE(about->minimumHeight(), 280);
    services->commands().showAbout();
    EXPECT_EQ(presenter.window(QStringLiteral("qrv.appkit.about.pelto")), about);
    // The presenter gives one window per identifier and could not reveal a stray second one, so
    // Qt's own list of top-level windows is counted by object name.
    int aboutWindows = 0;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        aboutWindows += window->objectName() == QStringLiteral("qrv.appkit.about.pelto") ? 1 : 0;
    }
    EXPECT_EQ(aboutWindows, 1);
    // The view model is reached through a property of the QML root object. The cast gives null
    // when the property is missing or has another type, so it is asserted before use.
    auto* aboutModel = about->rootObject()->property("viewModel").value<QRVAboutViewModel*>();
    ASSERT_TRUE(aboutModel);
    EXPECT_EQ(aboutModel->versionText(), QStringLiteral("Version 0.1.0"));
    EXPECT_EQ(aboutModel->linkTitles(),
              (QStringList{QStringLiteral("Website"), QStringLiteral("Privacy Policy"),
                           QStringLiteral("Terms")}));
    // The index follows linkTitles(): 0 is the website, 1 the privacy policy and 2 the terms.
    aboutModel->openLink(2);
    EXPECT_EQ(desktop.urlOpener.opened.back(), QUrl(QStringLiteral("https://qrv.works/terms")));
    keepScreenshot(about, QStringLiteral("about"));
    about->close();
    services->commands().showAbout();
    EXPECT_EQ(presenter.window(QStringLiteral("qrv.appkit.about.pelto")), about)
        << "kept for reuse";

    services->commands().showSupport();
    QQuickView* support = presenter.window(QStringLiteral("support"));
    ASSERT_TRUE(support);
    EXPECT_EQ(support->title(), QStringLiteral("Support"));
    auto* supportModel = support->rootObject()->property("viewModel").value<QRVSupportViewModel*>();
    ASSERT_TRUE(supportModel);
    EXPECT_EQ(supportModel->header(), QStringLiteral("Need help?"));
    EXPECT_EQ(
        supportModel->rowTitles(),
        (QStringList{QStringLiteral("Open Support"), QStringLiteral("Open Documentation"),
                     QStringLiteral("Open Website"), QStringLiteral("Contact"),
                     QStringLiteral("Copy Diagnostic Info"), QStringLiteral("Privacy Policy")}));
    keepScreenshot(support, QStringLiteral("support"));

    int dataManagerOpened = 0;
    // The settings window knows nothing of the data manager itself; its General action calls this
    // hook, and the counter shows that it ran exactly once.
    services->commands().openDataManager = [&dataManagerOpened] { ++dataManagerOpened; };
    services->commands().showSettings();
    QQuickView* settings = presenter.window(QStringLiteral("settings"));
    ASSERT_TRUE(settings);
    EXPECT_GE(settings->minimumWidth(), 480);
    EXPECT_GE(settings->minimumHeight(), 360);
    auto* settingsModel =
        settings->rootObject()->property("viewModel").value<QRVSettingsViewModel*>();
    ASSERT_TRUE(settingsModel);
    QStringList tabs;
    for (const QVariant& tab : settingsModel->tabs()) {
        tabs << tab.toMap().value(QStringLiteral("label")).toString();
    }
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("General"), QStringLiteral("Updates"),
                                 QStringLiteral("Support"), QStringLiteral("About"),
                                 QStringLiteral("Diagnostics")}));
    keepScreenshot(settings, QStringLiteral("settings-general"));
    EXPECT_EQ(settingsModel->generalActionLabel(), QStringLiteral("Providers and Data…"));
    settingsModel->runGeneralAction();
    EXPECT_EQ(dataManagerOpened, 1) << "the General tab leads to the data manager";
    // Tabs are selected by a lowercase id, not by the label on screen, so a changed label does not
    // break the selection.
    settingsModel->selectTab(QStringLiteral("updates"));
    QQuickItem* updatesPage = settings->rootObject()->findChild<QQuickItem*>("updatesPage");
    ASSERT_TRUE(updatesPage);
    EXPECT_TRUE(updatesPage->property("item").value<QQuickItem*>()) << "the update client's form";
    keepScreenshot(settings, QStringLiteral("settings-updates"));
    settingsModel->selectTab(QStringLiteral("diagnostics"));
    EXPECT_TRUE(settingsModel->diagnosticsText().startsWith(QStringLiteral("App: Pelto")));
    keepScreenshot(settings, QStringLiteral("settings-diagnostics"));
    settingsModel->selectTab(QStringLiteral("about"));
    keepScreenshot(settings, QStringLiteral("settings-about"));
    settings->close();
    // Lets the event loop run after close(), so the release of the window can finish before the
    // presenter is asked.
    QTest::qWait(10);
    EXPECT_FALSE(presenter.window(QStringLiteral("settings"))) << "released when closed";
}

// Closing the window counts as completing the welcome, even though its button was not pressed.
TEST_F(AppServicesTest, WelcomeShowsOnceAndClosingCompletesIt) {
    auto services = makeServices();
    ASSERT_TRUE(services);
    const QString identifier = QStringLiteral("qrvworks.pelto.first-run");
    EXPECT_TRUE(services->firstRun().shouldShow(QStringLiteral("pelto")));
    // True selects the tray wording and false the windowed one, which the next test covers.
    services->presentWelcome(true);
    QQuickView* welcome = services->presenter().window(identifier);
    ASSERT_TRUE(welcome);
    auto* model = welcome->rootObject()->property("viewModel").value<QRVWelcomeViewModel*>();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->title(), QStringLiteral("Pelto lives in your system tray."));
    EXPECT_EQ(model->body(), QStringLiteral("Click the icon in your system tray any time. Pelto "
                                            "stays out of your taskbar and waits quietly until "
                                            "you need it."));
    EXPECT_EQ(model->primaryActionLabel(), QStringLiteral("Try it now"));
    EXPECT_EQ(
        model->loginSwitch()->hint(),
        QStringLiteral("Recommended — keeps the system tray icon ready after every restart."));
    for (const QString& text : {model->title(), model->body(), model->loginSwitch()->hint()}) {
        expectLinuxWording(text);
    }
    for (const QVariant& highlight : model->highlights()) {
        expectLinuxWording(highlight.toMap().value(QStringLiteral("body")).toString());
    }
    keepScreenshot(welcome, QStringLiteral("welcome-tray"));
    welcome->close();
    QTest::qWait(10);
    EXPECT_FALSE(services->presenter().window(identifier));
    EXPECT_FALSE(services->firstRun().shouldShow(QStringLiteral("pelto")));
    // A separate QSettings on the same file reads the flag back. The key contains the product's
    // slug, so the flag of another product must remain absent.
    QSettings stored(folder.filePath(QStringLiteral("Pelto.ini")), QSettings::IniFormat);
    EXPECT_TRUE(stored.value(QStringLiteral("qrvworks.pelto.firstRunCompleted")).toBool());
    EXPECT_FALSE(stored.contains(QStringLiteral("qrvworks.other.firstRunCompleted")));

    // presentWelcome() consults the stored flag itself, so calling it on every start does no harm.
    services->presentWelcome(true);
    EXPECT_FALSE(services->presenter().window(identifier)) << "shown once per user";
}

TEST_F(AppServicesTest, WindowedWelcomeAndItsButton) {
    auto services = makeServices();
    ASSERT_TRUE(services);
    services->presentWelcome(false);
    QQuickView* welcome = services->presenter().window(QStringLiteral("qrvworks.pelto.first-run"));
    ASSERT_TRUE(welcome);
    auto* model = welcome->rootObject()->property("viewModel").value<QRVWelcomeViewModel*>();
    EXPECT_EQ(model->title(), QStringLiteral("Welcome to Pelto."));
    EXPECT_EQ(model->primaryActionLabel(), QStringLiteral("Get started"));
    keepScreenshot(welcome, QStringLiteral("welcome-windowed"));
    // The button both completes the welcome and closes the window. The model was reached through
    // that window, so it is not touched after this call.
    model->primaryAction();
    QTest::qWait(10);
    EXPECT_FALSE(services->firstRun().shouldShow(QStringLiteral("pelto")));
    EXPECT_FALSE(services->presenter().window(QStringLiteral("qrvworks.pelto.first-run")));
}

// Follows the switch through on, off and a failed attempt. Its state must reflect what was really
// stored, not what was last asked for.
TEST_F(AppServicesTest, LaunchAtLoginSwitchShowsTheRealStateAfterAFailure) {
    auto services = makeServices();
    ASSERT_TRUE(services);
    QRVLaunchAtLoginSwitch& login = services->loginSwitch();
    EXPECT_FALSE(login.isOn());
    login.toggle(true);
    EXPECT_TRUE(login.isOn());
    EXPECT_TRUE(login.failureText().isEmpty());
    const std::filesystem::path entry = autostart.userFolder / "pelto.desktop";
    std::ifstream file(entry);
    // The extra parentheses around the first iterator are needed, or the compiler would read the
    // line as a function declaration. A missing file gives an empty text, which fails the search
    // below.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The path is quoted because of its space, and its "100%" is written as "100%%" because a
    // single percent sign starts a field code in an Exec line. The flag stands outside the quotes,
    // which makes it a separate argument.
    EXPECT_NE(text.find("Exec=\"/opt/my apps/100%% pelto/pelto-desktop\" --autostart\n"),
              std::string::npos)
        << text;
    login.toggle(false);
    EXPECT_FALSE(login.isOn());

    // The folder cannot be made (a file is in its place): the switch stays off and says why.
    std::filesystem::remove_all(autostart.userFolder);
    // Only the last folder was removed, so its parent still exists and this file can be created in
    // its place.
    std::ofstream(autostart.userFolder) << "in the way";
    login.toggle(true);
    EXPECT_FALSE(login.isOn());
    // The message points to the desktop's own settings as the way out and contains no path.
    EXPECT_EQ(login.failureText(),
              QStringLiteral("Couldn't change login setting — open your desktop's startup "
                             "applications settings to adjust manually."));
    expectLinuxWording(login.failureText());
}
