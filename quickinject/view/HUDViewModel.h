#pragma once

#include "engine/AnyMockProvider.h"
#include "engine/RegistryManager.h"
#include "engine/SettingsStore.h"
#include "platform/DesktopTexts.h"
#include "platform/Pasteboard.h"
#include "quickinject/AccessibilityPermissionService.h"
#include "quickinject/FuzzySearch.h"
#include "quickinject/InjectionEngine.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pelto {

// The floating palette's state and actions: the query, at most eight ranked providers with one
// fresh sample each, the selection, and the one status line. Every outcome of an action ends up
// in statusMessage or closes the palette; nothing is thrown to the screen. Main thread only.
class HUDViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The palette's view model is created by its window controller.")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // One map per visible provider: id, displayName, category (capitalised), sample and
    // accessibleName. Rebuilt when the providers or the samples change.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    // Empty while there is no status message.
    Q_PROPERTY(QString statusMessage READ statusText NOTIFY statusMessageChanged)
    Q_PROPERTY(bool hasStatusMessage READ hasStatusMessage NOTIFY statusMessageChanged)
    // The stored "generationLocale" ("en-US" when unset); a change regenerates the samples.
    Q_PROPERTY(QString generationLocaleRaw READ generationLocaleRaw NOTIFY generationLocaleChanged)
    // The footer's key hints: maps of keys and label, in the desktop's key names.
    Q_PROPERTY(QVariantList shortcutChips READ shortcutChips CONSTANT)
    Q_PROPERTY(QString rowAccessibilityHint READ rowAccessibilityHint CONSTANT)
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder CONSTANT)
    // The status says direct typing is not allowed: the footer offers the page explaining it.
    Q_PROPERTY(bool offersDirectTypingHelp READ offersDirectTypingHelp NOTIFY statusMessageChanged)
    // A value is being typed; Return does nothing until it is done.
    Q_PROPERTY(bool injecting READ injecting NOTIFY injectingChanged)

