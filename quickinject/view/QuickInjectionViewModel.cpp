/*
 * Turns a search text and a registry of providers into a sorted listing, eight generated values,
 * row previews and one status text for QML. A change first drops the cached listing, then settles
 * the selection, generates values if needed and finally rebuilds the grouped rows; running these
 * steps in another order would show stale rows. The listing is computed on demand from the query,
 * the favourites and the registry, and most accessors reach it through the selected provider.
 * Clipboard, injection, permission and storage effects go through optional callbacks, and an unset
 * one counts as a failure, a missing target or nothing to do.
 */
#include "QuickInjectionViewModel.h"

#include "engine/GenerationContext.h"
#include "engine/NameCollation.h"
#include "engine/Text.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace pelto {

Q_LOGGING_CATEGORY(lcQuickInject, "pelto.quickinject")

namespace {

QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A string_view need not end in a null character, so the length has to be passed along.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

const QString readyMessage = QStringLiteral("Ready to copy or inject into the focused field.");
// Unlike the other messages, this one goes through desktopText with shortcuts_ before it is shown.
constexpr char16_t copiedMessage[] =
    u"Copied. For direct injection, use Cmd+Shift+M from the target field.";
const QString noValueMessage = QStringLiteral("Generate a value before injecting.");
const QString permissionMessage =
    QStringLiteral("Accessibility permission is required for injection.");
const QString injectedMessage = QStringLiteral("Injected.");
// The main window never types into its own fields, so without another application the value is
// only copied.
const QString copiedWithoutTargetMessage =
    QStringLiteral("Copied. No window of another application to inject into.");

// Position among the common names, compared case-insensitively; 5 for any other name.
std::size_t commonNameRank(const std::vector<std::string>& commonNames, const std::string& name) {
    // Both sides are folded, so names that differ only in case get the same rank.
    const std::string folded = lowercased(name);
    for (std::size_t i = 0; i < commonNames.size(); ++i) {
        if (lowercased(commonNames[i]) == folded) {
            return i;
        }
    }
    // One past the last index, so every name that is not common shares one rank behind all the
    // common ones.
    return commonNames.size();
}

} // namespace

// Selects no provider and generates no values; that is left to later calls such as appear().
QuickInjectionViewModel::QuickInjectionViewModel(Actions actions, const SettingsStore& settings,
                                                 ShortcutTexts shortcuts, FuzzySearch fuzzySearch,
                                                 QObject* parent)
    : QObject(parent)
    , actions_(std::move(actions))
    , settings_(settings)
    , shortcuts_(std::move(shortcuts))
    , fuzzySearch_(std::move(fuzzySearch))
    , statusMessage_(readyMessage) {
    const std::string stored = settings_.string(favoritesKey).value_or(std::string());
    std::size_t start = 0;
    // Splits the stored text at commas and skips empty pieces. For "A,,B" (size 4) the pieces end
    // at 1, 2 and 4: "A" is inserted, the empty one at 2 is skipped, "B" is inserted, and start
    // becomes 5, which ends the loop. A search without a hit yields npos, which min() turns into
    // the end of the text.
    while (start <= stored.size()) {
        const std::size_t comma = std::min(stored.find(',', start), stored.size());
        if (comma > start) {
            favorites_.insert(stored.substr(start, comma - start));
        }
        start = comma + 1;
    }
    trusted_ = actions_.trustStatus && actions_.trustStatus();
    // Settings are written on the main thread; a write from elsewhere is followed there.
    settingsObserver_ = settings_.addObserver([this](std::string_view key) {
        // Only the locale is followed. The favourites are read once above, and from then on
        // favorites_ is what this object goes by.
        if (key == generationLocaleKey) {
            // With AutoConnection the call runs at once when the write happens on this object's
            // thread, and is queued to that thread otherwise.
            QMetaObject::invokeMethod(this, &QuickInjectionViewModel::followGenerationLocale,
                                      Qt::AutoConnection);
        }
    });
}

QuickInjectionViewModel::~QuickInjectionViewModel() {
    // The observer captured this object's address, so it must be gone before the members are
    // destroyed.
    settings_.removeObserver(settingsObserver_);
}

