/*
 * Builds the text of JSON arrays and JSON Lines as layouts: an opening, a function that appends
 * one record, and a closing. Each layout prepares its keys and template pieces once, then picks
 * one of two paths per record. Records without nulls whose values need no escaping go through the
 * template; the others are put together column by column. The fixed text stands in both paths, so
 * a change to keys, commas or line breaks has to be made in both.
 */
#include "BatchOutput.h"
#include "OutputText.h"

namespace pelto {

namespace {

using PlainJSON = output::PlainText<0x20, '"', '\\', '/'>;

} // namespace

void output::appendJSONString(std::string& out, std::string_view text) {
    out.push_back('"');
    // Text with nothing to escape is copied whole. The character set of `PlainJSON` has to match
    // the test passed to `appendUTF8` below, or the result would depend on the path taken.
    if (PlainJSON::holds(text)) {
        out.append(text);
        out.push_back('"');
        return;
    }
    appendUTF8(
        out, text,
        [](char c) {
            // Without the cast, bytes from 0x80 up would be negative where `char` is signed, and
            // would count as control characters.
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

namespace {

// The quotes around a value of the column in the record template: none for JSON numbers,
// booleans and documents.
std::string_view quoteOf(const RecordGenerator& generator, std::size_t column) {
    return generator.columnJSONType(column) == JSONValueType::string ? "\"" : "";
}

void appendJSONValue(std::string& out, const RecordValues& values, std::size_t column,
                     JSONValueType type) {
    if (values.isNull(column)) {
        out.append("null");
    } else if (type == JSONValueType::string || values.isEmpty(column)) {
        output::appendJSONString(out, values[column]);
    } else {
        out.append(values[column]);
    }
}

} // namespace

output::RecordLayout output::jsonLayout(const RecordGenerator& generator, std::int64_t count) {
    // Without records the text is "[]" and a line break, and there is no record function to call.
    if (count < 1) {
        return {"[]", {}, "\n"};
    }
    const std::size_t columns = generator.columnCount();
    std::vector<std::string> names;
    std::vector<JSONValueType> types;
    for (std::size_t c = 0; c < columns; ++c) {
        names.push_back("    " + encodeJSONString(generator.columnName(c)) + ": ");
        types.push_back(generator.columnJSONType(c));
    }
    // One piece more than there are columns, with the values going between them. A string column a
    // and a number column b give `    "a": "`, then `",\n    "b": `, then `\n  }`.
    std::vector<std::string> pieces(1);
    for (std::size_t c = 0; c < columns; ++c) {
        pieces.back() += names[c];
        pieces.back() += quoteOf(generator, c);
        pieces.emplace_back(quoteOf(generator, c));
        if (c + 1 < columns) {
            pieces.back() += ",\n";
        }
    }
    pieces.back() += "\n  }";
    return {"[\n",
            [names = std::move(names), types = std::move(types),
             plain = PlainJSON::alwaysHolds(generator), fill = RecordTemplate(std::move(pieces))](
                std::string& out, std::int64_t index, const RecordValues& values) {
                // The comma comes before every record but index 0, so no record needs to know
                // whether it is the last. Indexes must therefore start at 0.
                const std::string_view lead = index == 0 ? "  {\n" : ",\n  {\n";
                // The pieces already contain the quotes of string columns, so a null, which must
                // stand bare, cannot use them. When `plain` is true the values are not scanned.
                if (!values.hasNull() && (plain || PlainJSON::holdsForEach(values))) {
                    fill.append(out, lead, values);
                    return;
                }
                out.append(lead);
                for (std::size_t c = 0; c < values.size(); ++c) {
                    if (c > 0) {
                        out.append(",\n");
                    }
                    out.append(names[c]);
                    appendJSONValue(out, values, c, types[c]);
                }
                out.append("\n  }");
            },
            "\n]\n"};
}

output::RecordLayout output::jsonLinesLayout(const RecordGenerator& generator) {
    const std::size_t columns = generator.columnCount();
    std::vector<std::string> keys;
    std::vector<JSONValueType> types;
    for (std::size_t c = 0; c < columns; ++c) {
        // The first key brings the opening brace and later ones the comma, as in
        // `{"a":"x","b":5}`.
        keys.push_back((c == 0 ? "{" : ",") + encodeJSONString(generator.columnName(c)) + ":");
        types.push_back(generator.columnJSONType(c));
    }
    // Without columns no key brings the brace, so the first piece does, and the record is still
    // `{}`.
    std::vector<std::string> pieces(1, columns == 0 ? "{" : "");
    for (std::size_t c = 0; c < columns; ++c) {
        pieces.back() += keys[c];
        pieces.back() += quoteOf(generator, c);
        pieces.emplace_back(quoteOf(generator, c));
    }
    pieces.back() += "}\n";
    // Opening and closing are empty because each record ends its own line; zero records give an
    // empty text.
    return {{},
            [keys = std::move(keys), types = std::move(types),
             plain = PlainJSON::alwaysHolds(generator), fill = RecordTemplate(std::move(pieces))](
                std::string& out, std::int64_t, const RecordValues& values) {
                if (!values.hasNull() && (plain || PlainJSON::holdsForEach(values))) {
                    fill.append(out, {}, values);
                    return;
                }
                if (values.size() == 0) {
                    out.push_back('{');
                }
                for (std::size_t c = 0; c < values.size(); ++c) {
                    out.append(keys[c]);
                    appendJSONValue(out, values, c, types[c]);
                }
                out.append("}\n");
            },
            {}};
}

} // namespace pelto
