#include "BatchOutput.h"
#include "OutputText.h"

namespace pelto {

void output::appendJSONString(std::string& out, std::string_view text) {
    out.push_back('"');
    appendUTF8(
        out, text,
        [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\' || c == '/';
        },
        [](std::string& o, char c) {
            switch (c) {
            case '"':
                o.append("\\\"");
                return;
            case '\\':
                o.append("\\\\");
                return;
            case '/':
                o.append("\\/");
                return;
            case '\b':
                o.append("\\b");
                return;
            case '\f':
                o.append("\\f");
                return;
            case '\n':
                o.append("\\n");
                return;
            case '\r':
                o.append("\\r");
                return;
            case '\t':
                o.append("\\t");
                return;
            default: {
                static constexpr char hex[] = "0123456789abcdef";
                o.append("\\u00");
                o.push_back(hex[(c >> 4) & 0xF]);
                o.push_back(hex[c & 0xF]);
            }
            }
        });
    out.push_back('"');
}

std::string encodeJSONString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    output::appendJSONString(out, text);
    return out;
}

void writeJSON(OutputSink& sink, const RecordGenerator& generator, std::int64_t count,
               const RecordVisitor& visitor) {
    if (count < 1) {
        sink.write("[]");
        return;
    }
    std::vector<std::string> names;
    for (std::size_t c = 0; c < generator.columnCount(); ++c) {
        names.push_back("    " + encodeJSONString(generator.columnName(c)) + ": ");
    }
    std::vector<std::string> values;
    std::string chunk = "[\n";
    RecordStream records(generator, count);
    for (std::int64_t r = 0; !sink.failed() && records.next(values); ++r) {
        if (visitor) {
            visitor(r, values);
        }
        chunk.append(r == 0 ? "  {\n" : ",\n  {\n");
        for (std::size_t c = 0; c < values.size(); ++c) {
            if (c > 0) {
                chunk.append(",\n");
            }
            chunk.append(names[c]);
            output::appendJSONString(chunk, values[c]);
        }
        chunk.append("\n  }");
        sink.write(chunk);
        chunk.clear();
    }
    sink.write("\n]");
}

} // namespace pelto
