// The update client against a real HTTPS server on 127.0.0.1 (tests/updates/feed-server.py) with
// a certificate authority, signing keys and packages made here, a feed written by
// scripts/make-appcast: every way a feed or a download can be wrong must fail with its own
// message and leave nothing behind; only a good feed with a good file reaches the installer.
#include "engine/SettingsStore.h"
#include "updates/DebianUpdateInstaller.h"
#include "updates/QRVUpdateManager.h"
#include "updates/view/QRVUpdateSettingsViewModel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Both QML modules are linked statically and need this reference; the settings view test loads its
// QML from QRVUpdateKit.
Q_IMPORT_QML_PLUGIN(QRVUIPlugin)
Q_IMPORT_QML_PLUGIN(QRVUpdateKitPlugin)

namespace pelto {
namespace {

// Set by the build, so the scripts are found whatever the working directory is.
const QString sourceDir = QStringLiteral(PELTO_SOURCE_DIR);

// Runs a tool to its end, waiting up to 60 seconds, and returns its standard output. A nonzero
// exit code marks the test as failed, with the tool's error output, but the caller still gets
// whatever was printed.
QByteArray run(const QString& program, const QStringList& arguments, const QString& folder = {}) {
    QProcess process;
    if (!folder.isEmpty()) {
        process.setWorkingDirectory(folder);
    }
    process.start(program, arguments);
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0)
        << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
        << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// A file that cannot be opened reads as empty, so callers cannot tell it from an empty file.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT returns only from this helper; the caller goes on, with the failure recorded.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Records what reaches it; always succeeds.
class FakeInstaller final : public QRVUpdateInstaller {
public:
    void install(const QString& path, const std::string& version, const QByteArray& signature,
                 Completion done) override {
        // The bytes are copied now because the manager deletes the download once the installation
        // is over, before the test can look at the file.
        installed.push_back({path, readFile(path), version});
        // An Ed25519 signature is 64 raw bytes; a Base64 text would be 88 characters long.
        EXPECT_EQ(signature.size(), 64);
        // No error means success. The completion runs before install() returns, so tests can check
        // the manager's state right after installUpdate().
        done(std::nullopt);
    }
    struct Call {
        QString path;
        QByteArray bytes;
        std::string version;
    };
    std::vector<Call> installed;
};

// Keys, certificates, packages, feeds and the server, made once for all tests.
class UpdateWorld {
public:
    // The order matters: keys and certificates come first, then the server, whose port goes into
    // the feed addresses, and the scenarios last.
    UpdateWorld() {
        folder = dir.path();
        architecture = QString::fromUtf8(run("dpkg", {"--print-architecture"}).trimmed());
        // The client is given only keyA's public half; keyB stands for a signer it does not know.
        for (const char* name : {"keyA", "keyB"}) {
            run("openssl", {"genpkey", "-algorithm", "ed25519", "-out", file(name) + ".pem"});
        }
        // The script prints the public key as Base64; the client's configuration takes the raw
        // bytes.
        publicKey = QByteArray::fromBase64(
            run(sourceDir + "/scripts/make-appcast", {"--public-key", file("keyA.pem")}).trimmed());
        makeAuthority("ca");
        // A second authority that signs nothing here. Trusting it instead of "ca" makes the
        // server's valid certificate unacceptable.
        makeAuthority("foreign-ca");
        // The client connects to an address, not a host name, so the certificate needs an IP entry
        // among its alternative names; the common name alone is not enough.
        writeFile(file("san.cnf"), "subjectAltName=IP:127.0.0.1\n");
        run("openssl",
            {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", file("server.key"), "-out", file("server.csr"), "-subj", "/CN=127.0.0.1"});
        run("openssl", {"x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey",
                        file("ca.key"), "-CAcreateserial", "-out", file("server.pem"), "-days", "2",
                        "-extfile", file("san.cnf")});
        QDir().mkpath(file("root"));
        server.start("/usr/bin/python3",
                     {sourceDir + "/tests/updates/feed-server.py", file("root"), file("server.pem"),
                      file("server.key"), file("requests.log")});
        // The server's first output line is its port. If it prints nothing within 20 seconds, the
        // port parses as 0 and SetUp() stops each test.
        server.waitForReadyRead(20000);
        port = server.readLine().trimmed().toInt();

        package("good", "0.2.0-5", "keyA");
        package("same", "0.1.0-3", "keyA");
        package("same", "0.0.9-1", "keyA");
        package("badsig", "0.2.0-5", "keyA");
        // The signature covers the feed's exact bytes, so even a trailing XML comment makes it
        // invalid.
        appendTo("badsig/pelto/appcast.xml", "<!-- changed after signing -->\n");
        package("tampered", "0.2.0-5", "keyA");
        // The package changes after the feed recorded its checksum, so the feed still verifies and
        // only the download fails.
        flipByte(QDir(file("root/tampered/pelto")).entryList({"*.deb"}).first());
        package("foreign", "0.2.0-5", "keyB");
        package("foreignpkg", "0.2.0-5", "keyB");
        // Both the feed and the package were signed with keyB. Signing just the feed again with
        // keyA lets the check succeed and leaves the package's signature as the one thing wrong.
        signFeedWith("foreignpkg", "keyA");
        package("httpenclosure", "0.2.0-5", "keyA",
                QStringLiteral("http://127.0.0.1:%1/good/pelto/").arg(port));
        package("nokey", "0.2.0-5", "keyA");
        // Signed and valid once, replayed after its expiry.
        package("stale", "0.2.0-5", "keyA", {}, "-0.01");
    }

    // The server is stopped before the members are destroyed, since the temporary folder it serves
    // from is deleted with them.
    ~UpdateWorld() {
        server.kill();
        server.waitForFinished(5000);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // The address the client is configured with; the feed and packages sit one level below it, in
    // the product's folder "pelto".
    QString baseURL(const QString& scenario) const {
        return QStringLiteral("https://127.0.0.1:%1/%2").arg(port).arg(scenario);
    }

    QByteArray requestLog() const { return readFile(file("requests.log")); }

    QList<QSslCertificate> authority(const QString& name) const {
        return QSslCertificate::fromPath(file(name + ".pem"));
    }

    // Takes the first package by name, so it suits scenarios that hold a single one. An empty
    // folder would make first() invalid.
    QString debFile(const QString& scenario) const {
        const QDir packages(file("root/" + scenario + "/pelto"));
        return packages.filePath(packages.entryList({"*.deb"}).first());
    }

    QString architecture;
    QByteArray publicKey;
    int port = 0;

private:
    void makeAuthority(const QString& name) {
        run("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", file(name + ".key"), "-out", file(name + ".pem"),
                        "-days", "2", "-subj", "/CN=Pelto test " + name});
    }

    // A tiny .deb of this version in root/SCENARIO/pelto, and the feed of that folder.
    void package(const QString& scenario, const QString& version, const QString& key,
                 const QString& base = {}, const QString& validDays = "30") {
        // Packages of one scenario share this folder and the feed is written anew from it on each
        // call. After its second call, "same" therefore holds both 0.1.0-3 and 0.0.9-1.
        const QString feedFolder = file("root/" + scenario + "/pelto");
        // The version is part of the name so that two packages of one scenario do not mix their
        // build trees.
        const QString build = file("build-" + scenario + "-" + version);
        QDir().mkpath(feedFolder);
        QDir().mkpath(build + "/DEBIAN");
        QDir().mkpath(build + "/usr/share/doc/pelto");
        writeFile(build + "/DEBIAN/control",
                  ("Package: pelto\nVersion: " + version + "\nArchitecture: " + architecture +
                   "\nMaintainer: Test <test@example.com>\nDescription: test package\n")
                      .toUtf8());
        writeFile(build + "/usr/share/doc/pelto/README", "version " + version.toUtf8() + "\n");
        // The option records root as the owner of the files without the test running as root. For
        // 0.2.0-5 on amd64 the result is pelto_0.2.0-5_amd64.deb.
        run("dpkg-deb", {"--root-owner-group", "--build", build,
                         feedFolder + "/pelto_" + version + "_" + architecture + ".deb"});
        // An empty base means the scenario's own https folder; only "httpenclosure" passes
        // another, to get a plain http download address into a correctly signed feed.
        run(sourceDir + "/scripts/make-appcast",
            {"--key", file(key + ".pem"), "--valid-days", validDays, "--base-url",
             base.isEmpty() ? baseURL(scenario) + "/pelto/" : base, feedFolder});
    }

    void appendTo(const QString& name, const QByteArray& text) {
        QFile feed(file("root/" + name));
        ASSERT_TRUE(feed.open(QIODevice::Append));
        feed.write(text);
    }

    void flipByte(const QString& name) {
        const QString path = file("root/tampered/pelto/" + name);
        QByteArray bytes = readFile(path);
        // Flipping one bit always changes the byte and keeps the file's size, so a length
        // comparison alone would not notice it.
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
        writeFile(path, bytes);
    }

    void signFeedWith(const QString& scenario, const QString& key) {
        const QString feed = file("root/" + scenario + "/pelto/appcast.xml");
        // Ed25519 signs the message itself rather than a digest made beforehand, hence -rawin with
        // the whole feed as input.
        const QByteArray signature = run(
            "openssl", {"pkeyutl", "-sign", "-rawin", "-inkey", file(key + ".pem"), "-in", feed});
        // Replaces the signature that make-appcast wrote beside the feed; the feed itself stays as
        // it was.
        writeFile(feed + ".sig", signature.toBase64() + "\n");
    }

    // Owns everything on disk, private keys included, and deletes it when the world is destroyed.
    QTemporaryDir dir;
    QString folder;
    QProcess server;
};

// Shares one UpdateWorld among its tests, as generating keys and packages is slow, while settings
// and installer are new for each test. A typical test builds a manager for a scenario, starts it,
// and runs check().
class UpdateManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Only 127.0.0.1 is ever asked, and never through a proxy.
        for (const char* variable : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                                     "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            qunsetenv(variable);
        }
        world = new UpdateWorld;
    }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }

