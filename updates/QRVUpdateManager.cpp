/*
 * Carries an update from signed feed to installed package as a chain of callbacks. A check fetches
 * the feed and its signature, verifies them and picks an item; the download and the install each
 * verify the package file itself. busy_ lets one of these steps run at a time, found_ carries the
 * chosen item between them, and state_ decides whether a download or an install may begin. start()
 * has to come first, because a check returns at once without it. The last check date and the
 * user's choice about automatic checks outlive the process only when a settings store is supplied.
 */
#include "QRVUpdateManager.h"

#include "Ed25519Verifier.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <span>

namespace pelto {

namespace {

// The feed is a few kilobytes per release; its signature is 88 characters of base64.
constexpr qint64 maxFeedBytes = 1 << 20;
constexpr qint64 maxSignatureBytes = 1024;
// Scheduled checks never run during start-up.
constexpr qint64 minimumScheduleDelayMs = 30'000;

// The span borrows the array's memory, so the array must outlive the call that receives the span.
std::span<const std::uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

} // namespace

QRVUpdateManager::QRVUpdateManager(QRVUpdateConfig config, QRVUpdateInstallation installation,
                                   Services services, QObject* parent)
    : QObject(parent)
    , config_(std::move(config))
    , installation_(std::move(installation))
    , services_(std::move(services))
    , fetcher_([this] {
        // Reads installation_ and services_, which the class declares before fetcher_ and which
        // are therefore already initialised; moving fetcher_ above them would break this.
        auto transport = services_.transport;
        transport.userAgent = QByteArray("Pelto/") + installation_.shortVersion.c_str();
        return transport;
    }()) {
    // Single shot, because each timeout works out the next delay afresh.
    schedule_.setSingleShot(true);
    // The check records its date before the next delay is computed, so the timer normally waits a
    // full interval. If another step was busy, the date stays old and the timer tries again after
    // the 30-second minimum.
    connect(&schedule_, &QTimer::timeout, this, [this] {
        checkForUpdatesInBackground();
        scheduleNextCheck();
    });
    if (services_.settings) {
        if (const auto stored = services_.settings->string(lastCheckDateKey())) {
            const auto date =
                QDateTime::fromString(QString::fromStdString(*stored), Qt::ISODateWithMs);
            // A text that does not parse counts as no earlier check.
            if (date.isValid()) {
                lastCheckDate_ = date;
            }
        }
    }
}

// Destroying fetcher_ aborts transfers without calling their completions, which is why the fetch
// callbacks may capture a plain this.
QRVUpdateManager::~QRVUpdateManager() = default;

// The slug keeps products apart in a shared store: "notes" gives
// "qrvworks.notes.lastUpdateCheckDate". Changing the format would orphan dates already stored.
std::string QRVUpdateManager::lastCheckDateKey() const {
    return "qrvworks." + config_.product.slug + ".lastUpdateCheckDate";
}

std::string QRVUpdateManager::automaticChecksKey() const {
    return "qrvworks." + config_.product.slug + ".automaticallyChecksForUpdates";
}

bool QRVUpdateManager::automaticallyChecksForUpdates() const {
    if (services_.settings) {
        if (const auto stored = services_.settings->string(automaticChecksKey())) {
            // A stored choice overrides the config, and any text other than "true" means off.
            return *stored == "true";
        }
    }
    return config_.automaticallyChecksForUpdates;
}

void QRVUpdateManager::setAutomaticallyChecksForUpdates(bool enabled) {
    if (services_.settings) {
        services_.settings->setString(automaticChecksKey(), enabled ? "true" : "false");
    }
    // Stopped first because scheduleNextCheck() leaves the timer alone when checks are off, and an
    // armed timer would still fire.
    schedule_.stop();
    if (started_) {
        scheduleNextCheck();
    }
    emit changed();
}

void QRVUpdateManager::start() {
    if (started_) {
        return;
    }
    // Set before the key test, so that in a build without keys a check still gets past its
    // started_ guard and reports updaterUnavailable.
    started_ = true;
    if (installation_.publicKeys.empty()) {
        log("no update signing key is built in: the update system is unavailable");
        return;
    }
    scheduleNextCheck();
}

void QRVUpdateManager::scheduleNextCheck() {
    if (!automaticallyChecksForUpdates() || installation_.publicKeys.empty()) {
        return;
    }
    // Seconds become milliseconds, capped before the cast because the timer takes an int: 86400
    // gives 86,400,000, and the cap is about 24.8 days.
    const qint64 interval = static_cast<qint64>(
        std::min(config_.checkInterval * 1000.0, double(std::numeric_limits<int>::max())));
    // The first check comes one interval after the last one, or soon when none was made.
    qint64 delay = 0;
    if (lastCheckDate_) {
        // With a one-day interval and a check 20 hours ago, 86,400,000 - 72,000,000 leaves
        // 14,400,000 ms, or 4 hours.
        delay = interval - lastCheckDate_->msecsTo(QDateTime::currentDateTimeUtc());
    }
    // An overdue check has a negative delay and is raised to 30 seconds. A last date in the
    // future, as after the clock was set back, waits one interval at most. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp requires.
    schedule_.start(static_cast<int>(
        std::clamp(delay, minimumScheduleDelayMs, std::max(interval, minimumScheduleDelayMs))));
}

void QRVUpdateManager::checkForUpdates() {
    runCheck(CheckKind::user);
}

void QRVUpdateManager::checkForUpdatesInBackground() {
    runCheck(CheckKind::background);
}

void QRVUpdateManager::runCheck(CheckKind kind) {
    if (!started_) {
        return;
    }
    if (busy_) {
        // A user's check during a silent one takes it over: its result is shown.
        if (kind == CheckKind::user && checking_ && checkKind_ == CheckKind::background) {
            // The running callbacks still carry the background kind; finishCheck() prefers
            // checkKind_, so changing it here is enough.
            checkKind_ = CheckKind::user;
            state_ = QRVUpdateState::checking();
            canCheckForUpdates_ = false;
            emit changed();
        }
        return;
    }
    checkKind_ = kind;
    // Recorded at the start, so a failed check also counts and the schedule does not retry it
    // early.
    setLastCheckDate(QDateTime::currentDateTimeUtc());
    if (kind == CheckKind::user) {
        state_ = QRVUpdateState::checking();
        canCheckForUpdates_ = false;
        emit changed();
    }
    if (installation_.publicKeys.empty()) {
        // checking_ is still false here, so finishCheck() uses the kind passed to it.
        finishCheck(kind, std::nullopt,
                    QRVUpdateError{QRVUpdateError::Kind::updaterUnavailable, {}});
        return;
    }
    busy_ = true;
    checking_ = true;
    // The fetcher gets only a raw pointer; the callback's shared copy keeps the buffer alive until
    // the transfer ends.
    auto feed = std::make_shared<QBuffer>();
    feed->open(QIODevice::WriteOnly);
    const QUrl feedURL(QString::fromStdString(config_.appcastURL));
    fetcher_.fetch(feedURL, maxFeedBytes, feed.get(), {}, [this, kind, feed](auto error) {
        if (error) {
            finishCheck(kind, std::nullopt, QRVUpdateError::checkFailed(*error));
            return;
        }
        auto signature = std::make_shared<QBuffer>();
        signature->open(QIODevice::WriteOnly);
        const QUrl signatureURL(QString::fromStdString(config_.appcastURL + ".sig"));
        fetcher_.fetch(
            signatureURL, maxSignatureBytes, signature.get(), {},
            [this, kind, feed, signature](auto error) {
                if (error) {
                    finishCheck(kind, std::nullopt, QRVUpdateError::checkFailed(*error));
                    return;
                }
                // Trimming comes first because strict decoding would reject a trailing line break.
                const auto decoded = QByteArray::fromBase64Encoding(
                    signature->data().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
                // The feed is read only once its signature has verified.
                if (!decoded ||
                    !Ed25519Verifier::verifyWithAny(installation_.publicKeys, bytesOf(feed->data()),
                                                    bytesOf(decoded.decoded))) {
                    finishCheck(
                        kind, std::nullopt,
                        QRVUpdateError::checkFailed("the update feed's signature does not verify"));
                    return;
                }
                const auto items = parseAppcast(feed->data(), QDateTime::currentDateTimeUtc());
                if (!items) {
                    finishCheck(kind, std::nullopt, QRVUpdateError::checkFailed(items.error()));
                    return;
                }
                const auto newest = newestAppcastItem(*items, {installation_.packageKind,
                                                               installation_.architecture,
                                                               config_.allowedChannels()});
                const auto current = DebianVersion::parse(installation_.debianVersion);
                // An equal version is not an update: installed 1.2.0 against 1.2.0 in the feed
                // ends as up to date. If the installed version does not parse, the comparison is
                // skipped and the newest item is offered.
                if (!newest || (current && !(*current < *DebianVersion::parse(newest->version)))) {
                    finishCheck(kind, std::nullopt, std::nullopt);
                    return;
                }
                if (QUrl(newest->url).scheme() != QLatin1String("https")) {
                    finishCheck(
                        kind, std::nullopt,
                        QRVUpdateError::checkFailed("the update's download address is not https"));
                    return;
                }
                finishCheck(kind, newest, std::nullopt);
            });
    });
}

// Common end of every check: an error means failure, an item means an update, and neither means up
// to date.
void QRVUpdateManager::finishCheck(CheckKind started, std::optional<AppcastItem> newer,
                                   std::optional<QRVUpdateError> error) {
    const CheckKind kind = checking_ ? checkKind_ : started;
    busy_ = false;
    checking_ = false;
    canCheckForUpdates_ = true;
    if (error) {
        log("update check failed: " + error->description());
        // A background failure is logged and kept here, but state_ stays as it was.
        lastError_ = *error;
        if (kind == CheckKind::user) {
            state_ = QRVUpdateState::failed(*error);
        }
        emit changed();
        return;
    }
    if (!newer) {
        // Without an item, downloadUpdate() and installUpdate() return at once.
        found_.reset();
        if (kind == CheckKind::user) {
            state_ = QRVUpdateState::noUpdateAvailable();
        }
        emit changed();
        return;
    }
    found_ = std::move(newer);
    // A missing isApplicationActive callback counts as not active, so a background find is
    // deferred.
    const bool show = kind == CheckKind::user ||
                      (services_.isApplicationActive && services_.isApplicationActive());
    if (show) {
        state_ = QRVUpdateState::updateAvailable(found_->shortVersion);
        pendingUpdateVersion_.reset();
    } else {
        pendingUpdateVersion_ = found_->shortVersion;
    }
    emit changed();
    // downloadUpdate() needs busy_ cleared and the state updateAvailable, so it runs only for a
    // shown update and after both are set.
    if (show && config_.automaticallyDownloadsUpdates) {
        downloadUpdate();
    }
}

void QRVUpdateManager::userAttendedToUpdate() {
    if (!pendingUpdateVersion_) {
        return;
    }
    pendingUpdateVersion_.reset();
    // While another step is busy, state_ belongs to it and only the pending mark is dropped.
    if (found_ && !busy_) {
        state_ = QRVUpdateState::updateAvailable(found_->shortVersion);
    }
    emit changed();
}

QString QRVUpdateManager::downloadFolder() const {
    if (!installation_.downloadFolder.isEmpty()) {
        return installation_.downloadFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Pelto/updates");
}

void QRVUpdateManager::downloadUpdate() {
    if (busy_ || !found_ || state_.kind != QRVUpdateState::Kind::updateAvailable) {
        return;
    }
    const QString folder = downloadFolder();
    // Only this user may see or replace what is downloaded here.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Permissions are set on every download, so a folder that already existed with wider access is
    // narrowed too.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, ownerOnly)) {
        fail(QRVUpdateError::downloadFailed("the download folder cannot be created"));
        return;
    }
    // A copy, so the later callbacks check against the same length, checksum and signature that
    // started the download.
    const AppcastItem item = *found_;
    // Named by its checksum: nothing from the feed becomes part of a path.
    const QString target =
        folder + QLatin1Char('/') + QString::fromStdString(item.sha256) + QStringLiteral(".deb");
    // The final name appears only after verification; until then the data sits in the ".part"
    // file.
    auto file = std::make_shared<QFile>(target + QStringLiteral(".part"));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        fail(QRVUpdateError::downloadFailed("the download cannot be written to disk"));
        return;
    }
    busy_ = true;
    canCheckForUpdates_ = false;
    state_ = QRVUpdateState::downloading(0.0);
    emit changed();
    const auto progress = [this, item](qint64 received, qint64) {
        // Divides by the signed feed's length, not the server's total: 5,000,000 of 20,000,000
        // bytes gives 0.25.
        state_ = QRVUpdateState::downloading(double(received) / double(item.length));
        emit changed();
    };
    fetcher_.fetch(QUrl(item.url), item.length, file.get(), progress,
                   [this, file, item, target](auto error) {
                       // Closing flushes buffered data, which verifyDownload() needs because it
                       // reopens the file by name.
                       file->close();
                       busy_ = false;
                       if (!error) {
                           error = verifyDownload(file->fileName(), item);
                       }
                       if (!error) {
                           // QFile::rename does not overwrite, so a copy left by an earlier
                           // download must go first.
                           QFile::remove(target);
                           if (!QFile::rename(file->fileName(), target)) {
                               error = "the download cannot be written to disk";
                           }
                       }
                       if (error) {
                           file->remove();
                           fail(QRVUpdateError::downloadFailed(*error));
                           return;
                       }
                       downloadedFile_ = target;
                       canCheckForUpdates_ = true;
                       state_ = QRVUpdateState::readyToInstall(item.shortVersion);
                       emit changed();
                   });
}

// Returns nothing when the file matches the item, otherwise the reason. The whole file is read
// into memory, and the cheap length test comes before hashing and signature checking.
std::optional<std::string> QRVUpdateManager::verifyDownload(const QString& path,
                                                            const AppcastItem& item) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "the download cannot be read";
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != item.length) {
        return "the download has " + std::to_string(bytes.size()) + " bytes, the feed says " +
               std::to_string(item.length);
    }
    const auto digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    // toHex() yields lower-case digits, so item.sha256 must be lower case to match.
    if (digest.toStdString() != item.sha256) {
        return "the download does not match the feed's SHA-256 checksum";
    }
    if (!Ed25519Verifier::verifyWithAny(installation_.publicKeys, bytesOf(bytes),
                                        bytesOf(item.signature))) {
        return "the download's signature does not verify";
    }
    return std::nullopt;
}

