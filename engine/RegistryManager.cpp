/*
 * Loads run on a worker thread and their results are published on the manager's own thread. A
 * reload takes a new generation number and posts the load to the worker; the loader's completion
 * hands the result to the relay, which queues it back to the manager, where it is either applied
 * or dropped as outdated. The worker's closures share ownership of the loader and the relay and do
 * not hold the manager, so a completion may outlive it. Only the relay's pointer to the manager is
 * shared between threads, under the relay's mutex.
 */
#include "RegistryManager.h"

#include "Log.h"
#include "RegistryLoader.h"

#include <QVariantMap>

#include <mutex>

namespace pelto {

// Carries a finished load from whichever thread completed it to the manager. The
// manager detaches itself on destruction, so a late completion finds no one to tell.
struct RegistryManager::Relay {
    std::mutex mutex;
    RegistryManager* manager = nullptr;

    void deliver(qint64 generation, RegistryLoadResult result) {
        // The lambda's captures are const inside its body, so the result sits behind a shared
        // pointer: it can still be moved out there, and copying the lambda does not copy the
        // vectors.
        auto shared = std::make_shared<RegistryLoadResult>(std::move(result));
        // Held until the event is posted, so the destructor cannot clear the pointer and go on
        // destroying the manager between the check and the post. An event posted before that is
        // discarded by Qt together with its receiver.
        std::lock_guard lock(mutex);
        if (!manager) {
            return;
        }
        // Always queued: the result is applied by the main thread's event loop, even when
        // the completion runs on the main thread itself.
        QMetaObject::invokeMethod(
            manager,
            [target = manager, generation, shared] {
                target->apply(generation, std::move(*shared));
            },
            Qt::QueuedConnection);
    }
};

namespace {

QString toQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariantMap providerMap(const AnyMockProvider& provider) {
    QStringList tokens;
    for (const auto& token : provider.searchTokens) {
        tokens.append(toQString(token));
    }
    const auto category = rawValue(provider.category);
    return {
        {QStringLiteral("id"), toQString(provider.id.uppercaseString())},
        {QStringLiteral("displayName"), toQString(provider.displayName)},
        {QStringLiteral("category"),
         QString::fromLatin1(category.data(), static_cast<qsizetype>(category.size()))},
        {QStringLiteral("isLocked"), provider.isLocked},
        {QStringLiteral("searchTokens"), tokens},
    };
}

} // namespace

RegistryManager::RegistryManager(std::shared_ptr<RegistryLoading> loader, QObject* parent)
    : QObject(parent)
    , loader_(loader ? std::move(loader) : std::make_shared<RegistryLoader>())
    , relay_(std::make_shared<Relay>())
    , worker_(std::make_unique<QObject>()) {
    relay_->manager = this;
    thread_.setObjectName(QStringLiteral("pelto-registry-loader"));
    worker_->moveToThread(&thread_);
    thread_.start();
}

RegistryManager::~RegistryManager() {
    {
        // Detaching comes first, and the lock is released before the wait below: a load finishing
        // on the worker needs this mutex in deliver(), so holding it across wait() would deadlock.
        std::lock_guard lock(relay_->mutex);
        relay_->manager = nullptr;
    }
    thread_.quit();
    thread_.wait();
    // Deleted only once its thread has stopped, so no event can be running on it.
    worker_.reset();
}

std::optional<AnyMockProvider> RegistryManager::provider(const Uuid& id) const {
    for (const auto& candidate : providers_) {
        if (candidate.id == id) {
            return candidate;
        }
    }
    return std::nullopt;
}

qint64 RegistryManager::reload() {
    const qint64 generation = ++reloadGeneration_;
    QMetaObject::invokeMethod(
        worker_.get(),
        [loader = loader_, relay = relay_, generation] {
            loader->loadRegistry([relay, generation](RegistryLoadResult result) {
                relay->deliver(generation, std::move(result));
            });
        },
        Qt::QueuedConnection);
    return generation;
}

void RegistryManager::apply(qint64 generation, RegistryLoadResult result) {
    // With reloads 1 and 2 started, result 1 arrives while the counter is 2 and is dropped,
    // whichever load ends first.
    if (generation != reloadGeneration_) {
        emit reloadFinished(generation); // a newer reload has started; only its result is published
        return;
    }
    providers_ = std::move(result.providers);
    QVariantList providerList;
    providerList.reserve(static_cast<qsizetype>(providers_.size()));
    for (const auto& provider : providers_) {
        providerList.append(providerMap(provider));
    }
    // Replaced before the signal, so a binding that rereads the property sees the new list. The
    // error list still holds the previous load's messages at that moment.
    providerList_ = std::move(providerList);
    emit providersChanged();

    customLoadErrors_ = std::move(result.messages);
    QStringList errors;
    for (const auto& message : customLoadErrors_) {
        errors.append(toQString(message));
    }
    customLoadErrorList_ = std::move(errors);
    emit customLoadErrorsChanged();

    log(LogLevel::info, "registry",
        "Registry loaded with " + std::to_string(providers_.size()) + " providers");
    emit reloadFinished(generation);
}

} // namespace pelto
