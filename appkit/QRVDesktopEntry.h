#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The parts of the freedesktop Desktop Entry format an autostart entry needs: the keys of the
// "[Desktop Entry]" group, and the Exec line with its quoting rules.
struct QRVDesktopEntry {
    std::map<std::string, std::string, std::less<>> values;

    // Reads the "[Desktop Entry]" group (other groups, comments and localised keys are skipped);
    // values are unescaped (\s, \n, \t, \r, \\).
    static QRVDesktopEntry parse(std::string_view text);

    std::optional<std::string> value(std::string_view key) const;
    // "true" / "false"; anything else (or no key) is nothing.
    std::optional<bool> boolean(std::string_view key) const;

    // The Exec value (already escaped for the file) that runs these arguments: each argument
    // with a reserved character is double-quoted (with ", `, $ and \ escaped inside), every "%"
    // is doubled, and the result is escaped as a string value.
    static std::string execValue(const std::vector<std::string>& arguments);
    // The arguments of an Exec value as written in the file (the inverse of execValue; field
    // codes such as %f are dropped).
    static std::vector<std::string> execArguments(std::string_view execValue);
    // A string value escaped for the file (\\, \n, \t, \r, and \s for a leading space).
    static std::string escaped(std::string_view value);
};
