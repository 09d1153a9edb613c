/*
 * Writes generated records as a TypeScript module: an exported record type, a factory with
 * overridable defaults, a factory for arrays and a constant array holding the records.
 * typeNameFromTable derives the type's name from the table's. typeScriptLayout then gathers what
 * it needs to know of the columns from the generator and returns the text before the first record,
 * a function that appends one record, and the closing text. The small helpers above them turn
 * names and raw values into keys, types and literals that TypeScript can read.
 */
#include "BatchDatasetContract.h"
#include "BatchOutput.h"
#include "OutputText.h"
#include "engine/Text.h"
#include "intake/ValueFit.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace pelto {

namespace {

// Made on the first call and kept for the life of the process. decimalLiteral needs it because
// plain strtod follows the process's locale, where a decimal comma would make "1.5" stop at the
// point.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Counts the bytes that do not continue a UTF-8 sequence (10xxxxxx), so "é", two bytes, counts as
// 1.
std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// Letters of every script count, and so does whatever has a numeric value. An underscore, hyphen,
// dot or space is neither, which is what splits a table name into words.
bool isWordCharacter(UChar32 c) {
    return (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0 ||
           u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Lower-cases a word, then upper-cases its first character (which may grow, ß -> SS).
std::string capitalizedWord(const icu::UnicodeString& word) {
    // Expects a word that is not empty. The root locale keeps the result the same on every
    // machine; under Turkish rules "id" would become "İd".
    icu::UnicodeString lower(word);
    lower.toLower(icu::Locale::getRoot());
    // One or two UTF-16 units, so a first character outside the basic plane is not cut in half.
    const int32_t firstLength = U16_LENGTH(lower.char32At(0));
    icu::UnicodeString first(lower, 0, firstLength);
    first.toUpper(icu::Locale::getRoot());
    icu::UnicodeString result = first + icu::UnicodeString(lower, firstLength);
    std::string text;
    result.toUTF8String(text);
    return text;
}

// "Category" gives "Categories" and "User" gives "Users"; the test looks at the last letter alone
// and in lower case.
std::string plural(const std::string& name) {
    if (endsWith(name, "y")) {
        return name.substr(0, name.size() - 1) + "ies";
    }
    if (!endsWith(name, "s")) {
        return name + "s";
    }
    return name;
}

// Gives the array constant its name: "OrderItem" becomes "orderItem", which plural() turns into
// "orderItems". An empty name has no first character to change and comes back as it is.
std::string lowerFirst(const std::string& name) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    if (text.isEmpty()) {
        return name;
    }
    const int32_t firstLength = U16_LENGTH(text.char32At(0));
    icu::UnicodeString first(text, 0, firstLength);
    first.toLower(icu::Locale::getRoot());
    std::string result;
    (first + icu::UnicodeString(text, firstLength)).toUTF8String(result);
    return result;
}

// ASCII only: a key with other letters is quoted by propertyKey, which is just as valid in
// TypeScript.
bool isIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

// A JSON string literal that TypeScript also reads as one: tsc ends a string literal at a
// raw LINE SEPARATOR or PARAGRAPH SEPARATOR (which JSON allows), so those two are escaped.
std::string typeScriptString(std::string_view text) {
    std::string literal = encodeJSONString(text);
    for (std::size_t at = literal.find("\xE2\x80"); at != std::string::npos;
         at = literal.find("\xE2\x80", at + 1)) {
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8. Other characters share the first
        // two bytes (a dash is E2 80 94), so the third decides. The escape put in is plain ASCII,
        // so the search can go on one byte further.
        if (at + 2 < literal.size() && (literal[at + 2] == '\xA8' || literal[at + 2] == '\xA9')) {
            literal.replace(at, 3, literal[at + 2] == '\xA8' ? "\\u2028" : "\\u2029");
        }
    }
    return literal;
}

// "user_id" stays bare, while "user-id", "2fa" and an empty name are written as string literals.
// Reserved words need no quotes as property names.
std::string propertyKey(const std::string& name) {
    bool plain = !name.empty() && isIdentifierStart(name[0]);
    for (std::size_t i = 1; plain && i < name.size(); ++i) {
        plain = isIdentifierStart(name[i]) || (name[i] >= '0' && name[i] <= '9');
    }
    return plain ? name : typeScriptString(name);
}

std::string decimalLiteral(std::string_view value) {
    // strtod would skip leading white space and accept " 12"; here the whole text has to be the
    // number, so such a value becomes 0.
    if (value.empty() || value.front() == ' ' || (value.front() >= '\t' && value.front() <= '\r')) {
        return "0";
    }
    const std::string text(value);
    char* end = nullptr;
    const double number = strtod_l(text.c_str(), &end, cLocale());
    // The end pointer must reach the end of the text: "12abc" stops after two characters and gives
    // 0 rather than 12. A NUL inside the text stops the reading early too.
    if (end == text.c_str() || end != text.c_str() + text.size()) {
        return "0";
    }
    if (std::isnan(number)) {
        return "nan";
    }
    if (std::isinf(number)) {
        return number < 0 ? "-inf" : "inf";
    }
    // The largest double has 309 digits before the point, so a whole number fits with its sign and
    // terminator.
    char buffer[400];
    // Whole numbers are written without point or exponent: "12.0" gives 12 and "1e3" gives 1000.
    if (std::trunc(number) == number) {
        const int written = std::snprintf(buffer, sizeof(buffer), "%.0f", number);
        return std::string(buffer, static_cast<std::size_t>(written));
    }
    // Shortest text that reads back as the same double: plain digits from 1e-4
    // upward, an exponent (at least two digits) for smaller magnitudes.
    const auto format =
        std::fabs(number) < 1e-4 ? std::chars_format::scientific : std::chars_format::fixed;
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), number, format);
    // to_chars writes no terminator, so the end comes from result.ptr. 0.25 is written as 0.25,
    // and 0.00005 as 5e-05.
    return std::string(buffer, result.ptr);
}