    void SetUp() override {
        // Stops here when the server did not start, instead of letting each test run into its
        // network timeouts.
        ASSERT_GT(world->port, 0);
        // Earlier tests may leave a download behind; without this, leftInCache() would count their
        // files.
        QDir(cacheFolder()).removeRecursively();
    }

    // Must name the folder the manager downloads to. GenericCacheLocation follows XDG_CACHE_HOME,
    // which the test program points into a temporary directory.
    static QString cacheFolder() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
               QStringLiteral("/Pelto/updates");
    }

    // Builds a client that believes 0.1.0-3 is installed. It keeps pointers to the fixture's
    // settings and installer, so it must not outlive the test. Managers made within one test share
    // both.
    std::unique_ptr<QRVUpdateManager> manager(const QString& scenario, bool withKey = true,
                                              const QString& authority = "ca") {
        auto config = QRVUpdateConfig::make({.productSlug = "pelto",
                                             .productDisplayName = "Pelto",
                                             .baseURL = world->baseURL(scenario).toStdString(),
                                             .automaticallyChecksForUpdates = false});
        EXPECT_TRUE(config.hasValue());
        QRVUpdateInstallation installation;
        installation.debianVersion = "0.1.0-3";
        installation.shortVersion = "0.1.0";
        installation.buildNumber = "3";
        installation.architecture = world->architecture.toStdString();
        // Without a key nothing can be verified, and the updater must then report itself
        // unavailable.
        if (withKey) {
            installation.publicKeys.emplace_back(world->publicKey.begin(), world->publicKey.end());
        }
        QRVUpdateManager::Services services;
        services.settings = &settings;
        services.installer = &installer;
        // Asked at the time of the call, so a test can change the flag after the manager was
        // built.
        services.isApplicationActive = [this] { return applicationActive; };
        services.transport.caCertificates = world->authority(authority);
        // Short enough that the "stall" scenario ends well within the 20 seconds waitUntil()
        // allows.
        services.transport.stallTimeout = std::chrono::milliseconds(1500);
        return std::make_unique<QRVUpdateManager>(std::move(*config), std::move(installation),
                                                  std::move(services));
    }