const std::vector<AnyMockProvider>& QuickInjectionViewModel::providers() const {
    // Gives the function something lasting to refer to when no source is set, since it returns a
    // reference.
    static const std::vector<AnyMockProvider> none;
    return actions_.providersSource ? actions_.providersSource() : none;
}

void QuickInjectionViewModel::setQuery(const QString& text) {
    if (text == query_) {
        return;
    }
    query_ = text;
    // Must come before the signal and before firstListedID(), as both may read the listing and
    // would otherwise get the one for the previous query.
    invalidateListing();
    emit queryChanged();
    // The selection jumps to the first hit. If that is the provider already selected, its values
    // stay as they are; if nothing matches, the selection becomes empty and regenerateValues()
    // clears the values.
    if (setSelectedProviderID(firstListedID())) {
        regenerateValues();
    }
    // Needed even when the selection stayed the same, because the rows below the first hit may
    // have changed.
    refreshPreviews();
}

// Fills the cache on the first call after invalidateListing(). The returned reference holds only
// until the next invalidation, so callers must not keep it across one.
const std::vector<AnyMockProvider>& QuickInjectionViewModel::listedProviders() const {
    if (listed_) {
        return *listed_;
    }
    const std::string trimmedQuery(trimmed(query_.toStdString()));
    // The limit applies before the sorting below, so a favourite that the search leaves out is not
    // brought back in.
    std::vector<AnyMockProvider> listed = fuzzySearch_.search(trimmedQuery, providers(), listLimit);
    const auto& commonNames = fuzzySearch_.commonProviderNames();
    const NameCollation& collation = NameCollation::forLocale();
    struct Key {
        bool favorite;
        std::size_t rank;
        std::string sortKey;
    };
    // The keys are worked out once per provider, at the same index as in the listing, so that
    // comparisons do not repeat the case folding and collation.
    std::vector<Key> keys;
    keys.reserve(listed.size());
    for (const AnyMockProvider& provider : listed) {
        keys.push_back(
            {favorites_.contains(provider.id.uppercaseString()),
             trimmedQuery.empty() ? commonNameRank(commonNames, provider.displayName) : 0,
             collation.sortKey(provider.displayName)});
    }
    std::vector<std::size_t> order(listed.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Sorts by favourite, then common-name rank, then collated name. With a search text all ranks
    // are 0, so the names decide within favourites and within the rest; the order of the search
    // result survives only between equal names, which is why the sort has to be stable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (keys[a].favorite != keys[b].favorite) {
            return keys[a].favorite;
        }
        if (keys[a].rank != keys[b].rank) {
            return keys[a].rank < keys[b].rank;
        }
        return keys[a].sortKey < keys[b].sortKey;
    });
    std::vector<AnyMockProvider> sorted;
    sorted.reserve(listed.size());
    for (const std::size_t index : order) {
        // Each index occurs exactly once in the order, so no provider is moved from twice.
        sorted.push_back(std::move(listed[index]));
    }
    listed_ = std::move(sorted);
    return *listed_;
}

std::vector<std::pair<MockCategory, std::vector<AnyMockProvider>>>
QuickInjectionViewModel::groupedProviders() const {
    std::vector<std::pair<MockCategory, std::vector<AnyMockProvider>>> groups;
    const auto& listed = listedProviders();
    for (const MockCategory category : allMockCategories) {
        std::vector<AnyMockProvider> members;
        for (const AnyMockProvider& provider : listed) {
            if (provider.category == category) {
                members.push_back(provider);
            }
        }
        if (!members.empty()) {
            groups.emplace_back(category, std::move(members));
        }
    }
    return groups;
}

// Looks through the whole registry first, so a selection that is not in the listing still counts.
// With no stored ID, or one the registry no longer has, the first listed provider stands in; the
// result is therefore empty only when the listing is empty too. Returns a copy, which does not
// depend on the registry's list staying in place.
std::optional<AnyMockProvider> QuickInjectionViewModel::selectedProvider() const {
    if (selectedProviderID_) {
        for (const AnyMockProvider& provider : providers()) {
            if (provider.id == *selectedProviderID_) {
                return provider;
            }
        }
    }
    const auto& listed = listedProviders();
    if (listed.empty()) {
        return std::nullopt;
    }
    return listed.front();
}