// The TypeScript type of a declared field: literal unions for enumerations, arrays, nested
// object types, and `unknown` for JSON documents of no stated shape.
std::string declaredType(const ParsedField& field, int depth) {
    const auto& d = field.declaration;
    const DeclaredKind kind = effectiveDeclaredKind(field);
    const bool numeric = kind == DeclaredKind::integer || kind == DeclaredKind::decimal ||
                         kind == DeclaredKind::real;
    // Tested before the kind, so a list of allowed values wins over it: new and paid give "new" |
    // "paid".
    if (!d.enumValues.empty()) {
        std::string type;
        for (const auto& value : d.enumValues) {
            if (!type.empty()) {
                type.append(" | ");
            }
            type.append(typeScriptString(value));
        }
        return type;
    }
    switch (kind) {
    case DeclaredKind::integer:
    case DeclaredKind::decimal:
    case DeclaredKind::real:
        return "number";
    case DeclaredKind::boolean:
        return "boolean";
    case DeclaredKind::json:
        return "Record<string, unknown>"; // made documents are objects
    case DeclaredKind::array: {
        // depth starts at 0 for a column and grows by one for each array or object entered. Past 8
        // the type is no longer spelled out, which bounds the recursion and the length of the
        // text.
        if (d.items.empty() || depth > 8) {
            return "string[]";
        }
        const std::string element = declaredType(d.items.front(), depth + 1);
        // A type with a space in it may be a union, and [] binds tighter than |: without the
        // parentheses "a" | "b"[] would mean the text "a" or an array of "b". Object types get
        // them as well, which changes nothing in their meaning.
        return element.find(' ') != std::string::npos ? "(" + element + ")[]" : element + "[]";
    }
    case DeclaredKind::object: {
        if (d.fields.empty() || depth > 8) {
            return "Record<string, unknown>";
        }
        std::string type = "{ ";
        for (const auto& member : d.fields) {
            // Members marked as generated get no entry in the type. When all of them are, the
            // result is "{ }".
            if (member.declaration.isGenerated) {
                continue;
            }
            type.append(propertyKey(member.name)).append(": ");
            type.append(declaredType(member, depth + 1)).append("; ");
        }
        return type + "}";
    }
    default:
        (void)numeric;
        return "string";
    }
}

} // namespace