    // Runs the event loop while it waits; network replies are delivered there, so a plain sleep
    // would never see a result.
    static bool waitUntil(const std::function<bool()>& done) {
        return QTest::qWaitFor(done, 20000);
    }

    // A user-initiated check, followed until it ends.
    static void check(QRVUpdateManager& manager) {
        manager.checkForUpdates();
        // The state changes before checkForUpdates() returns, so it is tested before the event
        // loop can deliver a reply. This holds only for a started manager.
        EXPECT_EQ(manager.state().kind, QRVUpdateState::Kind::checking);
        EXPECT_FALSE(manager.canCheckForUpdates());
        // A timeout returns from this helper only, so callers still test the state they expect.
        ASSERT_TRUE(
            waitUntil([&] { return manager.state().kind != QRVUpdateState::Kind::checking; }));
        EXPECT_TRUE(manager.canCheckForUpdates());
    }

    // Hidden files are listed too, so that a partial download under a dot name would show up. A
    // folder that does not exist gives an empty list.
    static QStringList leftInCache() {
        return QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The expiry the stale scenario's feed was signed with, as the client writes it.
    static std::string staleExpiry() {
        const QByteArray feed = readFile(world->file("root/stale/pelto/appcast.xml"));
        const QByteArray open = "<pelto:expires>";
        // The text starts after the opening tag and runs up to the closing one, so its length is
        // the closing tag's position minus start.
        const auto start = feed.indexOf(open) + open.size();
        return feed.mid(start, feed.indexOf("</pelto:expires>") - start).toStdString();
    }

    static UpdateWorld* world;
    MemorySettingsStore settings;
    FakeInstaller installer;
    bool applicationActive = false;
};

UpdateWorld* UpdateManagerTest::world = nullptr;

TEST_F(UpdateManagerTest, GoodFeedAndGoodFileReachTheInstaller) {
    auto updates = manager("good");
    updates->start();
    check(*updates);
    // The status shows the version without its Debian revision, while the installer below receives
    // the full 0.2.0-5.
    EXPECT_EQ(updates->state().settingsText(), "Update available (0.2.0)");
    EXPECT_EQ(updates->state().badgeText(), "Update available");
    ASSERT_TRUE(updates->lastCheckDate());
    // The date is stored as ISO text with milliseconds, so reading it back loses nothing.
    EXPECT_EQ(settings.string("qrvworks.pelto.lastUpdateCheckDate"),
              updates->lastCheckDate()->toString(Qt::ISODateWithMs).toStdString());

    updates->downloadUpdate();
    EXPECT_EQ(updates->state().kind, QRVUpdateState::Kind::downloading);
    ASSERT_TRUE(
        waitUntil([&] { return updates->state().kind != QRVUpdateState::Kind::downloading; }));
    ASSERT_EQ(updates->state().settingsText(), "Ready to install");
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(cacheFolder()).constData(), &folder), 0);
    // The mask drops the file type bits and leaves the permissions: the folder must be open to its
    // owner alone.
    EXPECT_EQ(folder.st_mode & 0777, 0700U);
    // Exactly one file: the finished download, with no partial copy beside it.
    EXPECT_EQ(leftInCache().size(), 1);

    updates->installUpdate();
    ASSERT_EQ(installer.installed.size(), 1U);
    // Compares the bytes the installer saw with the package on the server, so a truncated or
    // altered file cannot pass.
    EXPECT_EQ(installer.installed[0].bytes, readFile(world->debFile("good")));
    EXPECT_EQ(installer.installed[0].version, "0.2.0-5");
    EXPECT_TRUE(installer.installed[0].path.startsWith(cacheFolder()));
    EXPECT_EQ(updates->state().settingsText(), "Up to date");
    EXPECT_TRUE(leftInCache().isEmpty());

    // The requests say nothing about the user beyond the product and its version.
    const auto log = world->requestLog();
    for (const auto& line : log.split('\n')) {
        // The log is shared by the whole suite, so lines about other scenarios are skipped, as is
        // the empty piece after the last newline.
        if (!line.contains("\"/good/")) {
            continue;
        }
        const auto headers = QJsonDocument::fromJson(line).object().value("headers").toObject();
        EXPECT_EQ(headers.value("User-Agent").toString(), "Pelto/0.1.0");
        // Checks against a list of allowed names, so a header added later fails here until someone
        // accepts it on purpose.
        for (const auto& name : headers.keys()) {
            EXPECT_TRUE(QStringList({"Host", "User-Agent", "Accept-Language", "Accept-Encoding",
                                     "Connection"})
                            .contains(name))
                << "unexpected header " << name.toStdString();
        }
        // The wildcard keeps the user's language out of the request.
        EXPECT_EQ(headers.value("Accept-Language").toString(), "*");
    }
}