QString QuickInjectionViewModel::selectedProviderSummary() const {
    const auto provider = selectedProvider();
    if (!provider) {
        return QStringLiteral("Search and select a provider.");
    }
    return categoryTitle(provider->category) + QStringLiteral(" \u00B7 ") +
           (provider->isLocked ? QStringLiteral("Built-in") : QStringLiteral("Custom"));
}

// Favourites are kept as upper-case UUID text, so the ID must be written the same way before the
// lookup.
bool QuickInjectionViewModel::isSelectedFavorite() const {
    const auto provider = selectedProvider();
    return provider && favorites_.contains(provider->id.uppercaseString());
}

QString QuickInjectionViewModel::favoritesText() const {
    QStringList ids;
    for (const std::string& id : favorites_) {
        ids.push_back(fromStd(id));
    }
    return ids.join(QLatin1Char(','));
}

QVariantList QuickInjectionViewModel::groups() const {
    return groups_;
}

QString QuickInjectionViewModel::selectedProviderIDText() const {
    const auto provider = selectedProvider();
    return provider ? fromStd(provider->id.uppercaseString()) : QString();
}

QString QuickInjectionViewModel::selectedTitle() const {
    const auto provider = selectedProvider();
    return provider ? fromStd(provider->displayName) : QStringLiteral("Select a provider");
}

QString QuickInjectionViewModel::categoryText() const {
    const auto provider = selectedProvider();
    return provider ? categoryTitle(provider->category) : QStringLiteral("-");
}

QString QuickInjectionViewModel::sourceText() const {
    const auto provider = selectedProvider();
    return provider && provider->isLocked ? QStringLiteral("Built-in dataset")
                                          : QStringLiteral("Custom registry");
}

QStringList QuickInjectionViewModel::generatedValueList() const {
    return QStringList(generatedValues_.begin(), generatedValues_.end());
}

QString QuickInjectionViewModel::injectHint() const {
    return trusted_ ? QStringLiteral("Injects into the focused field.")
                    : QStringLiteral("Requires Accessibility permission.");
}

QString QuickInjectionViewModel::paletteHint() const {
    // shortcuts_ is set only at construction, which is what lets the property be declared
    // CONSTANT.
    return desktopText(u"Cmd + Shift + M opens the floating palette.", shortcuts_);
}

void QuickInjectionViewModel::selectProvider(const QString& id) {
    // Text that is not a UUID is ignored and leaves the selection alone.
    if (const auto uuid = Uuid::parse(id.toStdString())) {
        selectProvider(*uuid);
    }
}

void QuickInjectionViewModel::selectProvider(const Uuid& id) {
    // Selecting the current provider again keeps its values; only a real change generates new
    // ones.
    if (setSelectedProviderID(id)) {
        regenerateValues();
    }
}

void QuickInjectionViewModel::selectFirstResult() {
    if (setSelectedProviderID(firstListedID())) {
        regenerateValues();
    }
    regenerateValues();
}

void QuickInjectionViewModel::selectValue(int index) {
    setSelectedValueIndex(index);
}

// Walks the grouped rows, because the listing's own order mixes categories. If the listing is A
// (identity), B (internet), C (identity) and identity comes first among the categories, the rows
// are A, C, B, and one step down from A reaches C.
void QuickInjectionViewModel::moveProviderSelection(int step) {
    std::vector<Uuid> shown;
    for (const auto& [category, members] : groupedProviders()) {
        for (const AnyMockProvider& provider : members) {
            shown.push_back(provider.id);
        }
    }
    if (shown.empty()) {
        return;
    }
    const auto selected = selectedProvider();
    const auto current =
        selected ? std::find(shown.begin(), shown.end(), selected->id) : shown.end();
    // A selection outside the listing (filtered away) starts from the top.
    const int from = current == shown.end() ? (step > 0 ? -1 : 0) : int(current - shown.begin());
    // From a selection outside the rows, a step of 1 gives -1 + 1 = 0 and a step of -1 gives 0 - 1
    // = -1, clamped to 0; both land on the first row.
    const int to = std::clamp(from + step, 0, int(shown.size()) - 1);
    selectProvider(shown[std::size_t(to)]);
}

