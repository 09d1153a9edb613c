/*
 * Builds a one-line description of the system from the os-release text and uname. Each source may
 * fail without failing the whole: the distribution name falls back from the given file to the one
 * in /usr/lib and then to a fixed word, and the kernel part is left out when uname fails.
 */
#include "QRVOperatingSystem.h"

#include <fstream>
#include <sstream>
#include <sys/utsname.h>

namespace {

// os-release values follow shell quoting: double quotes with backslash escapes, single quotes
// taken literally, or a bare word.
std::string unquoted(std::string_view value) {
    // Quotes may open and close within a value, so "a b"c reads as a b and c joined. A backslash
    // escapes outside quotes too, but not within single ones.
    std::string text;
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (quote != 0 && c == quote) {
            quote = 0;
        } else if (quote != '\'' && c == '\\' && i + 1 < value.size()) {
            text += value[++i];
        } else {
            text += c;
        }
    }
    return text;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    // A file that could not be opened reads as empty text.
    return file ? text.str() : std::string();
}

} // namespace

std::string QRVOperatingSystem::prettyName(std::string_view osReleaseText) {
    std::string name;
    while (!osReleaseText.empty()) {
        const auto end = osReleaseText.find('\n');
        std::string_view line = osReleaseText.substr(0, end);
        osReleaseText.remove_prefix(end == std::string_view::npos ? osReleaseText.size() : end + 1);
        constexpr std::string_view key = "PRETTY_NAME=";
        if (line.starts_with(key)) {
            if (!line.empty() && line.back() == '\r') {
                // Otherwise the carriage return would follow the closing quote into the name.
                line.remove_suffix(1);
            }
            name = unquoted(line.substr(key.size())); // the last assignment wins, as in a shell
        }
    }
    return name;
}

std::string QRVOperatingSystem::describe(const std::filesystem::path& osRelease) {
    std::string distribution = prettyName(readFile(osRelease));
    // Also reached when the first file exists but names nothing.
    if (distribution.empty()) {
        distribution = prettyName(readFile("/usr/lib/os-release"));
    }
    if (distribution.empty()) {
        distribution = "Linux";
    }
    utsname system{};
    if (::uname(&system) == 0) {
        return distribution + ", " + system.sysname + " " + system.release;
    }
    return distribution;
}