TEST_F(UpdateManagerTest, EveryBadFeedFailsWithItsOwnMessage) {
    struct Case {
        const char* scenario;
        const char* authority;
        std::string message;
    };
    // Each row names a scenario, the authority the client trusts and the full message. "good"
    // appears with the foreign authority, so nothing but the certificate can be the cause. The
    // size limit in the message, 1048576 bytes, is 1 MiB.
    const std::vector<Case> cases = {
        {"badsig", "ca", "Update check failed: the update feed's signature does not verify"},
        {"foreign", "ca", "Update check failed: the update feed's signature does not verify"},
        {"httpenclosure", "ca", "Update check failed: the update's download address is not https"},
        {"stale", "ca",
         "Update check failed: the update feed expired on " + staleExpiry() +
             ": the server may be sending an old copy"},
        {"redirect-http", "ca",
         "Update check failed: the server redirected to an address that is not https"},
        {"good", "foreign-ca", "Update check failed: the server's certificate is not trusted"},
        {"oversize", "ca", "Update check failed: the server sent more than 1048576 bytes"},
        {"stall", "ca", "Update check failed: the server did not answer in time"},
        {"missing", "ca", "Update check failed: the server answered HTTP 404"},
    };
    // Each case gets its own manager, so no error or state carries over from the previous one.
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.scenario) + " with " + test.authority);
        auto updates = manager(test.scenario, true, test.authority);
        updates->start();
        check(*updates);
        EXPECT_EQ(updates->state().kind, QRVUpdateState::Kind::failed);
        EXPECT_EQ(updates->state().settingsText(), test.message);
        EXPECT_EQ(updates->state().badgeText(), "Update failed");
        ASSERT_TRUE(updates->lastError());
        EXPECT_EQ(updates->lastError()->description(), test.message);
        EXPECT_TRUE(leftInCache().isEmpty());
        // Checking is possible again, and clearError returns to idle.
        updates->checkForUpdates();
        EXPECT_EQ(updates->state().kind, QRVUpdateState::Kind::checking);
        // The second check must end before clearError(), so that idle is reached from the failed
        // state and not in the middle of a request.
        ASSERT_TRUE(
            waitUntil([&] { return updates->state().kind != QRVUpdateState::Kind::checking; }));
        updates->clearError();
        EXPECT_EQ(updates->state().kind, QRVUpdateState::Kind::idle);
        EXPECT_FALSE(updates->lastError());
        EXPECT_TRUE(updates->canCheckForUpdates());
    }
    // The installer is shared by the managers of all cases, so one check after the loop covers
    // them all.
    EXPECT_TRUE(installer.installed.empty());
}