void QuickInjectionViewModel::moveValueSelection(int step) {
    if (!generatedValues_.empty()) {
        setSelectedValueIndex(
            std::clamp(selectedValueIndex_ + step, 0, int(generatedValues_.size()) - 1));
    }
}

// Replaces the whole set of values, or empties it when there is no provider. The selected row
// number is kept, so after a new generation the same row stays selected with another value in it.
void QuickInjectionViewModel::regenerateValues() {
    const auto provider = selectedProvider();
    std::vector<QString> values;
    if (provider) {
        const GenerationContext context = defaultGenerationContext(settings_);
        values.reserve(valueCount);
        for (int i = 0; i < valueCount; ++i) {
            values.push_back(fromStd(provider->generate(context)));
        }
    }
    generatedValues_ = std::move(values);
    emit generatedValuesChanged();
    // Runs after the new values are in place. With no values the index returns to 0, which copying
    // and injecting still reject because 0 is not below a size of 0.
    setSelectedValueIndex(generatedValues_.empty()
                              ? 0
                              : std::min(selectedValueIndex_, int(generatedValues_.size()) - 1));
    if (provider) {
        // Keeps the sidebar preview equal to the first value shown. front() has an element here
        // because valueCount is above zero and the loop ran for this provider.
        previews_.insert_or_assign(provider->id, generatedValues_.front());
        rebuildGroups();
    }
}

void QuickInjectionViewModel::refreshPreviews() {
    const auto& listed = listedProviders();
    // Drops previews of providers that left the listing; one that comes back later gets a newly
    // generated preview.
    std::erase_if(previews_, [&](const auto& entry) {
        return std::none_of(listed.begin(), listed.end(), [&](const AnyMockProvider& provider) {
            return provider.id == entry.first;
        });
    });
    const GenerationContext context = defaultGenerationContext(settings_);
    for (const AnyMockProvider& provider : listed) {
        // Existing previews are kept, so rows that stay listed do not change their text while the
        // user types.
        if (!previews_.contains(provider.id)) {
            previews_.emplace(provider.id, fromStd(provider.generate(context)));
        }
    }
    rebuildGroups();
}

void QuickInjectionViewModel::reconcileSelection() {
    if (selectedProvider() && !generatedValues_.empty()) {
        return;
    }
    std::optional<Uuid> chosen;
    // A common name wins over the head of the listing, so with an empty search a favourite in
    // first place is not what gets selected here.
    if (const auto preferred = preferredProvider()) {
        chosen = preferred->id;
    } else {
        chosen = firstListedID();
    }
    // The result is not needed: values are generated even if the ID is unchanged, since missing
    // values can be the reason for getting here.
    setSelectedProviderID(chosen);
    regenerateValues();
    refreshPreviews();
}

void QuickInjectionViewModel::toggleFavorite() {
    const auto provider = selectedProvider();
    if (!provider) {
        return;
    }
    const std::string id = provider->id.uppercaseString();
    // erase() returns the number of removed entries, so 0 means the provider was not a favourite
    // and is added.
    if (!favorites_.erase(id)) {
        favorites_.insert(id);
    }
    if (actions_.saveFavorites) {
        actions_.saveFavorites(favoritesText());
    }
    // Favourites lead the sort order, so the cached listing is out of date as soon as the set
    // changes.
    invalidateListing();
    rebuildGroups();
    // The selection itself is the same, but isSelectedFavorite is announced through this signal.
    emit selectionChanged();
}

void QuickInjectionViewModel::copySelectedValue() {
    // selectValue() stores any index it is given, so the range is checked here, where the index is
    // used.
    if (selectedValueIndex_ < 0 || selectedValueIndex_ >= int(generatedValues_.size())) {
        return;
    }
    // An unset copy action is reported in the same way as a clipboard that refused the text.
    if (actions_.copyValue &&
        actions_.copyValue(generatedValues_[std::size_t(selectedValueIndex_)])) {
        setStatusMessage(desktopText(copiedMessage, shortcuts_));
    } else {
        setStatusMessage(description(InjectionError::pasteboardWriteFailed));
    }
}