// Trims the name, makes it singular, splits it into words and joins them capitalized:
// "order_items" gives "OrderItem", "categories" gives "Category". Without a usable name the type
// is called MockRecord. Capitals inside a word do not split it, so "orderItems" becomes
// "Orderitem".
std::string typeNameFromTable(const std::optional<std::string>& tableName) {
    if (!tableName) {
        return "MockRecord";
    }
    std::string t(trimmed(*tableName));
    if (t.empty()) {
        return "MockRecord";
    }
    const std::string lower = lowercased(t);
    // The suffix is looked for in a lower-cased copy, so "CATEGORIES" is cut too; the mixed case
    // of "CATEGORy" is evened out by capitalizedWord. Endings in ss, us and is are left alone,
    // which keeps "address", "status" and "analysis" whole.
    if (endsWith(lower, "ies") && codePointCount(t) > 3) {
        t = t.substr(0, t.size() - 3) + "y";
    } else if (endsWith(lower, "s") && codePointCount(t) >= 2 && !endsWith(lower, "ss") &&
               !endsWith(lower, "us") && !endsWith(lower, "is")) {
        t.pop_back();
    }
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(t);
    std::string name;
    icu::UnicodeString word;
    bool inWord = false;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        const int32_t length = U16_LENGTH(c);
        // A combining mark belongs to the character before it.
        const bool mark = (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
        if (isWordCharacter(c) || (mark && inWord)) {
            word.append(text, i, length);
            inWord = true;
        } else {
            // Several separators in a row end one word only, as the word is empty after the first.
            if (!word.isEmpty()) {
                name += capitalizedWord(word);
                word.remove();
            }
            inWord = false;
        }
        i += length;
    }
    // The last word has no separator behind it to end it.
    if (!word.isEmpty()) {
        name += capitalizedWord(word);
    }
    // A name made of separators alone, such as "---", leaves nothing.
    if (name.empty()) {
        return "MockRecord";
    }
    // A name must not start with a digit ("_1users" gives "1user"): TypeScript would not
    // read the module.
    const icu::UnicodeString result = icu::UnicodeString::fromUTF8(name);
    if (!u_hasBinaryProperty(result.char32At(0), UCHAR_ID_START)) {
        name.insert(0, "_");
    }
    return name;
}

// Coerces a raw value to its kind and gives a readable literal whatever the text: an integer that
// cannot be parsed becomes 0, and a boolean other than "true" or "1" becomes false, the empty text
// included.
std::string typeScriptLiteral(std::string_view value, FieldValueKind kind) {
    switch (kind) {
    case FieldValueKind::integer: {
        const auto number = parseInt64(value);
        return number ? std::to_string(*number) : "0";
    }
    case FieldValueKind::decimal:
        return decimalLiteral(value);
    case FieldValueKind::boolean: {
        const std::string lower = lowercased(trimmed(value));
        return lower == "true" || lower == "1" ? "true" : "false";
    }
    case FieldValueKind::unknown:
        return typeScriptString(value) + " as unknown";
    case FieldValueKind::string:
    case FieldValueKind::date:
    case FieldValueKind::dateTime:
        return typeScriptString(value);
    }
    return typeScriptString(value);
}