TEST_F(UpdateManagerTest, EveryBadDownloadFailsAndLeavesNoFile) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"tampered",
         "Update download failed: the download does not match the feed's SHA-256 checksum"},
        {"foreignpkg", "Update download failed: the download's signature does not verify"},
    };
    // "tampered" stops at the checksum. "foreignpkg" has the right checksum, as its file is
    // unchanged, and gets as far as the signature, which keyB made.
    for (const auto& [scenario, message] : cases) {
        SCOPED_TRACE(scenario);
        auto updates = manager(scenario);
        updates->start();
        check(*updates);
        // The feed itself must pass; otherwise the download failure below would prove nothing.
        ASSERT_EQ(updates->state().kind, QRVUpdateState::Kind::updateAvailable);
        updates->downloadUpdate();
        ASSERT_TRUE(
            waitUntil([&] { return updates->state().kind != QRVUpdateState::Kind::downloading; }));
        EXPECT_EQ(updates->state().settingsText(), message);
        EXPECT_TRUE(leftInCache().isEmpty()) << leftInCache().join(' ').toStdString();
        // Asking to install after a failed download must do nothing; the empty installer list
        // after the loop shows it.
        updates->installUpdate();
    }
    EXPECT_TRUE(installer.installed.empty());
}

TEST_F(UpdateManagerTest, OlderOrEqualVersionsAreUpToDate) {
    // The feed offers 0.1.0-3, equal to the installed version, and 0.0.9-1, which is older.
    // Neither counts as an update, and finding none is not an error.
    auto updates = manager("same");
    updates->start();
    check(*updates);
    EXPECT_EQ(updates->state().settingsText(), "Up to date");
    EXPECT_FALSE(updates->lastError());
}