void QuickInjectionViewModel::injectSelectedValue() {
    if (selectedValueIndex_ < 0 || selectedValueIndex_ >= int(generatedValues_.size())) {
        setStatusMessage(noValueMessage);
        return;
    }
    // Reads the permission again right before use, since it may have changed since the last
    // reading.
    refreshTrust();
    if (!trusted_) {
        if (actions_.requestTrust) {
            actions_.requestTrust();
        }
        setStatusMessage(permissionMessage);
        return;
    }
    // Taken as a copy because the callback can run after the values were generated anew; the
    // fallback copy must still hold the value the user chose.
    const QString value = generatedValues_[std::size_t(selectedValueIndex_)];
    // Without an inject action the outcome is treated as having no target, so the value ends up on
    // the clipboard.
    if (!actions_.injectValue) {
        finishInjection(value, InjectValueResult{std::nullopt, true});
        return;
    }
    // The callback may outlive this object. QPointer turns null when the object is destroyed, and
    // the result is then dropped.
    QPointer<QuickInjectionViewModel> self(this);
    actions_.injectValue(value, [self, value](InjectValueResult result) {
        if (self) {
            self->finishInjection(value, result);
        }
    });
}

void QuickInjectionViewModel::finishInjection(const QString& value,
                                              const InjectValueResult& result) {
    // Checked before the error, because a missing target leads to copying the value instead of
    // only reporting a failure.
    if (result.noTarget) {
        if (actions_.copyValue && actions_.copyValue(value)) {
            setStatusMessage(copiedWithoutTargetMessage);
        } else {
            setStatusMessage(description(InjectionError::pasteboardWriteFailed));
        }
    } else if (result.error) {
        setStatusMessage(description(*result.error));
    } else {
        setStatusMessage(injectedMessage);
    }
}

void QuickInjectionViewModel::appear() {
    refreshTrust();
    reconcileSelection();
    // reconcileSelection() returns early when the selection still stands, so the previews have to
    // be filled here for that case.
    refreshPreviews();
}

void QuickInjectionViewModel::followRegistry() {
    invalidateListing();
    // Values of a provider that is gone are not shown under the name of another one: the
    // selection is chosen again as on first appearance.
    if (selectedProviderID_) {
        const auto& all = providers();
        const bool present = std::any_of(all.begin(), all.end(), [&](const AnyMockProvider& p) {
            return p.id == *selectedProviderID_;
        });
        if (!present) {
            // Empty values are what make reconcileSelection() choose again; otherwise the first
            // listed provider would stand in for the missing one and the old values would stay
            // under its name. The change is announced by the regenerateValues() call that follows
            // from it.
            generatedValues_.clear();
        }
    }
    // The selected provider may have been renamed: everything that shows it is read again.
    emit selectionChanged();
    // Comes after the invalidation and the clearing above, as it depends on both the new listing
    // and the emptied values.
    reconcileSelection();
    refreshPreviews();
}

void QuickInjectionViewModel::refreshTrust() {
    const bool trusted = actions_.trustStatus && actions_.trustStatus();
    if (trusted != trusted_) {
        trusted_ = trusted;
        emit trustChanged();
    }
}

QString QuickInjectionViewModel::categoryTitle(MockCategory category) {
    const QString raw = fromView(rawValue(category));
    return raw.left(1).toUpper() + raw.mid(1).toLower();
}

QString QuickInjectionViewModel::categorySymbol(MockCategory category) {
    switch (category) {
    case MockCategory::identity:
        return QStringLiteral("person");
    case MockCategory::internet:
        return QStringLiteral("link");
    case MockCategory::location:
        return QStringLiteral("mappin");
    case MockCategory::finance:
        return QStringLiteral("creditcard");
    case MockCategory::company:
        return QStringLiteral("building.2");
    case MockCategory::dateTime:
        return QStringLiteral("calendar");
    case MockCategory::text:
        return QStringLiteral("text.alignleft");
    case MockCategory::numeric:
        return QStringLiteral("number");
    case MockCategory::custom:
        return QStringLiteral("slider.horizontal.3");
    }
    // Reached only by a value that none of the cases names; every path must return a symbol.
    return QStringLiteral("slider.horizontal.3");
}