output::RecordLayout output::typeScriptLayout(const std::string& typeName,
                                              const RecordGenerator& generator, std::int64_t count,
                                              std::int64_t firstRecord) {
    const std::string& type = typeName;
    const std::string factory = "create" + type;
    // For the type OrderItem the module exports createOrderItem, createOrderItems and orderItems.
    const std::string collection = plural(lowerFirst(type));
    // How each column's values are written: as the JSON the batch made (numbers, booleans,
    // documents), as string literals, or coerced to the field's kind.
    struct Column {
        std::string key;
        FieldValueKind kind = FieldValueKind::string;
        JSONValueType json = JSONValueType::string;
        bool declared = false;
        // A TypeScript member typed Date: its values are Date objects made from the text.
        bool dateObject = false;
    };
    std::vector<Column> columns;
    std::vector<std::string> keys;
    for (std::size_t c = 0; c < generator.columnCount(); ++c) {
        Column column;
        column.key = "    " + propertyKey(generator.columnName(c)) + ": ";
        column.kind = generator.columnKind(c);
        column.json = generator.columnJSONType(c);
        column.declared = !generator.columnDeclaration(c).isEmpty();
        // The source type is compared exactly, so a TypeScript Date matches and a SQL DATE stays a
        // string.
        column.dateObject =
            generator.columnSourceType(c) == "Date" &&
            (column.kind == FieldValueKind::date || column.kind == FieldValueKind::dateTime);
        keys.push_back(column.key);
        columns.push_back(std::move(column));
    }
    // The columns are captured by copy because the function returned at the end holds this one and
    // runs after the local vector is gone.
    auto appendLines = [columns](std::string& out, const RecordValues& values) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Column& column = columns[c];
            if (c > 0) {
                out.push_back('\n');
            }
            out.append(column.key);
            // Without records the values are empty and have fewer entries than there are columns.
            // Each column then falls back to an empty text, which gives 0 for a number and false
            // for a boolean.
            const std::string_view value = c < values.size() ? values[c] : std::string_view();
            if (c < values.size() && values.isNull(c)) {
                out.append("null");
            } else if (column.dateObject) {
                out.append("new Date(").append(typeScriptString(value)).append(")");
            } else if (column.json != JSONValueType::string && !value.empty()) {
                out.append(value);
            } else if (column.declared && column.kind != FieldValueKind::integer &&
                       column.kind != FieldValueKind::decimal &&
                       column.kind != FieldValueKind::boolean) {
                // Declared texts (enumeration values among them) are string literals.
                out.append(typeScriptString(value));
            } else {
                out.append(typeScriptLiteral(value, column.kind));
            }
            out.push_back(',');
        }
    };

    std::string text = "export type " + type + " = {\n";
    for (std::size_t c = 0; c < keys.size(); ++c) {
        if (c > 0) {
            text.push_back('\n');
        }
        const auto kind = columns[c].kind;
        const auto& declaration = generator.columnDeclaration(c);
        std::string tsType = kind == FieldValueKind::integer || kind == FieldValueKind::decimal
                                 ? "number"
                             : kind == FieldValueKind::boolean ? "boolean"
                             : kind == FieldValueKind::unknown ? "unknown"
                                                               : "string";
        if (columns[c].declared) {
            // The declared type where the values are made as declared, else the kind's.
            const bool madeAsDeclared = columns[c].json != JSONValueType::string ||
                                        !declaration.enumValues.empty() || tsType == "string";
            // A boolean column with a differing declaration, no enumeration and a JSON type of
            // string keeps "boolean", since appendLines coerces its values to the kind.
            if (madeAsDeclared) {
                ParsedField field;
                field.name = generator.columnName(c);
                field.valueKind = kind;
                field.declaration = declaration;
                tsType = declaredType(field, 0);
            }
        }
        if (columns[c].dateObject) {
            tsType = "Date";
        }
        // Added after the type is settled, so that it also joins Date and enumeration unions.
        if (declaration.isNullable == true || generator.columnMayBeNull(c)) {
            tsType.append(" | null");
        }
        text.append("  ").append(propertyKey(generator.columnName(c)));
        text.append(declaration.isOptional ? "?: " : ": ");
        text.append(tsType).append(";");
    }
    text.append("\n};\n\nexport function ").append(factory).append("(overrides: Partial<");
    text.append(type).append("> = {}): ").append(type).append(" {\n  return {\n");

    RecordValues values; // without records, every value of the factory is empty
    // The factory's defaults are the values of the record numbered firstRecord.
    if (count >= 1) {
        generator.generate(firstRecord, values);
    }
    appendLines(text, values);
    // The overrides are spread after the defaults because the later of two equal keys wins in an
    // object literal.
    text.append("\n    ...overrides,\n  };\n}\n\nexport function create").append(plural(type));
    text.append("(count = ").append(std::to_string(std::max<std::int64_t>(count, 1)));
    text.append(", overrides: Partial<").append(type).append("> = {}): ").append(type);
    text.append("[] {\n  return Array.from({ length: count }, () => ").append(factory);
    text.append("(overrides));\n}\n\nexport const ").append(collection).append(": ");
    text.append(type).append("[] = [\n");
    // With no records to write, the array still gets one entry, made of the empty values.
    if (count < 1) {
        text.append("  {\n");
        appendLines(text, values);
        text.append("\n  }");
    }
    return {std::move(text),
            [appendLines](std::string& out, std::int64_t index, const RecordValues& values) {
                // The comma comes before each record but the first, so none is left over before
                // the closing bracket.
                out.append(index == 0 ? "  {\n" : ",\n  {\n");
                appendLines(out, values);
                out.append("\n  }");
            },
            "\n];\n"};
}

} // namespace pelto
