#include "DataManagerViewModel.h"

#include "engine/GenerationContext.h"
#include "engine/SupportedLocale.h"
#include "engine/Text.h"
#include "platform/DesktopTexts.h"

#include <algorithm>

namespace pelto {

namespace {

constexpr const char* defaultLocaleRaw = "en-US";

// The explicit length matters because a string_view need not end in a null byte. The bytes are
// read as UTF-8 and copied, so the result does not depend on the view's lifetime.
QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool containsIgnoringCase(std::string_view text, const QString& needle) {
    return fromStd(text).contains(needle, Qt::CaseInsensitive);
}

} // namespace

DataManagerViewModel::DataManagerViewModel(RegistryManager& registry,
                                           AccessibilityPermissionService& permissionService,
                                           Pasteboard& pasteboard, SettingsStore& settings,
                                           LocalStorage storage, CustomMockStoring& customMockStore,
                                           QObject* parent)
    : QObject(parent)
    , registry_(registry)
    , permissionService_(permissionService)
    , pasteboard_(pasteboard)
    , settings_(settings)
    , storage_(std::move(storage))
    , providerModel_(settings)
    , builder_(customMockStore, registry, settings) {
    selectedLocaleRaw_ = fromStd(settings_.string(generationLocaleKey).value_or(defaultLocaleRaw));
    trusted_ = permissionService_.isTrusted();
    // A successful save in the builder goes through this class's reload, so it counts towards
    // isReloading like one started from the screen.
    builder_.onSaved = [this] { reload(); };

    connect(&registry_, &RegistryManager::providersChanged, this,
            &DataManagerViewModel::followRegistry);
    connect(&registry_, &RegistryManager::customLoadErrorsChanged, this,
            &DataManagerViewModel::validationChanged);
    connect(&registry_, &RegistryManager::reloadFinished, this, [this](qint64 generation) {
        // erase returns 0 for a reload that was not started here, so such a reload never signals.
        // With generations 4 and 5 pending, finishing 4 leaves the set non-empty and stays silent;
        // finishing 5 empties it and emits the change.
        if (pendingReloads_.erase(generation) > 0 && pendingReloads_.empty()) {
            emit isReloadingChanged();
        }
    });
    // Settings are written on the main thread; a write from elsewhere is followed there.
    settingsObserver_ = settings_.addObserver([this](std::string_view key) {
        if (key == generationLocaleKey) {
            // An automatic connection calls directly when already on this object's thread and
            // queues the call otherwise, so the cached locale and the sample model are only
            // touched there.
            QMetaObject::invokeMethod(this, &DataManagerViewModel::followGenerationLocale,
                                      Qt::AutoConnection);
        }
    });
    // The screen shows what the registry holds now; it never reloads by itself.
    followRegistry();
    // Until this runs there is neither a path nor an error, and pathAvailable would report true
    // beside an empty path.
    refreshPath();
}

DataManagerViewModel::~DataManagerViewModel() {
    // The observer captures this, so it has to be unregistered before the object goes away.
    settings_.removeObserver(settingsObserver_);
}

void DataManagerViewModel::setQuery(const QString& query) {
    if (query == query_) {
        return;
    }
    query_ = query;
    emit queryChanged();
    applyFilter();
}

QStringList DataManagerViewModel::validationMessages() const {
    QStringList messages;
    if (permissionError_) {
        messages.append(*permissionError_);
    }
    for (const auto& message : registry_.customLoadErrors()) {
        messages.append(fromStd(message));
    }
    return messages;
}

namespace {

// "Accessibility · Active & Enabled" as the desktop words it, split into title and value.
QStringList accessibilityCard(bool trusted) {
    return desktopText(trusted ? u"Accessibility · Active & Enabled" : u"Accessibility · Required")
        .split(QStringLiteral(" · "));
}

} // namespace

QString DataManagerViewModel::accessibilityTitle() const {
    return accessibilityCard(trusted_).value(0);
}

QString DataManagerViewModel::accessibilityValue() const {
    return accessibilityCard(trusted_).value(1);
}

QString DataManagerViewModel::text(const QString& macText) const {
    return desktopText(macText);
}

QString DataManagerViewModel::openAccessibilityText() const {
    return desktopText(u"Open Accessibility");
}

QString DataManagerViewModel::builtInValue() const {
    return QString::number(builtInCount_) + QStringLiteral(" JSON-backed");
}

QString DataManagerViewModel::customRegistryValue() const {
    return QString::number(customCount_) + QStringLiteral(" Loaded");
}

QString DataManagerViewModel::registryValue() const {
    // Tells whether the location could be resolved, not whether a file exists there.
    return pathAvailable() ? QStringLiteral("Local JSON") : QStringLiteral("Unavailable");
}

QString DataManagerViewModel::footerText() const {
    return QString::number(providerCount()) +
           QStringLiteral(" providers loaded from local sources.");
}

QStringList DataManagerViewModel::localeNames() {
    QStringList names;
    for (const SupportedLocale locale : allSupportedLocales) {
        names.append(fromStd(pickerLabel(locale)));
    }
    return names;
}

int DataManagerViewModel::localeIndex() const {
    for (std::size_t i = 0; i < allSupportedLocales.size(); ++i) {
        if (fromStd(rawValue(allSupportedLocales[i])) == selectedLocaleRaw_) {
            return int(i);
        }
    }
    return -1;
}

std::vector<AnyMockProvider> DataManagerViewModel::filteredProviders() const {
    const std::string queryBytes = query_.toStdString();
    // Trimming happens only for matching; query_ keeps the text as typed. For example, " FIN "
    // becomes "FIN" and matches the category "finance", while a query of blanks alone counts as
    // empty and keeps the full list.
    const QString needle = fromStd(trimmed(queryBytes));
    const auto& providers = registry_.providers();
    if (needle.isEmpty()) {
        return providers;
    }
    std::vector<AnyMockProvider> kept;
    for (const auto& provider : providers) {
        if (containsIgnoringCase(provider.displayName, needle) ||
            containsIgnoringCase(rawValue(provider.category), needle) ||
            std::any_of(provider.searchTokens.begin(), provider.searchTokens.end(),
                        [&needle](const std::string& token) {
                            return containsIgnoringCase(token, needle);
                        })) {
            kept.push_back(provider);
        }
    }
    return kept;
}

void DataManagerViewModel::refreshPath() {
    auto path = storage_.customMocksFile();
    if (path) {
        customMocksPath_ = fromStd(path->string());
        pathError_.reset();
    } else {
        customMocksPath_.clear();
        pathError_ = fromStd(path.error().description());
    }
    emit pathChanged();
}

void DataManagerViewModel::reload() {
    // Taken before the insert, so overlapping reloads announce the busy state once, on the change
    // from idle to reloading.
    const bool wasReloading = isReloading();
    pendingReloads_.insert(registry_.reload());
    if (!wasReloading) {
        emit isReloadingChanged();
    }
}

void DataManagerViewModel::openAccessibilitySettings() {
    // An earlier error is dropped first, so a successful attempt also removes its line from
    // validationMessages. That list mixes this error with the registry's messages, which is why
    // both signals follow.
    permissionError_.reset();
    if (const auto error = permissionService_.openAccessibilitySettings()) {
        permissionError_ = AccessibilityPermissionService::description(*error);
    }
    emit permissionErrorChanged();
    emit validationChanged();
    refreshTrust();
}

void DataManagerViewModel::copyPath() {
    pasteboard_.clear();
    // customMocksPath_ is empty whenever pathError_ is set, so the error text takes precedence.
    pasteboard_.setText(pathError_.value_or(customMocksPath_));
}

void DataManagerViewModel::saveCustomProvider() {
    builder_.save();
}

void DataManagerViewModel::chooseLocale(int index) {
    if (index < 0 || index >= int(allSupportedLocales.size())) {
        return;
    }
    settings_.setString(generationLocaleKey, rawValue(allSupportedLocales[std::size_t(index)]));
    // Updates the cached locale before returning. If the settings observer has already followed
    // this write, the call finds the same value and does nothing, so samples are not regenerated
    // twice.
    followGenerationLocale();
}

void DataManagerViewModel::refreshTrust() {
    const bool trusted = permissionService_.isTrusted();
    if (trusted != trusted_) {
        trusted_ = trusted;
        emit trustChanged();
    }
}

void DataManagerViewModel::followRegistry() {
    const auto& providers = registry_.providers();
    const int builtIns = int(std::count_if(providers.begin(), providers.end(),
                                           [](const AnyMockProvider& p) { return p.isLocked; }));
    // Locked providers count as built-in and the rest as custom: 23 providers with 20 locked give
    // 20 and 3.
    builtInCount_ = builtIns;
    customCount_ = int(providers.size()) - builtIns;
    emit countsChanged();
    applyFilter();
}

void DataManagerViewModel::applyFilter() {
    // The model is filled before the signal because filteredCount reads its row count.
    providerModel_.setProviders(filteredProviders());
    emit filteredChanged();
}

void DataManagerViewModel::followGenerationLocale() {
    const QString raw = fromStd(settings_.string(generationLocaleKey).value_or(defaultLocaleRaw));
    // Writing the same locale again, or storing "en-US" where nothing was stored, leaves the
    // current samples in place.
    if (raw == selectedLocaleRaw_) {
        return;
    }
    selectedLocaleRaw_ = raw;
    emit selectedLocaleChanged();
    providerModel_.regenerateSamples();
}

} // namespace pelto
