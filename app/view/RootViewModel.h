#pragma once

#include "engine/SettingsStore.h"
#include "platform/DesktopTexts.h"
#include "quickinject/AccessibilityPermissionService.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace pelto {

// The main window's own state: the first-run page until it was completed, then which workspace
// shows, the guide and settings sheets, the row count handed to the batch workspace, and the
// permission card of the first-run page. The coordinator's open requests arrive here. Texts the
// views show go through text(), which gives them their Linux wording. Main thread only.
class RootViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the main window with its services")
    Q_PROPERTY(bool hasCompletedOnboarding READ hasCompletedOnboarding NOTIFY onboardingChanged)
    // Whether the batch workspace is the shown one (else quick inject).
    Q_PROPERTY(bool showsBatch READ showsBatch NOTIFY workspaceChanged)
    Q_PROPERTY(bool isShowingSettings READ isShowingSettings NOTIFY isShowingSettingsChanged)
    Q_PROPERTY(bool isShowingGuide READ isShowingGuide NOTIFY isShowingGuideChanged)
    Q_PROPERTY(int batchRowCount READ batchRowCount NOTIFY batchRowCountChanged)
    Q_PROPERTY(bool isTrusted READ isTrusted NOTIFY permissionChanged)
    // Empty while opening the Accessibility settings did not fail.
    Q_PROPERTY(QString permissionError READ permissionError NOTIFY permissionChanged)
    // What direct typing needs in this session (the window system Qt runs on).
    Q_PROPERTY(QString directTypingNote READ directTypingNote CONSTANT)

public:
    static constexpr const char* onboardingKey = "hasCompletedOnboarding";
    static constexpr int defaultBatchRows = 10;
    static constexpr int maximumBatchRows = 1000;

    enum class Workspace { quickInject, batch };
    Q_ENUM(Workspace)
    // Where the first-run page sends the user.
    enum class Destination { quick, batch, providers };
    Q_ENUM(Destination)

    RootViewModel(SettingsStore& settings, AccessibilityPermissionService& permissionService,
                  ShortcutTexts shortcuts = {}, QObject* parent = nullptr);

    bool hasCompletedOnboarding() const { return hasCompletedOnboarding_; }
    Workspace workspace() const { return workspace_; }
    bool showsBatch() const { return workspace_ == Workspace::batch; }
    bool isShowingSettings() const { return isShowingSettings_; }
    bool isShowingGuide() const { return isShowingGuide_; }
    int batchRowCount() const { return batchRowCount_; }
    bool isTrusted() const { return isTrusted_; }
    QString permissionError() const { return permissionError_; }
    QString directTypingNote() const;
    // For a Qt platform name ("xcb", "wayland", …).
    static QString directTypingNote(QStringView platformName);

    // The first-run page's choice: stored as completed, then the chosen workspace (the
    // providers choice opens the settings sheet over the quick inject workspace).
    void onContinue(Destination destination);
    // The first-run page's three cards (QML reaches enum values only through capitalised names).
    Q_INVOKABLE void continueToQuick() { onContinue(Destination::quick); }
    Q_INVOKABLE void continueToBatch() { onContinue(Destination::batch); }
    Q_INVOKABLE void continueToProviders() { onContinue(Destination::providers); }
    // The Workflow picker and the quick inject workspace's Batch buttons.
    void selectWorkspace(Workspace workspace);
    Q_INVOKABLE void showQuickWorkspace() { selectWorkspace(Workspace::quickInject); }
    Q_INVOKABLE void showBatchWorkspace() { selectWorkspace(Workspace::batch); }
    Q_INVOKABLE void setShowingSettings(bool showing);
    Q_INVOKABLE void setShowingGuide(bool showing);
    // The permission card's "Open Settings".
    Q_INVOKABLE void openAccessibilitySettings();
    // Reads the trust state again (the window became active).
    Q_INVOKABLE void refreshPermission();
    // A text of the views in the desktop's wording (configured shortcuts, no macOS names).
    Q_INVOKABLE QString text(const QString& macText) const;

    // "PeltoOpenQuick". While the first-run page shows, requests change nothing; the window is
    // only brought forward. A batch request's row count is kept for when the user continues.
    void openQuick();
    // "PeltoOpenBatch": a whole number (clamped to 1…1000) becomes the row count and reaches the
    // batch workspace through batchRowsRequested, even when it repeats the current count (the
    // user may have changed the count there since); anything else only switches the workspace.
    void openBatch(const QVariant& rows);

signals:
    void onboardingChanged();
    void workspaceChanged();
    void isShowingSettingsChanged();
    void isShowingGuideChanged();
    void batchRowCountChanged();
    void permissionChanged();
    // The batch workspace is to show this many rows now.
    void batchRowsRequested(int rows);

private:
    void setWorkspace(Workspace workspace);

    SettingsStore& settings_;
    AccessibilityPermissionService& permissionService_;
    ShortcutTexts shortcuts_;
    bool hasCompletedOnboarding_ = false;
    // The row count of a batch request made while the first-run page showed.
    QVariant pendingBatchRows_;
    Workspace workspace_ = Workspace::quickInject;
    bool isShowingSettings_ = false;
    bool isShowingGuide_ = false;
    int batchRowCount_ = defaultBatchRows;
    bool isTrusted_ = false;
    QString permissionError_;
};

} // namespace pelto
