// Generated values on their way out: the seed text, the kind checks, the TypeScript
// literals, and the JSON and CSV renderers, which must read back as the values.
// The input is split at ASCII record separators (0x1E) into values; the first also names a
// column.

#include "FuzzCheck.h"
#include "batch/BatchDatasetContract.h"
#include "batch/BatchOutput.h"
#include "batch/RecordGenerator.h"
#include "engine/Text.h"

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale.h>

using namespace pelto;

namespace {

// What any output reads back as: ill-formed UTF-8 becomes U+FFFD.
std::string readBack(std::string_view value) {
    // The parse throws on text that is not valid JSON, so a broken encoding ends the run here
    // instead of reaching a comparison.
    return nlohmann::json::parse(encodeJSONString(value)).get<std::string>();
}

// Reads the number under a fixed "C" locale, so the decimal point is "." whatever locale the
// process has set. The locale object is made on the first call and kept for later ones.
double cDouble(const std::string& text) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, c);
}

void checkSeedText(std::string_view value) {
    const std::string seed = normalizeSeedText(value);
    PELTO_FUZZ_CHECK(isValidUTF8(seed));
    // Text that is already normalized must come back unchanged.
    PELTO_FUZZ_CHECK(normalizeSeedText(seed) == seed);
    const auto* bytes = reinterpret_cast<const uint8_t*>(seed.data());
    const auto length = static_cast<int32_t>(seed.size());
    int characters = 0;
    for (int32_t i = 0; i < length; ++characters) {
        UChar32 c;
        // U8_NEXT moves i past one whole code point, so the limit of 20 counts characters and not
        // bytes: 20 Arabic-Indic digits pass at 40 bytes.
        U8_NEXT(bytes, i, length, c);
        PELTO_FUZZ_CHECK(u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE);
    }
    PELTO_FUZZ_CHECK(characters <= 20);
}

void checkLiterals(std::string_view value) {
    const std::string expected = readBack(value);

    const auto integer = parseInt64(value);
    PELTO_FUZZ_CHECK(valueMatchesKind(value, FieldValueKind::integer) == integer.has_value());
    const std::string integerLiteral = typeScriptLiteral(value, FieldValueKind::integer);
    // The literal is printed from the parsed number, not copied from the input; text that does not
    // parse must give "0".
    PELTO_FUZZ_CHECK(integerLiteral == (integer ? std::to_string(*integer) : "0"));

    // NaN compares unequal even to itself, so a "nan" literal is kept out of the numeric
    // comparison.
    const std::string decimalLiteral = typeScriptLiteral(value, FieldValueKind::decimal);
    if (!valueMatchesKind(value, FieldValueKind::decimal)) {
        PELTO_FUZZ_CHECK(decimalLiteral == "0");
    } else if (decimalLiteral != "nan") {
        // The literal is the same number (the integral form of a huge one is exact).
        PELTO_FUZZ_CHECK(cDouble(decimalLiteral) == cDouble(std::string(value)));
    }

    const std::string booleanLiteral = typeScriptLiteral(value, FieldValueKind::boolean);
    PELTO_FUZZ_CHECK(booleanLiteral == "true" || booleanLiteral == "false");
    (void)valueMatchesKind(value, FieldValueKind::boolean);

    for (const auto kind : {FieldValueKind::string, FieldValueKind::date, FieldValueKind::dateTime,
                            FieldValueKind::unknown}) {
        // These four kinds accept any text but the empty one; a date is not checked for being a
        // date.
        PELTO_FUZZ_CHECK(valueMatchesKind(value, kind) == !value.empty());
        std::string literal = typeScriptLiteral(value, kind);
        if (kind == FieldValueKind::unknown) {
            PELTO_FUZZ_CHECK(literal.ends_with(" as unknown"));
            // With the suffix cut off, what remains must parse as a JSON string, as it does for
            // the other three kinds.
            literal.resize(literal.size() - std::string_view(" as unknown").size());
        }
        PELTO_FUZZ_CHECK(nlohmann::json::parse(literal).get<std::string>() == expected);
    }

    // A string literal holds no raw line break or other control character, and every solidus
    // is escaped.
    const std::string encoded = encodeJSONString(value);
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // fail this check.
        PELTO_FUZZ_CHECK(static_cast<unsigned char>(encoded[i]) >= 0x20);
        // The index i - 1 is used only when encoded[i] is a solidus. That cannot happen at 0,
        // because readBack has already parsed this encoding as a JSON string.
        PELTO_FUZZ_CHECK(encoded[i] != '/' || encoded[i - 1] == '\\');
    }
    const std::string literal = quoteLiteral(value);
    // The size check stops a lone quotation mark from counting as both the opening and the closing
    // one.
    PELTO_FUZZ_CHECK(literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\'');
    PELTO_FUZZ_CHECK(literal.find('\0') == std::string::npos);
}

