#pragma once

#include "engine/SettingsStore.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace pelto::cli {

// Read-only view of the desktop app's settings file ($XDG_CONFIG_HOME/Pelto/Pelto.ini,
// ~/.config when unset), so headless commands follow the same "generationLocale".
// Only plain keys of the [General] section are read; a missing or unreadable file
// reads as empty.
class AppSettingsFile final : public SettingsStore {
public:
    explicit AppSettingsFile(std::filesystem::path path = defaultPath());

    std::optional<std::string> string(std::string_view key) const override;
    void setString(std::string_view, std::string_view) override {}
    void remove(std::string_view) override {}

    static std::filesystem::path defaultPath();

private:
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace pelto::cli