void QRVUpdateManager::installUpdate() {
    if (busy_ || !found_ || !services_.installer ||
        state_.kind != QRVUpdateState::Kind::readyToInstall) {
        return;
    }
    const AppcastItem item = *found_;
    const QString path = downloadedFile_;
    // The file waited in the cache; it is checked again right before it is handed over.
    if (const auto error = verifyDownload(path, item)) {
        QFile::remove(path);
        // The state becomes failed, so another download needs a new check first.
        fail(QRVUpdateError::installFailed(*error));
        return;
    }
    busy_ = true;
    canCheckForUpdates_ = false;
    state_ = QRVUpdateState::installing();
    emit changed();
    // The installer is not owned here and may finish after the manager is gone; the QPointer is
    // then null and the result is dropped.
    QPointer<QRVUpdateManager> self(this);
    services_.installer->install(path, item.version, item.signature, [self, path](auto error) {
        if (!self) {
            return;
        }
        self->busy_ = false;
        if (error) {
            self->canCheckForUpdates_ = true;
            // Dismissed authentication: the verified file stays for another try.
            if (error->kind == QRVUpdateError::Kind::cancelled) {
                self->lastError_ = *error;
                // found_ is still set, because busy_ kept any check from replacing it during the
                // installation.
                self->state_ = QRVUpdateState::readyToInstall(self->found_->shortVersion);
                self->emit changed();
                return;
            }
            QFile::remove(path);
            self->fail(*error);
            return;
        }
        QFile::remove(path);
        self->found_.reset();
        self->canCheckForUpdates_ = true;
        self->state_ = QRVUpdateState::noUpdateAvailable();
        self->emit changed();
    });
}

