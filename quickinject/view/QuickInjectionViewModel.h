#pragma once

#include "engine/AnyMockProvider.h"
#include "engine/SettingsStore.h"
#include "platform/DesktopTexts.h"
#include "quickinject/FuzzySearch.h"
#include "quickinject/InjectionEngine.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace pelto {

// How an injection from the main window ended.
struct InjectValueResult {
    // Nothing when the value was typed into the other application.
    InjectionResult error;
    // No window of another application was there to take the value; nothing was typed.
    bool noTarget = false;
};

// The main window's browser for single values: the providers matching a search (favourites
// first), grouped by category with one preview each, eight values of the selected provider, and
// copy, inject and favourite actions. Every outcome ends up in the one status line. The platform
// effects come in as actions, so the rules here run against stand-ins in tests. The listing and
// the groups are kept until the query, the favourites or the registry change, not recomputed for
// every binding that reads them. Main thread only.
class QuickInjectionViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the main window with its services")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // One map per category with members: category, title (upper case), symbol, providers; each
    // provider a map: id, displayName, symbol, preview, isFavorite.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)
    // The selected provider's upper-case UUID; empty when none is selected.
    Q_PROPERTY(QString selectedProviderID READ selectedProviderIDText NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedProviderSummary READ selectedProviderSummary NOTIFY selectionChanged)
    Q_PROPERTY(QString categoryText READ categoryText NOTIFY selectionChanged)
    Q_PROPERTY(QString sourceText READ sourceText NOTIFY selectionChanged)
    Q_PROPERTY(bool isSelectedFavorite READ isSelectedFavorite NOTIFY selectionChanged)
    Q_PROPERTY(QStringList generatedValues READ generatedValueList NOTIFY generatedValuesChanged)
    Q_PROPERTY(int selectedValueIndex READ selectedValueIndex NOTIFY selectedValueIndexChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    // Whether direct typing is allowed, as last read by refreshTrust().
    Q_PROPERTY(bool isTrusted READ isTrusted NOTIFY trustChanged)
    Q_PROPERTY(QString injectHint READ injectHint NOTIFY trustChanged)
    Q_PROPERTY(QString paletteHint READ paletteHint CONSTANT)

public:
    static constexpr std::size_t listLimit = 30;
    static constexpr int valueCount = 8;
    static constexpr const char* favoritesKey = "favoriteProviderIDs";

    // The platform effects, given at creation.
    struct Actions {
        // The registry's current providers (empty once the registry is gone).
        std::function<const std::vector<AnyMockProvider>&()> providersSource;
        // Replaces the clipboard with the text; false when the clipboard did not take it.
        std::function<bool(const QString&)> copyValue;
        // Types the text into the application the user came from; `done` runs later, on the
        // main thread.
        std::function<void(const QString&, std::function<void(InjectValueResult)> done)>
            injectValue;
        std::function<bool()> trustStatus;
        std::function<void()> requestTrust;
        // Stores the favourites' text under favoritesKey.
        std::function<void(const QString&)> saveFavorites;
    };

    // Reads the favourites and the generation locale from `settings`, and follows changes of the
    // locale. `shortcuts` are how the configured global shortcuts are written.
    QuickInjectionViewModel(
        Actions actions, const SettingsStore& settings, ShortcutTexts shortcuts = {},
        FuzzySearch fuzzySearch = FuzzySearch(FuzzySearch::defaultCommonNames()),
        QObject* parent = nullptr);
    ~QuickInjectionViewModel() override;

    QString query() const { return query_; }
    // Typing in the search field: the first listed provider becomes the selection; new values
    // only when that changed the selection.
    void setQuery(const QString& text);

    // The providers the sidebar lists, in their order.
    const std::vector<AnyMockProvider>& listedProviders() const;
    // Per category (in the category order) the listed members; empty categories left out.
    std::vector<std::pair<MockCategory, std::vector<AnyMockProvider>>> groupedProviders() const;
    // The selected provider from the whole registry, else the first listed one.
    std::optional<AnyMockProvider> selectedProvider() const;
    const std::optional<Uuid>& selectedProviderID() const { return selectedProviderID_; }
    QString selectedProviderSummary() const;
    bool isSelectedFavorite() const;
    const std::vector<QString>& generatedValues() const { return generatedValues_; }
    const std::unordered_map<Uuid, QString>& providerPreviewValues() const { return previews_; }
    int selectedValueIndex() const { return selectedValueIndex_; }
    QString statusMessage() const { return statusMessage_; }
    const std::set<std::string>& favoriteProviderIDs() const { return favorites_; }
    // The sorted, comma-joined upper-case UUIDs as stored.
    QString favoritesText() const;

    QVariantList groups() const;
    QString selectedProviderIDText() const;
    QString selectedTitle() const;
    QString categoryText() const;
    QString sourceText() const;
    QStringList generatedValueList() const;
    bool isTrusted() const { return trusted_; }
    QString injectHint() const;
    QString paletteHint() const;

    // A click on a sidebar row (the id as upper-case UUID text).
    Q_INVOKABLE void selectProvider(const QString& id);
    void selectProvider(const Uuid& id);
    // Return in the search field: the first listed provider, and always new values.
    Q_INVOKABLE void selectFirstResult();
    Q_INVOKABLE void selectValue(int index);
    // Up and Down in the search field and the provider list: the provider `step` rows away in
    // the order the sidebar shows them (favourites first, then by group), stopping at either end.
    Q_INVOKABLE void moveProviderSelection(int step);
    // Up and Down in the values: the value `step` rows away, stopping at either end.
    Q_INVOKABLE void moveValueSelection(int step);
    Q_INVOKABLE void regenerateValues();
    Q_INVOKABLE void refreshPreviews();
    Q_INVOKABLE void reconcileSelection();
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void copySelectedValue();
    Q_INVOKABLE void injectSelectedValue();
    // The workspace came on screen: reconcile the selection, then fill missing previews.
    Q_INVOKABLE void appear();
    // The registry published a new provider list.
    Q_INVOKABLE void followRegistry();
    // Reads the trust state again (the window became active; the user may have granted it).
    Q_INVOKABLE void refreshTrust();

    // The category's raw value with its first letter upper case ("Datetime").
    static QString categoryTitle(MockCategory category);
    // The symbol name of the category's icon.
    static QString categorySymbol(MockCategory category);

signals:
    void queryChanged();
    void groupsChanged();
    void selectionChanged();
    void generatedValuesChanged();
    void selectedValueIndexChanged();
    void statusMessageChanged();
    void trustChanged();

private:
    const std::vector<AnyMockProvider>& providers() const;
    std::optional<AnyMockProvider> preferredProvider() const;
    std::optional<Uuid> firstListedID() const;
    // Sets the selection; true when it changed.
    bool setSelectedProviderID(std::optional<Uuid> id);
    void setSelectedValueIndex(int index);
    void setStatusMessage(const QString& message);
    // The listing must be recomputed: the query, the favourites or the registry changed.
    void invalidateListing();
    void rebuildGroups();
    void followGenerationLocale();
    void finishInjection(const QString& value, const InjectValueResult& result);

    Actions actions_;
    const SettingsStore& settings_;
    ShortcutTexts shortcuts_;
    FuzzySearch fuzzySearch_;
    int settingsObserver_ = 0;

    QString query_;
    std::optional<Uuid> selectedProviderID_;
    std::vector<QString> generatedValues_;
    std::unordered_map<Uuid, QString> previews_;
    int selectedValueIndex_ = 0;
    QString statusMessage_;
    std::set<std::string> favorites_;
    bool trusted_ = false;

    mutable std::optional<std::vector<AnyMockProvider>> listed_;
    QVariantList groups_;
};

} // namespace pelto
