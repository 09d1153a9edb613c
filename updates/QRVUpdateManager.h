#pragma once

#include "AppcastFeed.h"
#include "QRVUpdateConfig.h"
#include "QRVUpdateError.h"
#include "QRVUpdateInstallation.h"
#include "QRVUpdateInstaller.h"
#include "QRVUpdateState.h"
#include "UpdateFetcher.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pelto {

class SettingsStore;

// What the kit's diagnostics say about the update set-up.
struct QRVUpdateDiagnostics {
    std::optional<std::string> bundleVersion;
    std::optional<std::string> buildNumber;
    // A feed address configured outside the code; Linux builds have none.
    std::optional<std::string> configuredFeedURL;
    std::string expectedFeedURL;
    bool hasFeedURL = false;
    bool hasPublicKey = false;

    bool configuredFeedMatches() const {
        return configuredFeedURL && *configuredFeedURL == expectedFeedURL;
    }
};

// The update client: checks the signed feed, downloads and verifies a newer package, and hands
// it to the installer. Lives on the main thread; every published field change emits changed().
//
// Every check ends in updateAvailable, noUpdateAvailable or failed, after which checking is
// possible again. Nothing reaches the network before start(), and nothing ever does without a
// public key (the update system is then unavailable).
class QRVUpdateManager : public QObject {
    Q_OBJECT
public:
    // What the manager uses from the application.
    struct Services {
        // Where lastCheckDate is kept across runs.
        SettingsStore* settings = nullptr;
        // Whether the user is looking at the application now (a found update is shown at once
        // then, and otherwise only remembered as the pending version).
        std::function<bool()> isApplicationActive;
        // Installs a verified download; without one the manager stops at readyToInstall.
        QRVUpdateInstaller* installer = nullptr;
        UpdateTransportOptions transport;
    };

    QRVUpdateManager(QRVUpdateConfig config, QRVUpdateInstallation installation, Services services,
                     QObject* parent = nullptr);
    ~QRVUpdateManager() override;

    const QRVUpdateConfig& config() const { return config_; }
    const QRVUpdateInstallation& installation() const { return installation_; }

    const QRVUpdateState& state() const { return state_; }
    // False in a build without an update key: such a build never checks.
    bool canCheckForUpdates() const { return canCheckForUpdates_ && isAvailable(); }
    // Whether this build can update at all (an update key is built in).
    bool isAvailable() const { return !installation_.publicKeys.empty(); }
    const std::optional<QDateTime>& lastCheckDate() const { return lastCheckDate_; }
    const std::optional<QRVUpdateError>& lastError() const { return lastError_; }
    const std::optional<std::string>& pendingUpdateVersion() const { return pendingUpdateVersion_; }

    // Once per manager (later calls do nothing): from now on checks run, and scheduled checks
    // follow config().checkInterval when automatic checks are on.
    void start();
    bool isStarted() const { return started_; }
    bool hasInstaller() const { return services_.installer != nullptr; }

    // A check the user asked for. Does nothing before start() or while a check or download runs.
    void checkForUpdates();
    // A silent check: a newer version is shown only when the application is active, and
    // otherwise only becomes the pending version; failures only set lastError.
    void checkForUpdatesInBackground();
    // Downloads and verifies the update found by the last check (state updateAvailable).
    void downloadUpdate();
    // Hands the verified download to the installer (state readyToInstall).
    void installUpdate();
    // lastError = absent; failed becomes idle; checking is possible.
    void clearError();
    // The user has looked at the deferred update: it is shown, and no longer pending.
    void userAttendedToUpdate();

    // Whether scheduled checks run: the user's choice (kept in the settings), else the config's.
    bool automaticallyChecksForUpdates() const;
    // Keeps the user's choice and starts or stops the schedule; a check already running ends.
    void setAutomaticallyChecksForUpdates(bool enabled);

    QRVUpdateDiagnostics diagnostics() const;
    // One line for the kit's diagnostics, e.g. "Up to date".
    std::string summary() const { return state_.settingsText(); }

signals:
    void changed();

private:
    enum class CheckKind { user, background };
    void runCheck(CheckKind kind);
    void finishCheck(CheckKind kind, std::optional<AppcastItem> newer,
                     std::optional<QRVUpdateError> error);
    void fail(QRVUpdateError error);
    void setLastCheckDate(const QDateTime& date);
    void scheduleNextCheck();
    void log(const std::string& line) const;
    std::string lastCheckDateKey() const;
    std::string automaticChecksKey() const;
    QString downloadFolder() const;
    std::optional<std::string> verifyDownload(const QString& path, const AppcastItem& item) const;

    QRVUpdateConfig config_;
    QRVUpdateInstallation installation_;
    Services services_;
    UpdateFetcher fetcher_;
    QTimer schedule_;
    bool started_ = false;
    // A check or a download runs; checking_: it is a check, of kind checkKind_.
    bool busy_ = false;
    bool checking_ = false;
    CheckKind checkKind_ = CheckKind::user;

    QRVUpdateState state_;
    bool canCheckForUpdates_ = true;
    std::optional<QDateTime> lastCheckDate_;
    std::optional<QRVUpdateError> lastError_;
    std::optional<std::string> pendingUpdateVersion_;

    // The update found by the last check, and where its verified file is.
    std::optional<AppcastItem> found_;
    QString downloadedFile_;
};

} // namespace pelto