TEST_F(UpdateManagerTest, WithoutAKeyTheUpdaterIsUnavailableAndStaysOffline) {
    auto updates = manager("nokey", false);
    updates->start();
    updates->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return updates->state().kind != QRVUpdateState::Kind::checking; }));
    EXPECT_EQ(updates->state().settingsText(), "The update system is unavailable.");
    EXPECT_TRUE(updates->canCheckForUpdates());
    updates->checkForUpdatesInBackground();
    // There is no event to wait for when nothing should happen, so a request gets 200 ms to appear
    // in the server's log.
    QTest::qWait(200);
    EXPECT_FALSE(world->requestLog().contains("/nokey/"));
    EXPECT_FALSE(updates->diagnostics().hasPublicKey);
}

TEST_F(UpdateManagerTest, NothingHappensBeforeStartAndStartRunsOnce) {
    auto updates = manager("good");
    // Watches for change signals as well, because a call that is ignored must not make the views
    // refresh.
    QSignalSpy changes(updates.get(), &QRVUpdateManager::changed);
    updates->checkForUpdates();
    updates->checkForUpdatesInBackground();
    EXPECT_EQ(updates->state().kind, QRVUpdateState::Kind::idle);
    EXPECT_TRUE(updates->canCheckForUpdates());
    EXPECT_FALSE(updates->lastCheckDate());
    EXPECT_EQ(changes.count(), 0);
    updates->start();
    // A repeated start() must be harmless; the check after it still runs normally.
    updates->start();
    EXPECT_TRUE(updates->isStarted());
    check(*updates);
    EXPECT_EQ(updates->state().kind, QRVUpdateState::Kind::updateAvailable);
}

TEST_F(UpdateManagerTest, BackgroundFindWhileInactiveOnlySetsThePendingVersion) {
    auto updates = manager("good");
    updates->start();
    updates->checkForUpdatesInBackground();
    // Unlike a check by the user, a silent one never shows the "checking" state.
    EXPECT_EQ(updates->state().kind, QRVUpdateState::Kind::idle);
    ASSERT_TRUE(waitUntil([&] { return updates->pendingUpdateVersion().has_value(); }));
    EXPECT_EQ(*updates->pendingUpdateVersion(), "0.2.0");
    EXPECT_EQ(updates->state().kind, QRVUpdateState::Kind::idle);
    EXPECT_TRUE(updates->lastCheckDate());

    // Moves the silent find into the visible state: the pending version is cleared and the update
    // is offered without another check.
    updates->userAttendedToUpdate();
    EXPECT_FALSE(updates->pendingUpdateVersion());
    EXPECT_EQ(updates->state().settingsText(), "Update available (0.2.0)");

    // While the user is looking at the app, a background find is shown at once.
    applicationActive = true;
    auto active = manager("good");
    active->start();
    active->checkForUpdatesInBackground();
    ASSERT_TRUE(
        waitUntil([&] { return active->state().kind == QRVUpdateState::Kind::updateAvailable; }));
    EXPECT_FALSE(active->pendingUpdateVersion());
}

TEST_F(UpdateManagerTest, UserCheckDuringASilentOneShowsItsResult) {
    auto updates = manager("good");
    updates->start();
    updates->checkForUpdatesInBackground();
    // The silent check is still running here. The user's request must turn it into a visible one,
    // so the result goes to the state and not to the pending version.
    updates->checkForUpdates();
    EXPECT_EQ(updates->state().kind, QRVUpdateState::Kind::checking);
    EXPECT_FALSE(updates->canCheckForUpdates());
    ASSERT_TRUE(waitUntil([&] { return updates->state().kind != QRVUpdateState::Kind::checking; }));
    EXPECT_EQ(updates->state().settingsText(), "Update available (0.2.0)");
    EXPECT_FALSE(updates->pendingUpdateVersion());
    EXPECT_TRUE(updates->canCheckForUpdates());
}

