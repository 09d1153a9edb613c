/*
 * Converts between Desktop Entry text and the values an autostart entry uses. Parsing walks the
 * text line by line, keeps keys of the main group and stores their values unescaped in one map,
 * which the lookups read. Writing an Exec line adds two layers, argument quoting first and string
 * escaping second, and execArguments removes them in the opposite order.
 */
#include "QRVDesktopEntry.h"

namespace {

// The result is a view into the caller's text. A carriage return is dropped at the end only, so
// lines ending in CR LF parse like plain ones.
std::string_view trimmedSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Undoes one layer of backslash escapes. An unknown escape yields the character itself, which is
// also how a doubled backslash becomes one, and a lone backslash at the very end is kept.
std::string unescaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        default:
            text += value[i];
        }
    }
    return text;
}

// "%" is missing here because doubling it works without quotes.
constexpr std::string_view reservedInExec = " \t\n\"'\\><~|&;$*?#()`";

} // namespace

QRVDesktopEntry QRVDesktopEntry::parse(std::string_view text) {
    QRVDesktopEntry entry;
    bool inMainGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmedSpaces(text.substr(0, end));
        // Advancing before the checks below lets each "continue" make progress. The last line may
        // lack a newline, and npos + 1 would wrap to 0 and loop forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trimmedSpaces(line.substr(0, equals));
        if (key.find('[') != std::string_view::npos) {
            continue; // a localised variant
        }
        // The first occurrence counts; a repeated key is an error the spec leaves to readers.
        entry.values.emplace(std::string(key), unescaped(trimmedSpaces(line.substr(equals + 1))));
    }
    return entry;
}

std::optional<std::string> QRVDesktopEntry::value(std::string_view key) const {
    const auto found = values.find(key);
    if (found == values.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<bool> QRVDesktopEntry::boolean(std::string_view key) const {
    const auto text = value(key);
    // A missing key compares unequal to both words and so ends as nothing.
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    return std::nullopt;
}

std::string QRVDesktopEntry::escaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        switch (const char c = value[i]) {
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\t':
            text += "\\t";
            break;
        case '\r':
            text += "\\r";
            break;
        case ' ':
            // Readers trim the blanks before a value, so a leading space must be written as \s: "
            // a b" becomes "\sa b".
            text += i == 0 ? "\\s" : " ";
            break;
        default:
            text += c;
        }
    }
    return text;
}

// For the argument a b$ the quoting step gives "a b\$", and the final escaping doubles the
// backslash to give "a b\\$".
std::string QRVDesktopEntry::execValue(const std::vector<std::string>& arguments) {
    std::string exec;
    for (const std::string& argument : arguments) {
        if (!exec.empty()) {
            exec += ' ';
        }
        // An empty argument has to be written as "" or it would vanish from the command line.
        const bool quoted =
            argument.empty() || argument.find_first_of(reservedInExec) != std::string::npos;
        if (quoted) {
            exec += '"';
        }
        for (const char c : argument) {
            if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) {
                exec += '\\';
            }
            exec += c;
            if (c == '%') {
                exec += '%';
            }
        }
        if (quoted) {
            exec += '"';
        }
    }
    return escaped(exec);
}

// Expects the raw text of the file, because it unescapes first; a value obtained through parse has
// already lost that layer.
std::vector<std::string> QRVDesktopEntry::execArguments(std::string_view execValue) {
    const std::string exec = unescaped(execValue);
    std::vector<std::string> arguments;
    std::string current;
    // Tracks that an argument has begun even while its text is still empty, so "" yields an empty
    // argument.
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
                current += '%';
                ++i;
            } else {
                current += c;
            }
        } else if (c == ' ') {
            if (inArgument) {
                arguments.push_back(std::move(current));
                current.clear();
                inArgument = false;
            }
        } else if (c == '"') {
            quoted = true;
            inArgument = true;
        } else if (c == '%' && i + 1 < exec.size()) {
            // Skips the letter after "%" as well. A field code standing alone, such as %f, starts
            // no argument and leaves nothing behind.
            if (exec[++i] == '%') {
                current += '%';
                inArgument = true;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no space after it to end it, so it is added here, even when its quote
    // was never closed.
    if (inArgument) {
        arguments.push_back(std::move(current));
    }
    return arguments;
}
