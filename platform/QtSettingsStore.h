#pragma once

#include "engine/SettingsStore.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <mutex>

namespace pelto {

// The user's preferences in an INI file: $XDG_CONFIG_HOME/Pelto/Pelto.ini (~/.config when the
// variable is unset). Safe to use from any thread.
class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    // A store over the given INI file (tests).
    explicit QtSettingsStore(const QString& iniPath);

    std::optional<std::string> string(std::string_view key) const override;
    void setString(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;

    static QString defaultPath();

private:
    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace pelto
