#include "RootViewModel.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <climits>
#include <utility>

namespace pelto {

Q_LOGGING_CATEGORY(lcMainWindow, "pelto.mainwindow")

namespace {

// An integer of any width; texts and fractions are no row count.
std::optional<qlonglong> wholeNumber(const QVariant& value) {
    // The stored type is tested first because toLongLong would also convert the text "12" or the
    // fraction 2.5.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULongLong:
        // Capped before the cast, since a larger value could turn negative and later be clamped to
        // 1 instead of the maximum.
        return qlonglong(std::min<qulonglong>(value.toULongLong(), qulonglong(LLONG_MAX)));
    default:
        return std::nullopt;
    }
}

} // namespace

// Only the stored text "true" counts as completed; a missing value or "1" leads to the first-run
// page. The initialisers read settings_ and permissionService_, so these must stay declared before
// the two flags.
RootViewModel::RootViewModel(SettingsStore& settings,
                             AccessibilityPermissionService& permissionService,
                             ShortcutTexts shortcuts, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , permissionService_(permissionService)
    , shortcuts_(std::move(shortcuts))
    , hasCompletedOnboarding_(settings_.string(onboardingKey) == std::optional<std::string>("true"))
    , isTrusted_(permissionService_.isTrusted()) {}

void RootViewModel::onContinue(Destination destination) {
    settings_.setString(onboardingKey, "true");
    if (!hasCompletedOnboarding_) {
        hasCompletedOnboarding_ = true;
        emit onboardingChanged();
    }
    // `pelto open batch ROWS` came while the first-run page showed: its rows are the batch's.
    if (const QVariant rows = std::exchange(pendingBatchRows_, QVariant()); rows.isValid()) {
        if (const auto count = wholeNumber(rows)) {
            batchRowCount_ = int(std::clamp<qlonglong>(*count, 1, maximumBatchRows));
            emit batchRowCountChanged();
            if (destination == Destination::batch) {
                setWorkspace(Workspace::batch);
                emit batchRowsRequested(batchRowCount_);
                return;
            }
        }
    }
    switch (destination) {
    case Destination::quick:
        setWorkspace(Workspace::quickInject);
        break;
    case Destination::batch:
        setWorkspace(Workspace::batch);
        break;
    case Destination::providers:
        setWorkspace(Workspace::quickInject);
        setShowingSettings(true);
        break;
    }
}

void RootViewModel::selectWorkspace(Workspace workspace) {
    setWorkspace(workspace);
}

void RootViewModel::setShowingSettings(bool showing) {
    if (showing != isShowingSettings_) {
        isShowingSettings_ = showing;
        emit isShowingSettingsChanged();
    }
}

void RootViewModel::setShowingGuide(bool showing) {
    if (showing != isShowingGuide_) {
        isShowingGuide_ = showing;
        emit isShowingGuideChanged();
    }
}

void RootViewModel::openAccessibilitySettings() {
    // Cleared first so that a successful attempt removes the message of a failed one. The signal
    // below is sent either way, because the text may have changed while the trust state did not.
    permissionError_.clear();
    if (const auto error = permissionService_.openAccessibilitySettings()) {
        permissionError_ = AccessibilityPermissionService::description(*error);
    }
    emit permissionChanged();
}

void RootViewModel::refreshPermission() {
    const bool trusted = permissionService_.isTrusted();
    if (trusted != isTrusted_) {
        isTrusted_ = trusted;
        emit permissionChanged();
    }
}

QString RootViewModel::directTypingNote() const {
    return directTypingNote(QGuiApplication::platformName());
}

QString RootViewModel::directTypingNote(QStringView platformName) {
    if (platformName == u"xcb") {
        return QStringLiteral("On X11, direct typing needs the X server's XTEST extension.");
    }
    if (platformName.startsWith(u"wayland")) {
        return QStringLiteral("On Wayland, direct typing needs your desktop's remote-control "
                              "permission, which the desktop asks you for.");
    }
    return QStringLiteral("Direct typing needs a desktop session that lets Pelto type into other "
                          "applications.");
}

QString RootViewModel::text(const QString& macText) const {
    return desktopText(macText, shortcuts_);
}

void RootViewModel::openQuick() {
    if (!hasCompletedOnboarding_) {
        qCInfo(lcMainWindow) << "Open request while the first-run page shows: only brought forward";
        return;
    }
    setWorkspace(Workspace::quickInject);
}

void RootViewModel::openBatch(const QVariant& rows) {
    if (!hasCompletedOnboarding_) {
        qCInfo(lcMainWindow) << "Open request while the first-run page shows: only brought forward";
        pendingBatchRows_ = rows;
        return;
    }
    if (const auto count = wholeNumber(rows)) {
        const int clamped = int(std::clamp<qlonglong>(*count, 1, maximumBatchRows));
        if (clamped != batchRowCount_) {
            batchRowCount_ = clamped;
            emit batchRowCountChanged();
        }
        setWorkspace(Workspace::batch);
        emit batchRowsRequested(batchRowCount_);
        return;
    }
    setWorkspace(Workspace::batch);
}

void RootViewModel::setWorkspace(Workspace workspace) {
    if (workspace != workspace_) {
        workspace_ = workspace;
        emit workspaceChanged();
    }
}

} // namespace pelto
