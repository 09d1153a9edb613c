#pragma once

#include "engine/AnyMockProvider.h"
#include "engine/SettingsStore.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace pelto {

// The data manager's provider list: one row per provider with its name, category, source and
// a sample. A sample is generated when a view asks for the row, so a virtualised list only
// generates for the rows on screen, and a row drawn again shows a new value.
class ProviderExplorerModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the data manager")

public:
    enum Role {
        displayNameRole = Qt::UserRole + 1,
        categoryRole,
        sourceRole,
        isLockedRole,
        sampleRole,
    };

    explicit ProviderExplorerModel(const SettingsStore& settings, QObject* parent = nullptr);

    void setProviders(std::vector<AnyMockProvider> providers);
    const std::vector<AnyMockProvider>& providers() const { return providers_; }
    // Every row's sample is drawn again (the generation locale changed).
    void regenerateSamples();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const SettingsStore& settings_;
    std::vector<AnyMockProvider> providers_;
};

} // namespace pelto