// RFC 4180 as Python's csv module reads it: quoted cells with doubled quotation marks,
// records ended by a line feed.
std::vector<std::vector<std::string>> readCSV(std::string_view text) {
    // Starts with one open row, so empty text reads as one row holding one empty cell.
    std::vector<std::vector<std::string>> rows(1);
    std::string cell;
    std::size_t i = 0;
    bool quoted = false;
    bool ended = false;
    // The extra turn at i == text.size() stores the last cell, which has no separator after it.
    while (i <= text.size()) {
        if (i == text.size() || (!quoted && (text[i] == ',' || text[i] == '\n'))) {
            rows.back().push_back(std::move(cell));
            // A moved-from string has an unspecified value, so it is cleared before the next cell
            // is collected.
            cell.clear();
            if (i < text.size() && text[i] == '\n') {
                rows.emplace_back();
            }
            ++i;
            ended = false;
            continue;
        }
        const char c = text[i];
        if (quoted) {
            // The doubled mark is tested before the closing one: "a""b" in quotes reads as a"b,
            // where the other order would end the cell after a.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell.push_back('"');
                i += 2;
            } else if (c == '"') {
                quoted = false;
                ended = true;
                ++i;
            } else {
                cell.push_back(c);
                ++i;
            }
            continue;
        }
        // After a closing quotation mark only a comma, a line feed or the end of the text may
        // follow, so "a"b fails.
        PELTO_FUZZ_CHECK(!ended);
        if (c == '"') {
            // A quotation mark may open a cell only as its first character, so a"b fails.
            PELTO_FUZZ_CHECK(cell.empty());
            quoted = true;
        } else {
            cell.push_back(c);
        }
        ++i;
    }
    // Text that ends inside a quoted cell still leaves the loop, and is caught here.
    PELTO_FUZZ_CHECK(!quoted);
    return rows;
}

// The form a cell must have in the CSV output: a leading =, +, - or @ gets an apostrophe in front,
// so -5 is expected as '-5. The JSON checks compare values without it.
std::string guarded(const std::string& value) {
    return !value.empty() && std::string_view("=+-@").find(value[0]) != std::string_view::npos
               ? "'" + value
               : value;
}

