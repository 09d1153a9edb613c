/*
 * Serves a list of providers to QML views, one row each. setProviders swaps the whole list inside
 * a model reset, and views then fetch values through data, by the names that roleNames gives the
 * roles. Samples are not stored, so announcing a change of sampleRole is enough to have new ones
 * generated.
 */
#include "ProviderExplorerModel.h"

#include "engine/GenerationContext.h"

namespace pelto {

namespace {

// The length is passed on because a string_view need not end in a null character.
QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

ProviderExplorerModel::ProviderExplorerModel(const SettingsStore& settings, QObject* parent)
    : QAbstractListModel(parent)
    , settings_(settings) {}

void ProviderExplorerModel::setProviders(std::vector<AnyMockProvider> providers) {
    beginResetModel();
    providers_ = std::move(providers);
    endResetModel();
}

void ProviderExplorerModel::regenerateSamples() {
    // An empty list has no valid first or last index to announce. Three rows give the range 0 to
    // 2.
    if (!providers_.empty()) {
        emit dataChanged(index(0), index(int(providers_.size()) - 1), {sampleRole});
    }
}

int ProviderExplorerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(providers_.size());
}

QVariant ProviderExplorerModel::data(const QModelIndex& index, int role) const {
    // The upper bound catches an index kept from before a shorter list was set.
    if (!index.isValid() || index.row() >= int(providers_.size())) {
        return {};
    }
    const AnyMockProvider& provider = providers_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case displayNameRole:
        return fromStd(provider.displayName);
    case categoryRole:
        return fromStd(rawValue(provider.category));
    case sourceRole:
        return provider.isLocked ? QStringLiteral("Built-in") : QStringLiteral("Custom");
    case isLockedRole:
        return provider.isLocked;
    case sampleRole:
        return fromStd(provider.generate(defaultGenerationContext(settings_)));
    default:
        return {};
    }
}

QHash<int, QByteArray> ProviderExplorerModel::roleNames() const {
    return {
        {displayNameRole, "displayName"}, {categoryRole, "category"}, {sourceRole, "source"},
        {isLockedRole, "isLocked"},       {sampleRole, "sample"},
    };
}

} // namespace pelto