std::optional<AnyMockProvider> QuickInjectionViewModel::preferredProvider() const {
    // A search text, other than blanks, means the user is looking for something specific, so no
    // common provider is preferred.
    if (!trimmed(query_.toStdString()).empty()) {
        return std::nullopt;
    }
    const auto& all = providers();
    // The order of the common names decides, not the registry's: if only the second and third
    // names are registered, the second one's provider is returned.
    for (const std::string& name : fuzzySearch_.commonProviderNames()) {
        const std::string folded = lowercased(name);
        for (const AnyMockProvider& provider : all) {
            if (lowercased(provider.displayName) == folded) {
                return provider;
            }
        }
    }
    return std::nullopt;
}

std::optional<Uuid> QuickInjectionViewModel::firstListedID() const {
    const auto& listed = listedProviders();
    return listed.empty() ? std::nullopt : std::optional(listed.front().id);
}

// Two empty IDs compare equal, so clearing an empty selection reports no change. Callers use the
// result to decide whether new values are due.
bool QuickInjectionViewModel::setSelectedProviderID(std::optional<Uuid> id) {
    if (id == selectedProviderID_) {
        return false;
    }
    // Stored before the signal, because bound properties read the selection again while it is
    // being emitted.
    selectedProviderID_ = id;
    emit selectionChanged();
    return true;
}

void QuickInjectionViewModel::setSelectedValueIndex(int index) {
    if (index == selectedValueIndex_) {
        return;
    }
    selectedValueIndex_ = index;
    emit selectedValueIndexChanged();
}

void QuickInjectionViewModel::setStatusMessage(const QString& message) {
    if (message == statusMessage_) {
        return;
    }
    statusMessage_ = message;
    emit statusMessageChanged();
}

void QuickInjectionViewModel::invalidateListing() {
    // Drops only the cached listing. groups_ keeps its old rows until rebuildGroups() runs, so
    // each change that calls this must also lead to a rebuild.
    listed_.reset();
}

void QuickInjectionViewModel::rebuildGroups() {
    QVariantList groups;
    for (const auto& [category, members] : groupedProviders()) {
        QVariantList rows;
        rows.reserve(qsizetype(members.size()));
        const QString symbol = categorySymbol(category);
        for (const AnyMockProvider& provider : members) {
            const std::string id = provider.id.uppercaseString();
            const auto preview = previews_.find(provider.id);
            rows.push_back(QVariantMap{
                {QStringLiteral("id"), fromStd(id)},
                {QStringLiteral("displayName"), fromStd(provider.displayName)},
                {QStringLiteral("symbol"), symbol},
                {QStringLiteral("preview"),
                 preview == previews_.end() ? QString() : preview->second},
                {QStringLiteral("isFavorite"), favorites_.contains(id)},
            });
        }
        groups.push_back(QVariantMap{
            {QStringLiteral("category"), fromView(rawValue(category))},
            {QStringLiteral("title"), fromView(rawValue(category)).toUpper()},
            {QStringLiteral("symbol"), symbol},
            {QStringLiteral("providers"), rows},
        });
    }
    // QML would rebuild its rows on every signal, so an identical result is not announced. This
    // matters because one action can get here twice, for example a new query that changes the
    // selection: once from regenerateValues() and once from refreshPreviews().
    if (groups == groups_) {
        return;
    }
    groups_ = std::move(groups);
    emit groupsChanged();
}

void QuickInjectionViewModel::followGenerationLocale() {
    // The previews were generated for the previous locale, and refreshPreviews() fills only
    // missing ones, so they must be cleared first. regenerateValues() then sets the selected
    // provider's preview and refreshPreviews() adds the others.
    previews_.clear();
    regenerateValues();
    refreshPreviews();
}

} // namespace pelto