// Common failure end for downloads and installs. Unlike a background check's failure, it always
// shows in state_.
void QRVUpdateManager::fail(QRVUpdateError error) {
    log(error.description());
    busy_ = false;
    lastError_ = error;
    // The move comes last, since the log line and lastError_ need the error intact.
    state_ = QRVUpdateState::failed(std::move(error));
    canCheckForUpdates_ = true;
    emit changed();
}

void QRVUpdateManager::clearError() {
    lastError_.reset();
    // Only failed returns to idle; a found or downloaded update keeps its state.
    if (state_.kind == QRVUpdateState::Kind::failed) {
        state_ = QRVUpdateState::idle();
    }
    canCheckForUpdates_ = true;
    emit changed();
}

void QRVUpdateManager::setLastCheckDate(const QDateTime& date) {
    lastCheckDate_ = date;
    if (services_.settings) {
        // Must stay the format the constructor parses, or the date is lost at the next start.
        services_.settings->setString(lastCheckDateKey(),
                                      date.toUTC().toString(Qt::ISODateWithMs).toStdString());
    }
    emit changed();
}

QRVUpdateDiagnostics QRVUpdateManager::diagnostics() const {
    QRVUpdateDiagnostics diagnostics;
    // Empty texts are left absent rather than reported as empty values.
    if (!installation_.shortVersion.empty()) {
        diagnostics.bundleVersion = installation_.shortVersion;
    }
    if (!installation_.buildNumber.empty()) {
        diagnostics.buildNumber = installation_.buildNumber;
    }
    // The feed address is built into the program: the configured one is the expected one.
    diagnostics.configuredFeedURL = config_.appcastURL;
    diagnostics.expectedFeedURL = config_.appcastURL;
    diagnostics.hasFeedURL = true;
    diagnostics.hasPublicKey = !installation_.publicKeys.empty();
    return diagnostics;
}

void QRVUpdateManager::log(const std::string& line) const {
    // Qualified because this member would otherwise hide the free function of the same name.
    pelto::log(LogLevel::info, "updates", line);
    // Calling an empty std::function throws, hence the test.
    if (config_.logger) {
        config_.logger(line);
    }
}

} // namespace pelto
