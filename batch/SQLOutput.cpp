#include "BatchOutput.h"
#include "OutputText.h"
#include "engine/Text.h"

namespace pelto {

// A NUL cannot be written in an SQL text literal (SQLite's parser ends the statement at it,
// PostgreSQL refuses it in text), so it is written as U+FFFD, like an ill-formed byte.
void output::appendQuoted(std::string& out, std::string_view text, char quote) {
    out.push_back(quote);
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

void writeSQL(OutputSink& sink, const std::optional<std::string>& tableName,
              const RecordGenerator& generator, std::int64_t count, const RecordVisitor& visitor) {
    const bool named = tableName && !trimmed(*tableName).empty();
    std::string prefix = "INSERT INTO " + quoteIdentifier(named ? *tableName : "mock_table") + " (";
    for (std::size_t c = 0; c < generator.columnCount(); ++c) {
        if (c > 0) {
            prefix.append(", ");
        }
        output::appendQuoted(prefix, generator.columnName(c), '"');
    }
    prefix.append(") VALUES (");
    std::vector<std::string> values;
    std::string chunk;
    RecordStream records(generator, count);
    for (std::int64_t r = 0; !sink.failed() && records.next(values); ++r) {
        if (visitor) {
            visitor(r, values);
        }
        chunk.clear();
        if (r > 0) {
            chunk.push_back('\n');
        }
        chunk.append(prefix);
        for (std::size_t c = 0; c < values.size(); ++c) {
            if (c > 0) {
                chunk.append(", ");
            }
            output::appendQuoted(chunk, values[c], '\'');
        }
        chunk.append(");");
        sink.write(chunk);
    }
}

} // namespace pelto
