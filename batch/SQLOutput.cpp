#include "BatchOutput.h"
#include "OutputText.h"
#include "engine/Text.h"

namespace pelto {

// A NUL cannot be written in an SQL text literal (SQLite's parser ends the statement at it,
// PostgreSQL refuses it in text), so it is written as U+FFFD, like an ill-formed byte.
void output::appendQuoted(std::string& out, std::string_view text, char quote) {
    out.push_back(quote);
    if (quote == '\'' ? isPlainASCII<1, '\''>(text) : isPlainASCII<1, '"'>(text)) {
        out.append(text);
        out.push_back(quote);
        return;
    }
    appendUTF8(
        out, text, [quote](char c) { return c == quote || c == '\0'; },
        [](std::string& o, char c) {
            if (c == '\0') {
                o.append("\xEF\xBF\xBD");
                return;
            }
            o.push_back(c);
            o.push_back(c);
        });
    out.push_back(quote);
}

std::string quoteIdentifier(std::string_view text) {
    std::string out;
    output::appendQuoted(out, text, '"');
    return out;
}

std::string quoteLiteral(std::string_view text) {
    std::string out;
    output::appendQuoted(out, text, '\'');
    return out;
}

output::RecordLayout output::sqlLayout(const std::optional<std::string>& tableName,
                                       const RecordGenerator& generator) {
    const bool named = tableName && !trimmed(*tableName).empty();
    std::string prefix = "INSERT INTO " + quoteIdentifier(named ? *tableName : "mock_table") + " (";
    for (std::size_t c = 0; c < generator.columnCount(); ++c) {
        if (c > 0) {
            prefix.append(", ");
        }
        appendQuoted(prefix, generator.columnName(c), '"');
    }
    prefix.append(") VALUES (");
    return {{},
            [prefix = std::move(prefix)](std::string& out, std::int64_t index,
                                         const RecordValues& values) {
                if (index > 0) {
                    out.push_back('\n');
                }
                out.append(prefix);
                const bool plain = isPlainASCII<1, '\''>(values.text());
                for (std::size_t c = 0; c < values.size(); ++c) {
                    if (c > 0) {
                        out.append(", ");
                    }
                    if (plain) {
                        out.push_back('\'');
                        out.append(values[c]);
                        out.push_back('\'');
                    } else {
                        appendQuoted(out, values[c], '\'');
                    }
                }
                out.append(");");
            },
            {}};
}

} // namespace pelto
