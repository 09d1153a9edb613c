#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelto {

class QRVUpdateManager;

// The Updates tab, the badge and the menu item over one update manager: every text they show,
// and the actions they forward.
class QRVUpdateSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application with its update manager")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString buildText READ buildText CONSTANT)
    Q_PROPERTY(QString automaticChecksText READ automaticChecksText NOTIFY changed)
    Q_PROPERTY(bool automaticChecks READ automaticChecks NOTIFY changed)
    Q_PROPERTY(QString automaticDownloadsText READ automaticDownloadsText CONSTANT)
    Q_PROPERTY(QString checkForUpdatesText READ checkForUpdatesText CONSTANT)
    Q_PROPERTY(QString lastCheckedText READ lastCheckedText NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY changed)
    // False in a build without an update key: the switch and the check are disabled.
    Q_PROPERTY(bool updatesAvailable READ updatesAvailable CONSTANT)
    Q_PROPERTY(bool canDownload READ canDownload NOTIFY changed)
    Q_PROPERTY(bool canInstall READ canInstall NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString installHint READ installHint NOTIFY changed)

public:
    explicit QRVUpdateSettingsViewModel(QRVUpdateManager& manager, QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Updates"); }
    QString productName() const;
    // The version and build, or "—" when unknown.
    QString versionText() const;
    QString buildText() const;
    QString automaticChecksText() const;
    QString automaticDownloadsText() const;
    bool automaticChecks() const;
    QString checkForUpdatesText() const;
    // The last check in the user's locale (medium date, short time), or "Never".
    QString lastCheckedText() const;
    QString statusText() const;
    QString badgeText() const;
    bool canCheckForUpdates() const;
    bool updatesAvailable() const;
    bool canDownload() const;
    bool canInstall() const;
    // Where the system's package manager installs updates (no installer): says so while an
    // update is available; empty otherwise.
    QString installHint() const;
    // The download's fraction done, or -1 when not downloading or unknown.
    double progress() const;

    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void downloadUpdate();
    Q_INVOKABLE void installUpdate();
    // The "Automatic checks" switch, from the user's action.
    Q_INVOKABLE void setAutomaticChecks(bool enabled);

    // The date as the "Last checked" row writes it, in ICU's default locale and time zone.
    static QString mediumDateShortTime(const QDateTime& date);

signals:
    void changed();

private:
    QRVUpdateManager& manager_;
};

} // namespace pelto