// Builds up to eight columns from the pieces, renders three records in each format and compares
// JSON and CSV with the values taken straight from the generator. Needs at least one piece, since
// pieces[0] is read and the providers divide by pieces.size().
void checkRenderers(const std::vector<std::string>& pieces) {
    std::vector<AnyMockProvider> providers;
    std::vector<FieldMapping> mappings;
    for (std::size_t i = 0; i < pieces.size() && i < 8; ++i) {
        Uuid id{};
        id.bytes[15] = static_cast<std::uint8_t>(i + 1);
        providers.push_back(AnyMockProvider{
            id,
            "piece",
            MockCategory::custom,
            {},
            false,
            [&pieces, i](const GenerationContext& context) {
                // Each column starts at its own piece and moves on by one per record: with three
                // pieces, column 1 at recordIndex 2 gives pieces[0]. The result depends on nothing
                // else, so repeated renders can be compared.
                return pieces[(i + static_cast<std::size_t>(context.recordIndex)) % pieces.size()];
            }});
        FieldMapping mapping;
        // The "h" and "c" prefixes keep the column names distinct and non-empty whatever the input
        // holds; equal names would collapse into one key when the JSON is parsed.
        mapping.field.name = i == 0 ? "h" + pieces[0] : "c" + std::to_string(i);
        mapping.field.valueKind = allFieldValueKinds[i % allFieldValueKinds.size()];
        mapping.providerID = id;
        mappings.push_back(std::move(mapping));
    }
    constexpr std::int64_t count = 3;
    const RecordGenerator generator(mappings, providers, SupportedLocale::englishUS, 1);
    const auto render = [&](OutputFormat format) {
        StringSink sink;
        writeOutput(sink, format, pieces[0], generator, count);
        return sink.take();
    };
    std::vector<std::vector<std::string>> expected;
    RecordValues values;
    for (std::int64_t r = 0; r < count; ++r) {
        generator.generate(r, values);
        auto& row = expected.emplace_back();
        for (std::size_t c = 0; c < values.size(); ++c) {
            // Copied before the next generate call reuses values, and stored with ill-formed UTF-8
            // already replaced, as the outputs will show it.
            row.push_back(readBack(std::string(values[c])));
        }
    }

    // ordered_json keeps the keys in the order they were written, so c can follow the mappings;
    // plain json would sort them.
    const auto json = nlohmann::ordered_json::parse(render(OutputFormat::json));
    PELTO_FUZZ_CHECK(json.size() == expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        std::size_t c = 0;
        for (const auto& [name, value] : json[r].items()) {
            PELTO_FUZZ_CHECK(name == readBack(mappings[c].field.name));
            // get throws on a JSON number or boolean, so values of every kind must be written as
            // strings.
            PELTO_FUZZ_CHECK(value.get<std::string>() == expected[r][c]);
            ++c;
        }
        PELTO_FUZZ_CHECK(c == mappings.size());
    }

    // Every line, the last included, ends with a line feed.
    std::string csv = render(OutputFormat::csv);
    PELTO_FUZZ_CHECK(!csv.empty() && csv.back() == '\n');
    // Left in place, the final line feed would make readCSV add a row with one empty cell, and the
    // row count below would fail.
    csv.pop_back();
    const auto table = readCSV(csv);
    PELTO_FUZZ_CHECK(table.size() == expected.size() + 1);
    for (std::size_t c = 0; c < mappings.size(); ++c) {
        PELTO_FUZZ_CHECK(table[0].at(c) == guarded(readBack(mappings[c].field.name)));
    }
    for (std::size_t r = 0; r < expected.size(); ++r) {
        PELTO_FUZZ_CHECK(table[r + 1].size() == mappings.size());
        for (std::size_t c = 0; c < mappings.size(); ++c) {
            PELTO_FUZZ_CHECK(table[r + 1][c] == guarded(expected[r][c]));
        }
    }

    const std::string sql = render(OutputFormat::sql);
    PELTO_FUZZ_CHECK(sql.find('\0') == std::string::npos);
    PELTO_FUZZ_CHECK(isValidUTF8(sql));
    // TypeScript: UTF-8, and no string literal ended early by a line or paragraph separator.
    const std::string typeScript = render(OutputFormat::typescript);
    PELTO_FUZZ_CHECK(isValidUTF8(typeScript));
    PELTO_FUZZ_CHECK(typeScript.find("\xE2\x80\xA8") == std::string::npos);
    PELTO_FUZZ_CHECK(typeScript.find("\xE2\x80\xA9") == std::string::npos);
    // Table names as the SQL reader gives them (ASCII) make identifiers.
    const std::string type = typeNameFromTable(pieces[0]);
    // all_of is true for an empty name, so that must also yield a usable type name; names with
    // bytes from 0x80 up skip the check.
    if (std::all_of(pieces[0].begin(), pieces[0].end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        PELTO_FUZZ_CHECK(!type.empty() && !(type[0] >= '0' && type[0] <= '9'));
        for (const char c : type) {
            PELTO_FUZZ_CHECK(std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    std::vector<std::string> pieces;
    // Runs once more than there are separators, so empty input still gives one empty piece, and
    // checkRenderers can rely on pieces[0].
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find('\x1e', start);
        // When no separator is left, end is npos and the length is larger than what remains;
        // substr cuts it to the end of the input.
        pieces.emplace_back(input.substr(start, end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    for (const auto& piece : pieces) {
        checkSeedText(piece);
        checkLiterals(piece);
    }
    checkRenderers(pieces);
    return 0;
}
