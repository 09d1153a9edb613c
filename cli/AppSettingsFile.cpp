#include "AppSettingsFile.h"

#include "engine/Text.h"

#include <cstdlib>
#include <fstream>

namespace pelto::cli {

AppSettingsFile::AppSettingsFile(std::filesystem::path path) {
    std::ifstream file(path);
    std::string line;
    bool general = false;
    while (std::getline(file, line)) {
        const std::string_view text = trimmed(line);
        if (text.starts_with('[')) {
            general = text == "[General]";
            continue;
        }
        const auto equals = text.find('=');
        if (!general || equals == std::string_view::npos) {
            continue;
        }
        std::string_view value = trimmed(text.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        values_.insert_or_assign(std::string(trimmed(text.substr(0, equals))), std::string(value));
    }
}

std::optional<std::string> AppSettingsFile::string(std::string_view key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional(found->second);
}

std::filesystem::path AppSettingsFile::defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (config != nullptr && *config == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr ? home : "") / ".config";
    }
    return base / "Pelto" / "Pelto.ini";
}

} // namespace pelto::cli
