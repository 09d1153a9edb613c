#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// A persistent key-value store of texts (the user's preferences). The app backs
// it with QSettings; the plain C++ layers only see this interface.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text, or nothing when the key was never written.
    virtual std::optional<std::string> string(std::string_view key) const = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void remove(std::string_view key) = 0;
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
    }
    void remove(std::string_view key) override {
        if (const auto found = values_.find(key); found != values_.end()) {
            values_.erase(found);
        }
    }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace pelto