public:
    static constexpr int resultLimit = 8;

    HUDViewModel(RegistryManager& registryManager, InjectionEngine& injectionEngine,
                 AccessibilityPermissionService& permissionService, Pasteboard& pasteboard,
                 const SettingsStore& settings, std::function<void(int)> onBatchCommand,
                 std::function<void()> onOpenQuick, FuzzySearch fuzzySearch = FuzzySearch(),
                 QObject* parent = nullptr);
    ~HUDViewModel() override;

    // Closes the palette; set by the window controller.
    std::function<void()> onClose;
    // Set by the window: hands the keyboard back to the application that is to receive the paste,
    // then runs `paste`, which posts the chord at once. Unset, `paste` runs directly.
    std::function<void(std::function<void()> paste)> onPreparePaste;
    // Why the application the palette types into cannot be typed into from this session, or
    // nothing when it can; then Return copies the value and says why.
    std::function<std::optional<QString>()> onCheckReach;
    // What this session needs before Pelto types (the hints name it).
    void setDesktopTexts(ShortcutTexts texts) { texts_ = std::move(texts); }

    QString query() const { return query_; }
    void setQuery(const QString& query);
    // The user edited the query: the results follow at once.
    Q_INVOKABLE void editQuery(const QString& query);
    const std::vector<AnyMockProvider>& visibleProviders() const { return visibleProviders_; }
    const std::unordered_map<Uuid, QString>& samplePreviews() const { return samplePreviews_; }
    int selectedIndex() const { return selectedIndex_; }
    const std::optional<QString>& statusMessage() const { return statusMessage_; }
    QString statusText() const { return statusMessage_.value_or(QString()); }
    bool hasStatusMessage() const { return statusMessage_.has_value(); }
    bool offersDirectTypingHelp() const { return offersDirectTypingHelp_; }
    bool injecting() const { return injecting_; }
    QString generationLocaleRaw() const { return generationLocaleRaw_; }
    QVariantList rows() const { return rows_; }
    QVariantList shortcutChips() const;
    QString rowAccessibilityHint() const;
    QString searchPlaceholder() const;

    // Searches the registry's current providers for the query as typed; the selection keeps its
    // index, clamped to the new results; new samples; no status message.
    Q_INVOKABLE void refresh();
    // One new sample per visible provider in the current generation locale; no status message.
    Q_INVOKABLE void regeneratePreviews();
    Q_INVOKABLE void moveSelectionUp();
    Q_INVOKABLE void moveSelectionDown();
    // Return: a batch command opens the batch workspace and closes; otherwise the selected
    // provider's sample is typed into the target application, starting on the next turn of the
    // event loop (injectionStarted comes at once). While a value is being typed, Return does
    // nothing: one Return, one value.
    Q_INVOKABLE void submit();
    // Ctrl+C: exactly the shown sample goes on the clipboard; the palette stays open.
    Q_INVOKABLE void copySelected();
    // Ctrl+B and the "Batch" button: the batch workspace with ten rows, then close.
    Q_INVOKABLE void openBatchWorkspace();
    // Ctrl+Return: the main window's quick inject workspace, then close.
    Q_INVOKABLE void openQuickWorkspace();
    // Escape.
    Q_INVOKABLE void close();
    // The page on allowing direct typing (where the desktop grants it, or Pelto's own help).
    Q_INVOKABLE void openDirectTypingHelp();
    // A line for the status area until the next action replaces it (a shortcut held elsewhere).
    void showNotice(const QString& text) { setStatusMessage(text); }

    // Without trust the sample is copied and the palette stays open to say how to allow typing;
    // otherwise it is typed, and the palette closes once the clipboard was restored, or stays
    // open with the failure's message. With no window to type into, the value stays on the
    // clipboard and the palette closes saying so.
    void injectSelected(const AnyMockProvider& provider);

    // "batch" → 10, "Batch 50" → 50, counts clamped to 1…1000, an unreadable count → 10;
    // anything whose first word is not exactly "batch" is no command.
    static std::optional<int> parseBatchCommand(const QString& text);

    // The row's category text: the raw value with its first letter upper case, the rest lower.
    static QString categoryTitle(MockCategory category);
    // What assistive technologies read for a row: "Email, ada@example.com" as its label and
    // "Selected. Sample …" or "Sample …" as its value.
    Q_INVOKABLE QString rowAccessibleName(const QString& displayName, const QString& sample) const;
    Q_INVOKABLE QString rowAccessibleValue(const QString& sample, bool selected) const;

signals:
    void queryChanged();
    void rowsChanged();
    void selectedIndexChanged();
    void statusMessageChanged();
    void generationLocaleChanged();
    void injectingChanged();
    // Return started typing a value: keys typed from now on belong to the target application.
    void injectionStarted();
    // An injection that was started ended with an error; the palette stays open.
    void injectionFailed();
    // An outcome the user must learn although the palette closes (shown as a notification).
    void notice(const QString& message);

private:
    ShortcutTexts texts_;
    QString sampleFor(const AnyMockProvider& provider) const;
    void setSelectedIndex(int index);
    void setStatusMessage(std::optional<QString> message);
    void rebuildRows();
    void followGenerationLocale();
    void finishInjection(InjectionResult result);
    void setInjecting(bool injecting);
    void closePalette();

    RegistryManager& registryManager_;
    InjectionEngine& injectionEngine_;
    AccessibilityPermissionService& permissionService_;
    Pasteboard& pasteboard_;
    const SettingsStore& settings_;
    std::function<void(int)> onBatchCommand_;
    std::function<void()> onOpenQuick_;
    FuzzySearch fuzzySearch_;
    int settingsObserver_ = 0;

    QString query_;
    std::vector<AnyMockProvider> visibleProviders_;
    std::unordered_map<Uuid, QString> samplePreviews_;
    int selectedIndex_ = 0;
    std::optional<QString> statusMessage_;
    bool offersDirectTypingHelp_ = false;
    bool injecting_ = false;
    // The running injection could not save the earlier clipboard content.
    bool previousContentLost_ = false;
    QString generationLocaleRaw_;
    QVariantList rows_;
};

} // namespace pelto
