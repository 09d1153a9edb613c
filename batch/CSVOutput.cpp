#include "BatchOutput.h"
#include "OutputText.h"

#include <algorithm>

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

void output::appendCSVCell(std::string& out, std::string_view text, bool guard) {
    const bool guarded = guard && startsFormula(text);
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

namespace {

// A cell of the record, as the slow path writes it: a null as nothing, the empty text as "",
// numbers (never formulas) and, with `guard` off, every value without the formula guard.
void appendCell(std::string& out, const RecordValues& values, std::size_t column, bool guarded) {
    if (values.isNull(column)) {
        return;
    }
    const std::string_view text = values[column];
    if (text.empty()) {
        out.append("\"\"");
    } else {
        output::appendCSVCell(out, text, guarded);
    }
}

} // namespace

output::RecordLayout output::csvLayout(const RecordGenerator& generator, bool header,
                                       bool formulaGuard, std::int64_t count) {
    std::string names;
    for (std::size_t c = 0; header && c < generator.columnCount(); ++c) {
        if (c > 0) {
            names.push_back(',');
        }
        appendCSVCell(names, generator.columnName(c));
    }
    // Records are separated by line breaks, and the last one ends with one.
    std::vector<std::string> pieces(generator.columnCount() + 1, ",");
    pieces.front().clear();
    pieces.back().clear();
    // Numbers are never formulas: their columns keep a leading minus sign.
    std::vector<bool> guarded;
    for (std::size_t c = 0; c < generator.columnCount(); ++c) {
        guarded.push_back(formulaGuard && generator.columnJSONType(c) != JSONValueType::number);
    }
    const bool anyGuarded = std::find(guarded.begin(), guarded.end(), true) != guarded.end();
    // Usually no value needs quoting or a guard: known from the providers, or else one check
    // for the whole record.
    const bool plain = PlainCSV::alwaysHolds(generator, anyGuarded ? formulaStarts : "");
    // The empty text is written as "", so a record with one takes the cell-by-cell path; most
    // providers say they never make it.
    bool anyMayBeEmpty = false;
    for (std::size_t c = 0; c < generator.columnCount(); ++c) {
        const auto& alphabet = generator.columnAlphabet(c);
        anyMayBeEmpty = anyMayBeEmpty || !alphabet || alphabet->mayBeEmpty();
    }
    return {std::move(names),
            [header, plain, anyGuarded, anyMayBeEmpty, guarded = std::move(guarded),
             fill = RecordTemplate(std::move(pieces))](std::string& out, std::int64_t index,
                                                       const RecordValues& values) {
                const std::string_view lead = header || index > 0 ? "\n" : "";
                bool fast = !values.hasNull() && (plain || PlainCSV::holdsForEach(values));
                if (fast && !plain && anyGuarded) {
                    fast = !values.anyStartsWith([](char c) { return isFormulaStart(c); });
                }
                for (std::size_t c = 0; fast && anyMayBeEmpty && c < values.size(); ++c) {
                    fast = !values.isEmpty(c);
                }
                if (fast) {
                    fill.append(out, lead, values);
                    return;
                }
                out.append(lead);
                for (std::size_t c = 0; c < values.size(); ++c) {
                    if (c > 0) {
                        out.push_back(',');
                    }
                    appendCell(out, values, c, guarded[c]);
                }
            },
            header || count > 0 ? "\n" : ""};
}

} // namespace pelto
