#include "BatchOutput.h"
#include "OutputText.h"

namespace pelto {

void output::appendCSVCell(std::string& out, std::string_view text) {
    const bool guarded =
        !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
    bool quoted = false;
    bool ascii = true;
    for (char c : text) {
        quoted = quoted || c == ',' || c == '"' || c == '\n' || c == '\r';
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (quoted) {
        out.push_back('"');
    }
    if (guarded) {
        out.push_back('\'');
    }
    if (!quoted && ascii) {
        out.append(text);
    } else {
        appendUTF8(
            out, text, [quoted](char c) { return quoted && c == '"'; },
            [](std::string& o, char) { o.append("\"\""); });
    }
    if (quoted) {
        out.push_back('"');
    }
}

std::string escapeCSVCell(std::string_view text) {
    std::string out;
    output::appendCSVCell(out, text);
    return out;
}

void writeCSV(OutputSink& sink, const RecordGenerator& generator, std::int64_t count,
              const RecordVisitor& visitor) {
    std::string chunk;
    for (std::size_t c = 0; c < generator.columnCount(); ++c) {
        if (c > 0) {
            chunk.push_back(',');
        }
        output::appendCSVCell(chunk, generator.columnName(c));
    }
    sink.write(chunk);
    std::vector<std::string> values;
    RecordStream records(generator, count);
    for (std::int64_t r = 0; !sink.failed() && records.next(values); ++r) {
        if (visitor) {
            visitor(r, values);
        }
        chunk.clear();
        chunk.push_back('\n');
        for (std::size_t c = 0; c < values.size(); ++c) {
            if (c > 0) {
                chunk.push_back(',');
            }
            output::appendCSVCell(chunk, values[c]);
        }
        sink.write(chunk);
    }
}

} // namespace pelto