TEST_F(UpdateManagerTest, AutomaticChecksCanBeSwitchedOff) {
    auto updates = manager("good");
    // The model works on the manager, so it is declared after it and destroyed before it.
    QRVUpdateSettingsViewModel model(*updates);
    EXPECT_FALSE(model.automaticChecks()) << "the test config has them off";
    model.setAutomaticChecks(true);
    EXPECT_TRUE(updates->automaticallyChecksForUpdates());
    EXPECT_EQ(model.automaticChecksText(), "On");
    EXPECT_EQ(settings.string("qrvworks.pelto.automaticallyChecksForUpdates"), "true");
    model.setAutomaticChecks(false);
    EXPECT_EQ(model.automaticChecksText(), "Off");
    // The stored choice outlives the manager.
    EXPECT_FALSE(manager("good")->automaticallyChecksForUpdates());
}

TEST_F(UpdateManagerTest, StoredLastCheckDateIsReadBack) {
    // Stored before the manager is built, because the constructor reads the date; start() is not
    // needed for it.
    settings.setString("qrvworks.pelto.lastUpdateCheckDate", "2026-03-04T05:06:07.000Z");
    auto updates = manager("good");
    ASSERT_TRUE(updates->lastCheckDate());
    // Compares moments in milliseconds since the epoch, so the time zone the date is held in does
    // not matter.
    EXPECT_EQ(updates->lastCheckDate()->toMSecsSinceEpoch(),
              QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC).toMSecsSinceEpoch());
}

TEST_F(UpdateManagerTest, SettingsViewModelTexts) {
    auto updates = manager("same");
    QRVUpdateSettingsViewModel model(*updates);
    EXPECT_EQ(model.title(), "Updates");
    EXPECT_EQ(model.productName(), "Pelto");
    EXPECT_EQ(model.versionText(), "0.1.0");
    EXPECT_EQ(model.buildText(), "3");
    EXPECT_EQ(model.lastCheckedText(), "Never");
    EXPECT_EQ(model.statusText(), "Idle");
    EXPECT_EQ(model.badgeText(), "Updates");
    EXPECT_EQ(model.automaticChecksText(), "Off");
    EXPECT_EQ(model.automaticDownloadsText(), "Off");
    EXPECT_EQ(model.checkForUpdatesText(), QString::fromUtf8("Check for Updates\u2026"));
    // The model also requires a started manager; the manager's own canCheckForUpdates() is already
    // true before start().
    EXPECT_FALSE(model.canCheckForUpdates()) << "not started";

    updates->start();
    EXPECT_TRUE(model.canCheckForUpdates());
    QSignalSpy changed(&model, &QRVUpdateSettingsViewModel::changed);
    model.checkForUpdates();
    EXPECT_EQ(model.statusText(), QString::fromUtf8("Checking\u2026"));
    ASSERT_TRUE(waitUntil([&] { return model.statusText() == "Up to date"; }));
    EXPECT_GT(changed.count(), 0);
    // The expected text comes from the same formatter, so this tests which date is shown; the
    // format has a test of its own.
    EXPECT_EQ(model.lastCheckedText(),
              QRVUpdateSettingsViewModel::mediumDateShortTime(*updates->lastCheckDate()));
}

// Where apt gets Pelto from a repository, the tab only says that an update exists.
TEST_F(UpdateManagerTest, WithoutAnInstallerAnUpdateIsOnlyAnnounced) {
    auto config = QRVUpdateConfig::make({.productSlug = "pelto",
                                         .productDisplayName = "Pelto",
                                         .baseURL = world->baseURL("good").toStdString(),
                                         .automaticallyChecksForUpdates = false});
    QRVUpdateInstallation installation;
    // Short version and build number stay unset on purpose; the model shows a dash for each, as
    // checked at the end.
    installation.debianVersion = "0.1.0-3";
    installation.architecture = world->architecture.toStdString();
    installation.publicKeys.emplace_back(world->publicKey.begin(), world->publicKey.end());
    // Neither an installer nor a settings store is given, so the manager must work without both.
    QRVUpdateManager::Services services;
    services.transport.caCertificates = world->authority("ca");
    QRVUpdateManager updates(std::move(*config), std::move(installation), std::move(services));
    QRVUpdateSettingsViewModel model(updates);
    updates.start();
    check(updates);
    EXPECT_EQ(model.statusText(), "Update available (0.2.0)");
    // The update is found and announced, but with no installer there is nothing to download it
    // for.
    EXPECT_FALSE(model.canDownload());
    EXPECT_EQ(model.installHint(), "Your package manager installs this update.");
    EXPECT_EQ(model.versionText(), QString::fromUtf8("\u2014"));
    EXPECT_EQ(model.buildText(), QString::fromUtf8("\u2014"));
}

