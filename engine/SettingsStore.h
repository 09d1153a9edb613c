#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// A persistent key-value store of texts (the user's preferences). The app backs
// it with QSettings; the plain C++ layers only see this interface.
class SettingsStore {
public:
    // Told the key after a write or removal through this store, on the writer's thread.
    using ChangeObserver = std::function<void(std::string_view key)>;

    virtual ~SettingsStore() = default;
    // The stored text, or nothing when the key was never written.
    virtual std::optional<std::string> string(std::string_view key) const = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void remove(std::string_view key) = 0;

    // Views that show values depending on a setting (the generation locale) follow it through
    // this. Returns the id for removeObserver(). An observer removed while another thread is
    // notifying may still be called by that notification.
    int addObserver(ChangeObserver observer) const {
        std::lock_guard lock(observersMutex_);
        observers_.emplace(++lastObserverId_, std::move(observer));
        return lastObserverId_;
    }
    void removeObserver(int id) const {
        std::lock_guard lock(observersMutex_);
        observers_.erase(id);
    }

protected:
    // Implementations call this after every setString() and remove().
    void notifyChanged(std::string_view key) const {
        std::map<int, ChangeObserver> observers;
        {
            std::lock_guard lock(observersMutex_);
            observers = observers_;
        }
        for (const auto& [id, observer] : observers) {
            observer(key);
        }
    }

private:
    mutable std::mutex observersMutex_;
    mutable std::map<int, ChangeObserver> observers_;
    mutable int lastObserverId_ = 0;
};

// A store that keeps its values in memory only (tests, headless runs without settings).
class MemorySettingsStore final : public SettingsStore {
public:
    std::optional<std::string> string(std::string_view key) const override {
        const auto found = values_.find(key);
        return found == values_.end() ? std::nullopt : std::optional(found->second);
    }
    void setString(std::string_view key, std::string_view value) override {
        values_.insert_or_assign(std::string(key), std::string(value));
        notifyChanged(key);
    }
    void remove(std::string_view key) override {
        if (const auto found = values_.find(key); found != values_.end()) {
            values_.erase(found);
        }
        notifyChanged(key);
    }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace pelto
