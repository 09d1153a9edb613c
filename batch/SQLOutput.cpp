#include "BatchOutput.h"
#include "OutputText.h"
#include "engine/Text.h"

namespace pelto {

// A NUL cannot be written in an SQL text literal (SQLite's parser ends the statement at it,
// PostgreSQL refuses it in text), so it is written as U+FFFD, like an ill-formed byte.
void output::appendQuoted(std::string& out, std::string_view text, char quote) {
    out.push_back(quote);
    if (quote == '\'' ? isPlainText<1, '\''>(text) : isPlainText<1, '"'>(text)) {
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
    const std::size_t columns = generator.columnCount();
    std::vector<std::string> pieces(1, prefix);
    for (std::size_t c = 0; c < columns; ++c) {
        pieces.back() += '\'';
        pieces.emplace_back(c + 1 < columns ? "', " : "'");
    }
    pieces.back() += ");";
    return {{},
            [prefix = std::move(prefix), fill = RecordTemplate(std::move(pieces))](
                std::string& out, std::int64_t index, const RecordValues& values) {
                const std::string_view lead = index > 0 ? "\n" : "";
                if (PlainText<1, '\''>::holdsForEach(values)) {
                    fill.append(out, lead, values);
                    return;
                }
                out.append(lead);
                out.append(prefix);
                for (std::size_t c = 0; c < values.size(); ++c) {
                    if (c > 0) {
                        out.append(", ");
                    }
                    appendQuoted(out, values[c], '\'');
                }
                out.append(");");
            },
            {}};
}

} // namespace pelto
