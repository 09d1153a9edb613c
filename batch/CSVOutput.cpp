#include "BatchOutput.h"
#include "OutputText.h"

namespace pelto {

namespace {

using PlainCSV = output::PlainText<0, ',', '"', '\n', '\r'>;

constexpr std::string_view formulaStarts = "=+-@";

bool isFormulaStart(char c) {
    for (const char start : formulaStarts) {
        if (c == start) {
            return true;
        }
    }
    return false;
}

bool startsFormula(std::string_view text) {
    return !text.empty() && isFormulaStart(text[0]);
}

} // namespace

void output::appendCSVCell(std::string& out, std::string_view text) {
    const bool guarded = startsFormula(text);
    if (!guarded && PlainCSV::holds(text)) {
        out.append(text);
        return;
    }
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

output::RecordLayout output::csvLayout(const RecordGenerator& generator, bool header) {
    std::string names;
    for (std::size_t c = 0; header && c < generator.columnCount(); ++c) {
        if (c > 0) {
            names.push_back(',');
        }
        appendCSVCell(names, generator.columnName(c));
    }
    // Lines are separated, not ended: no line break after the last record.
    std::vector<std::string> pieces(generator.columnCount() + 1, ",");
    pieces.front().clear();
    pieces.back().clear();
    // Usually no value needs quoting or a guard: known from the providers, or else one check
    // for the whole record.
    const bool plain = PlainCSV::alwaysHolds(generator, formulaStarts);
    return {std::move(names),
            [header, plain, fill = RecordTemplate(std::move(pieces))](
                std::string& out, std::int64_t index, const RecordValues& values) {
                const std::string_view lead = header || index > 0 ? "\n" : "";
                if (plain || (PlainCSV::holds(values.text()) &&
                              !values.anyStartsWith([](char c) { return isFormulaStart(c); }))) {
                    fill.append(out, lead, values);
                    return;
                }
                out.append(lead);
                for (std::size_t c = 0; c < values.size(); ++c) {
                    if (c > 0) {
                        out.push_back(',');
                    }
                    appendCSVCell(out, values[c]);
                }
            },
            {}};
}

} // namespace pelto
