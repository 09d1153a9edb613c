#pragma once

#include "AnyMockProvider.h"
#include "RegistryLoading.h"

#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelto {

// The application's one live registry: the current providers and the messages about the
// user's custom file. Lives on the main thread; loads run on one dedicated worker thread,
// one after another, and a result is published only if no newer reload has started since
// its own began, so a slow early load can never overwrite a later one.
class RegistryManager final : public QObject {
    Q_OBJECT
    // For QML: one map per provider (id, displayName, category, isLocked, searchTokens).
    Q_PROPERTY(QVariantList providers READ providerList NOTIFY providersChanged)
    Q_PROPERTY(QStringList customLoadErrors READ customLoadErrorList NOTIFY customLoadErrorsChanged)

public:
    // Loads through `loader`; without one, through a RegistryLoader on the user's data folder.
    explicit RegistryManager(std::shared_ptr<RegistryLoading> loader = nullptr,
                             QObject* parent = nullptr);
    // Waits for a load in progress to end; results still on their way are dropped.
    ~RegistryManager() override;

    // Sorted by display name; never two providers with the same id. Empty until the first
    // reload has been applied.
    const std::vector<AnyMockProvider>& providers() const { return providers_; }
    // The messages of the last applied load.
    const std::vector<std::string>& customLoadErrors() const { return customLoadErrors_; }
    // The first provider with this id, or nothing.
    std::optional<AnyMockProvider> provider(const Uuid& id) const;
    // How many reloads have started.
    qint64 reloadGeneration() const { return reloadGeneration_; }

    QVariantList providerList() const { return providerList_; }
    QStringList customLoadErrorList() const { return customLoadErrorList_; }

    // Starts a load and returns at once with its generation; its result is applied later on
    // this thread, providers first, then customLoadErrors, each with its change signal.
    Q_INVOKABLE qint64 reload();

signals:
    void providersChanged();
    void customLoadErrorsChanged();
    // The load of that generation came back, whether its result was applied (after the change
    // signals) or discarded because a newer reload had started. Lets a caller tell when every
    // reload it started is over.
    void reloadFinished(qint64 generation);

private:
    struct Relay;

    void apply(qint64 generation, RegistryLoadResult result);

    std::shared_ptr<RegistryLoading> loader_;
    std::shared_ptr<Relay> relay_;
    QThread thread_;
    std::unique_ptr<QObject> worker_;
    qint64 reloadGeneration_ = 0;
    std::vector<AnyMockProvider> providers_;
    std::vector<std::string> customLoadErrors_;
    QVariantList providerList_;
    QStringList customLoadErrorList_;
};

} // namespace pelto
