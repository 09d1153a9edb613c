/*
 * Turns the update manager's current state into the strings, flags and progress number that QML
 * binds to, and passes the user's actions back to it. Getters ask the manager afresh on every call
 * and nothing is cached here, so one changed signal is enough to bring bound values up to date.
 * The actions return no result; their effect shows only through the manager's state and its next
 * signal.
 */
#include "QRVUpdateSettingsViewModel.h"

#include "updates/QRVUpdateManager.h"

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace pelto {

namespace {

QString onOff(bool on) {
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

QString orDash(const std::string& text) {
    return text.empty() ? QStringLiteral("\u2014") : QString::fromStdString(text);
}

} // namespace

// The manager is held by reference and not owned, so it must outlive this object.
QRVUpdateSettingsViewModel::QRVUpdateSettingsViewModel(QRVUpdateManager& manager, QObject* parent)
    : QObject(parent)
    , manager_(manager) {
    // Signal to signal: one manager change makes QML read again every property that has NOTIFY
    // changed. Those marked CONSTANT are not read again.
    connect(&manager_, &QRVUpdateManager::changed, this, &QRVUpdateSettingsViewModel::changed);
}

QString QRVUpdateSettingsViewModel::productName() const {
    return QString::fromStdString(manager_.config().product.displayName);
}

QString QRVUpdateSettingsViewModel::versionText() const {
    return orDash(manager_.installation().shortVersion);
}

QString QRVUpdateSettingsViewModel::buildText() const {
    return orDash(manager_.installation().buildNumber);
}

QString QRVUpdateSettingsViewModel::automaticChecksText() const {
    return onOff(automaticChecks());
}

bool QRVUpdateSettingsViewModel::updatesAvailable() const {
    return manager_.isAvailable();
}

// Reads as off while updates are unavailable, whatever the manager's own setting says.
bool QRVUpdateSettingsViewModel::automaticChecks() const {
    return manager_.isAvailable() && manager_.automaticallyChecksForUpdates();
}

// Emits nothing itself; the switch and its text follow when the manager signals changed.
void QRVUpdateSettingsViewModel::setAutomaticChecks(bool enabled) {
    manager_.setAutomaticallyChecksForUpdates(enabled);
}

QString QRVUpdateSettingsViewModel::automaticDownloadsText() const {
    return onOff(manager_.config().automaticallyDownloadsUpdates);
}

QString QRVUpdateSettingsViewModel::checkForUpdatesText() const {
    return QString::fromUtf8(checkForUpdatesMenuText);
}

QString QRVUpdateSettingsViewModel::lastCheckedText() const {
    const auto& date = manager_.lastCheckDate();
    return date ? mediumDateShortTime(*date) : QStringLiteral("Never");
}

QString QRVUpdateSettingsViewModel::statusText() const {
    if (!manager_.isAvailable()) {
        return QStringLiteral("Updates are not available in this build");
    }
    return QString::fromStdString(manager_.state().settingsText());
}

QString QRVUpdateSettingsViewModel::badgeText() const {
    return QString::fromStdString(manager_.state().badgeText());
}

bool QRVUpdateSettingsViewModel::canCheckForUpdates() const {
    return manager_.canCheckForUpdates() && manager_.isStarted();
}

// While an update is available, exactly one of this and a non-empty installHint() holds, depending
// on hasInstaller().
bool QRVUpdateSettingsViewModel::canDownload() const {
    return manager_.state().kind == QRVUpdateState::Kind::updateAvailable &&
           manager_.hasInstaller();
}

QString QRVUpdateSettingsViewModel::installHint() const {
    return manager_.state().kind == QRVUpdateState::Kind::updateAvailable &&
                   !manager_.hasInstaller()
               ? QStringLiteral("Your package manager installs this update.")
               : QString();
}

bool QRVUpdateSettingsViewModel::canInstall() const {
    return manager_.state().kind == QRVUpdateState::Kind::readyToInstall && manager_.hasInstaller();
}

double QRVUpdateSettingsViewModel::progress() const {
    // The optional is tested, not its value: a download at 0.0 gives 0.0, while one with no known
    // fraction gives -1.0.
    const auto& state = manager_.state();
    return state.kind == QRVUpdateState::Kind::downloading && state.progress ? *state.progress
                                                                             : -1.0;
}

void QRVUpdateSettingsViewModel::checkForUpdates() {
    manager_.checkForUpdates();
}

void QRVUpdateSettingsViewModel::downloadUpdate() {
    manager_.downloadUpdate();
}

void QRVUpdateSettingsViewModel::installUpdate() {
    manager_.installUpdate();
}

QString QRVUpdateSettingsViewModel::mediumDateShortTime(const QDateTime& date) {
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    // ICU returns null when it cannot build the format, so the row falls back to an ISO date.
    if (!format) {
        return date.toString(Qt::ISODate);
    }
    icu::UnicodeString text;
    // UDate is a double of milliseconds since the 1970 UTC epoch, the same unit Qt returns, so no
    // scaling is needed; the formatter applies the time zone.
    format->format(static_cast<UDate>(date.toMSecsSinceEpoch()), text);
    // Both sides hold UTF-16 units, so the cast suffices. ICU's buffer need not end in a null,
    // hence the explicit length, and QString copies it before text is destroyed.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace pelto
