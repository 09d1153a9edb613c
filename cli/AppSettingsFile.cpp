/*
 * Reads an INI file once, in the constructor, into a map that later lookups answer from, so
 * changes to the file after that are not seen. Lines outside the wanted section, or without an
 * equals sign, are skipped instead of failing the read.
 */
#include "AppSettingsFile.h"

#include "engine/LocalStorage.h"
#include "engine/Text.h"

#include <algorithm>
#include <cstdlib>

namespace pelto::cli {

AppSettingsFile::AppSettingsFile(std::filesystem::path path) {
    const auto bytes = readFileContents(path);
    if (!bytes) {
        return;
    }
    std::string_view rest = *bytes;
    bool general = false;
    while (!rest.empty()) {
        const std::string_view line = rest.substr(0, rest.find('\n'));
        // Steps over the newline too, but the last line may have none: for "a=1" the minimum of 4
        // and 3 keeps the view in bounds.
        rest.remove_prefix(std::min(line.size() + 1, rest.size()));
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
        // The length check stops a single quote mark from counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // A repeated key keeps its last value.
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
    // A relative XDG_CONFIG_HOME is ignored, like an unset one.
    if (config != nullptr && *config == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr ? home : "") / ".config";
    }
    return base / "Pelto" / "Pelto.ini";
}

} // namespace pelto::cli
