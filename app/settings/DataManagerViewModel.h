#pragma once

#include "CustomProviderBuilderViewModel.h"
#include "ProviderExplorerModel.h"
#include "engine/CustomMockStoring.h"
#include "engine/LocalStorage.h"
#include "engine/RegistryManager.h"
#include "engine/SettingsStore.h"
#include "platform/Pasteboard.h"
#include "quickinject/AccessibilityPermissionService.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <set>

namespace pelto {

// The data manager: the registry's health (counts, the custom file's location, rejected
// definitions), the generation locale, the filtered provider list with samples, and the custom
// provider builder it owns. It reads the registry and writes only the "generationLocale" setting
// (and, through the builder, the custom file). Main thread only.
class DataManagerViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the window that shows the data manager")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool isReloading READ isReloading NOTIFY isReloadingChanged)
    Q_PROPERTY(QString customMocksPath READ customMocksPath NOTIFY pathChanged)
    Q_PROPERTY(QString pathError READ pathErrorText NOTIFY pathChanged)
    Q_PROPERTY(bool pathAvailable READ pathAvailable NOTIFY pathChanged)
    Q_PROPERTY(QString permissionError READ permissionErrorText NOTIFY permissionErrorChanged)
    // permissionError (when present) and then every registry message, one line each.
    Q_PROPERTY(QStringList validationMessages READ validationMessages NOTIFY validationChanged)
    Q_PROPERTY(bool isAccessibilityTrusted READ isAccessibilityTrusted NOTIFY trustChanged)
    // The four status cards' values: "Active & Enabled" / "Required", "20 JSON-backed",
    // "3 Loaded", "Local JSON" / "Unavailable".
    Q_PROPERTY(QString accessibilityTitle READ accessibilityTitle NOTIFY trustChanged)
    Q_PROPERTY(QString accessibilityValue READ accessibilityValue NOTIFY trustChanged)
    Q_PROPERTY(QString openAccessibilityText READ openAccessibilityText CONSTANT)
    Q_PROPERTY(QString builtInValue READ builtInValue NOTIFY countsChanged)
    Q_PROPERTY(QString customRegistryValue READ customRegistryValue NOTIFY countsChanged)
    Q_PROPERTY(QString registryValue READ registryValue NOTIFY pathChanged)
    Q_PROPERTY(int builtInCount READ builtInCount NOTIFY countsChanged)
    Q_PROPERTY(int customCount READ customCount NOTIFY countsChanged)
    Q_PROPERTY(int providerCount READ providerCount NOTIFY countsChanged)
    // "23 providers loaded from local sources."
    Q_PROPERTY(QString footerText READ footerText NOTIFY countsChanged)
    // The locale picker: its labels, and the index of the stored locale (-1 for a stored value
    // that is none of them).
    Q_PROPERTY(QStringList localeNames READ localeNames CONSTANT)
    Q_PROPERTY(int localeIndex READ localeIndex NOTIFY selectedLocaleChanged)
    Q_PROPERTY(QString selectedLocaleRaw READ selectedLocaleRaw NOTIFY selectedLocaleChanged)
    Q_PROPERTY(pelto::ProviderExplorerModel* providers READ providerModel CONSTANT)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY filteredChanged)
    Q_PROPERTY(pelto::CustomProviderBuilderViewModel* builder READ builder CONSTANT)

public:
    DataManagerViewModel(RegistryManager& registry,
                         AccessibilityPermissionService& permissionService, Pasteboard& pasteboard,
                         SettingsStore& settings, LocalStorage storage,
                         CustomMockStoring& customMockStore, QObject* parent = nullptr);
    ~DataManagerViewModel() override;

    QString query() const { return query_; }
    void setQuery(const QString& query);
    bool isReloading() const { return !pendingReloads_.empty(); }
    QString customMocksPath() const { return customMocksPath_; }
    const std::optional<QString>& pathError() const { return pathError_; }
    QString pathErrorText() const { return pathError_.value_or(QString()); }
    bool pathAvailable() const { return !pathError_.has_value(); }
    QString permissionErrorText() const { return permissionError_.value_or(QString()); }
    QStringList validationMessages() const;
    bool isAccessibilityTrusted() const { return trusted_; }
    // The status card of the permission to type into other applications, in the desktop's
    // words: its title and its value.
    QString accessibilityTitle() const;
    QString accessibilityValue() const;
    QString openAccessibilityText() const;
    // A text of the views in the desktop's words (the one table of replacements).
    Q_INVOKABLE QString text(const QString& macText) const;
    QString builtInValue() const;
    QString customRegistryValue() const;
    QString registryValue() const;
    int builtInCount() const { return builtInCount_; }
    int customCount() const { return customCount_; }
    int providerCount() const { return builtInCount_ + customCount_; }
    QString footerText() const;
    static QStringList localeNames();
    int localeIndex() const;
    QString selectedLocaleRaw() const { return selectedLocaleRaw_; }
    ProviderExplorerModel* providerModel() { return &providerModel_; }
    int filteredCount() const { return providerModel_.rowCount(); }
    CustomProviderBuilderViewModel* builder() { return &builder_; }

    // The registry's providers whose name, category or one of whose search words contains the
    // trimmed query, ignoring case; all of them for an empty query.
    std::vector<AnyMockProvider> filteredProviders() const;

    // Resolves the custom file's location (no file is touched).
    Q_INVOKABLE void refreshPath();
    // Reloads the registry; isReloading holds until every reload started here has finished.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void openAccessibilitySettings();
    // Puts the path on the clipboard, or the reason there is none.
    Q_INVOKABLE void copyPath();
    // The builder's save; a successful one reloads the registry.
    Q_INVOKABLE void saveCustomProvider();
    Q_INVOKABLE void clearQuery() { setQuery(QString()); }
    // The user picked the locale picker's entry at `index`: stored under "generationLocale".
    Q_INVOKABLE void chooseLocale(int index);
    // Asks the desktop again whether direct typing is allowed (when the screen is shown).
    Q_INVOKABLE void refreshTrust();

signals:
    void queryChanged();
    void isReloadingChanged();
    void pathChanged();
    void permissionErrorChanged();
    void validationChanged();
    void trustChanged();
    void countsChanged();
    void selectedLocaleChanged();
    void filteredChanged();

private:
    void followRegistry();
    void applyFilter();
    void followGenerationLocale();

    RegistryManager& registry_;
    AccessibilityPermissionService& permissionService_;
    Pasteboard& pasteboard_;
    SettingsStore& settings_;
    LocalStorage storage_;
    int settingsObserver_ = 0;

    QString query_;
    QString customMocksPath_;
    std::optional<QString> pathError_;
    std::optional<QString> permissionError_;
    std::set<qint64> pendingReloads_;
    bool trusted_ = false;
    int builtInCount_ = 0;
    int customCount_ = 0;
    QString selectedLocaleRaw_;
    ProviderExplorerModel providerModel_;
    CustomProviderBuilderViewModel builder_;
};

} // namespace pelto