// Tells the two cases apart by the sources in the version table: the first text lists a https
// address, the second only dpkg's own status file, as after installing a .deb by hand. Empty
// output counts as no repository.
TEST(DebianUpdateInstaller, AptPolicyNamesARepository) {
    const char* fromRepository = R"(pelto:
  Installed: 0.1.0-3
  Candidate: 0.2.0-5
  Version table:
     0.2.0-5 500
        500 https://downloads.qrv.works/debian stable/main amd64 Packages
 *** 0.1.0-3 100
        100 /var/lib/dpkg/status
)";
    const char* byHand = R"(pelto:
  Installed: 0.1.0-3
  Candidate: 0.1.0-3
  Version table:
 *** 0.1.0-3 100
        100 /var/lib/dpkg/status
)";
    EXPECT_TRUE(DebianUpdateInstaller::policyNamesARepository(fromRepository));
    EXPECT_FALSE(DebianUpdateInstaller::policyNamesARepository(byHand));
    EXPECT_FALSE(DebianUpdateInstaller::policyNamesARepository(""));
}

TEST(UpdateDates, MediumDateAndShortTimeOfTheLocale) {
    const QDateTime date(QDate(2026, 3, 4), QTime(17, 6), Qt::UTC);
    const auto text = QRVUpdateSettingsViewModel::mediumDateShortTime(date);
    // ICU's en-US-like default under C.UTF-8 and TZ=UTC: "Mar 4, 2026, 5:06 PM" (the space
    // before PM may be a narrow no-break space).
    EXPECT_TRUE(text.startsWith("Mar 4, 2026")) << text.toStdString();
    EXPECT_TRUE(text.contains("5:06")) << text.toStdString();
}

// The tab renders with its texts; the picture is kept in the artifacts folder.
TEST_F(UpdateManagerTest, SettingsViewShowsTheRows) {
    auto updates = manager("good");
    updates->start();
    check(*updates);
    QRVUpdateSettingsViewModel model(*updates);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Must come before setSource(), which creates the root object and gives it these properties at
    // creation.
    view.setInitialProperties({{"viewModel", QVariant::fromValue(&model)}});
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl("qrc:/qt/qml/QRVUpdateKit/QRVUpdateSettingsView.qml"));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    ASSERT_TRUE(view.rootObject());
    EXPECT_GE(view.rootObject()->implicitWidth(), 380);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QStringList names;
    // A std::function, because the lambda has to call itself by name to walk down the item tree.
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        // Items without a text property give an invalid QVariant. isVisible() is also false below
        // a hidden parent, so only texts that can be seen are collected.
        if (const auto text = item->property("text"); text.isValid() && item->isVisible()) {
            names << text.toString();
        }
        for (auto* child : item->childItems()) {
            collect(child);
        }
    };
    collect(view.rootObject());
    for (const char* expected :
         {"Updates", "Product", "Pelto", "Version", "0.1.0", "Build", "3", "Last checked", "Status",
          "Update available (0.2.0)", "Automatic checks", "Off", "Automatic downloads",
          "Check for Updates\u2026", "Download", "Update available"}) {
        // Matches whole texts, so "3" has to be the build number by itself and is not satisfied by
        // a longer text containing it.
        EXPECT_TRUE(names.contains(QString::fromUtf8(expected))) << expected;
    }
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(PELTO_ARTIFACTS_DIR));
    view.grabWindow().save(QStringLiteral(PELTO_ARTIFACTS_DIR "/updates-tab.png"));
}

} // namespace
} // namespace pelto
