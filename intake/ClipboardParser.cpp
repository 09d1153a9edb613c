#include "ClipboardParser.h"

#include "DeclarationPatterns.h"
#include "engine/Text.h"

#include <exception>
#include <optional>

namespace pelto {

namespace {

constexpr double memberConfidence = 0.8;

// Newline characters that end a TypeScript line: LF, VT, FF, CR, NEL, LS and PS. Returns the
// byte length of the one at `position`, or 0.
std::size_t newlineLength(std::string_view text, std::size_t position) {
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte >= 0x0A && byte <= 0x0D) {
        return 1;
    }
    const std::string_view rest = text.substr(position);
    if (rest.starts_with("\xC2\x85")) {
        return 2;
    }
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
        return 3;
    }
    return 0;
}

std::string_view strippedOf(std::string_view text, std::string_view characters) {
    const std::size_t start = text.find_first_not_of(characters);
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(characters) - start + 1);
}

bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

// ^[A-Za-z_$][A-Za-z0-9_$-]*$
bool isMemberName(std::string_view name) {
    if (name.empty() || !isNameStart(name.front())) {
        return false;
    }
    for (char c : name.substr(1)) {
        if (!isNameStart(c) && !(c >= '0' && c <= '9') && c != '-') {
            return false;
        }
    }
    return true;
}

std::optional<ParsedField> readTypeScriptLine(std::string_view line) {
    line = strippedOf(trimmed(line), ",;");
    if (line.empty() || line.starts_with("//") || line.starts_with("*") || line.starts_with("/*") ||
        line.starts_with("}")) {
        return std::nullopt;
    }
    if (line.find(':') == std::string_view::npos) {
        return std::nullopt;
    }
    if (const std::size_t comment = line.find("//"); comment != std::string_view::npos) {
        line = trimmed(line.substr(0, comment));
    }
    // Split at the first colon that has text before it; leading colons give nothing.
    const std::size_t nameStart = line.find_first_not_of(':');
    if (nameStart == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t colon = line.find(':', nameStart);
    if (colon == std::string_view::npos || colon + 1 == line.size()) {
        return std::nullopt;
    }
    std::string_view name = trimmed(line.substr(nameStart, colon - nameStart));
    const std::string_view typeText = trimmed(line.substr(colon + 1));
    if (name.find_first_of("()") != std::string_view::npos) {
        return std::nullopt;
    }
    // Each modifier once, in this order: "public readonly x" keeps "readonly".
    static constexpr std::string_view modifiers[] = {"readonly",  "public", "private",
                                                     "protected", "static", "declare"};
    for (std::string_view modifier : modifiers) {
        if (name.size() > modifier.size() && name.starts_with(modifier) &&
            name[modifier.size()] == ' ') {
            name = trimmed(name.substr(modifier.size() + 1));
        }
    }
    name = strippedOf(name, "`\"'?!. ");
    if (!isMemberName(name)) {
        return std::nullopt;
    }
    // The type without a default value: the first non-empty piece between "=" characters.
    std::optional<std::string> sourceType;
    if (const std::size_t start = typeText.find_first_not_of('=');
        start != std::string_view::npos) {
        const std::string_view piece = typeText.substr(start, typeText.find('=', start) - start);
        sourceType = std::string(strippedOf(piece, " ;,\n\t"));
    }
    const FieldValueKind kind =
        ClipboardParser::typeScriptValueKind(sourceType ? std::string_view(*sourceType) : "");
    return ParsedField::create(std::string(name), kind, std::move(sourceType), memberConfidence);
}

} // namespace

ParsedSchema ClipboardParser::parse(std::string_view input) const {
    if (input.size() > maxTextLength) {
        return ParsedSchema::empty();
    }
    try {
        std::string repaired;
        if (!isValidUTF8(input)) {
            repaired = validUTF8(input);
            input = repaired;
        }
        const std::string_view text = contentOf(input);
        if (text.empty()) {
            return ParsedSchema::empty();
        }
        if (startsWithCreateTable(text)) {
            auto schema = sqlParser_.parse(text);
            return schema ? std::move(schema).value() : ParsedSchema::empty();
        }
        // JSON before TypeScript: a JSON document's prose ("the type field") mentions
        // declarations, while TypeScript is never JSON.
        if (text.find_first_of("{[") != std::string_view::npos) {
            if (auto schema = jsonParser_.parse(text)) {
                return std::move(schema).value();
            }
        }
        if (mentionsTypeDeclaration(text)) {
            auto fields = parseTypeScriptFields(text);
            if (!fields.empty()) {
                ParsedSchema schema;
                schema.inputKind = ParsedInputKind::typeScriptShape;
                schema.fields = std::move(fields);
                return schema;
            }
        }
        return ParsedSchema::empty();
    } catch (const std::exception&) {
        // Only allocation can fail here: a paste too large to hold while reading is
        // unreadable text like any other.
        return ParsedSchema::empty();
    }
}

std::string_view ClipboardParser::contentOf(std::string_view text) {
    // Editors on other systems save UTF-8 with a byte-order mark; it is no character of the text.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    for (;;) {
        text = trimmed(text);
        if (text.starts_with("--")) {
            const std::size_t end = text.find_first_of("\r\n");
            text = end == std::string_view::npos ? std::string_view() : text.substr(end);
        } else if (text.starts_with("/*")) {
            const std::size_t end = text.find("*/", 2);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
        } else {
            return text;
        }
    }
}

std::vector<ParsedField> ClipboardParser::parseTypeScriptFields(std::string_view text) {
    if (text.size() > maxTextLength) {
        return {};
    }
    std::string repaired;
    if (!isValidUTF8(text)) {
        repaired = validUTF8(text);
        text = repaired;
    }
    std::vector<ParsedField> fields;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i <= text.size();) {
        const std::size_t width = i < text.size() ? newlineLength(text, i) : 1;
        if (width == 0) {
            ++i;
            continue;
        }
        if (auto field = readTypeScriptLine(text.substr(lineStart, i - lineStart))) {
            fields.push_back(std::move(*field));
        }
        i += width;
        lineStart = i;
    }
    return fields;
}

FieldValueKind ClipboardParser::typeScriptValueKind(std::string_view typeText) {
    const std::string lower = lowercased(typeText);
    std::string text;
    text.reserve(lower.size());
    static constexpr std::string_view readonlyWord = "readonly ";
    for (std::size_t i = 0; i < lower.size();) {
        if (std::string_view(lower).substr(i).starts_with(readonlyWord)) {
            i += readonlyWord.size();
        } else {
            text.push_back(lower[i++]);
        }
    }
    static constexpr std::pair<std::string_view, FieldValueKind> rules[] = {
        {"boolean", FieldValueKind::boolean}, {"date", FieldValueKind::dateTime},
        {"number", FieldValueKind::decimal},  {"decimal", FieldValueKind::decimal},
        {"float", FieldValueKind::decimal},   {"double", FieldValueKind::decimal},
        {"bigint", FieldValueKind::integer},  {"integer", FieldValueKind::integer},
        {"int", FieldValueKind::integer},     {"string", FieldValueKind::string},
    };
    for (const auto& [word, kind] : rules) {
        if (text.find(word) != std::string::npos) {
            return kind;
        }
    }
    return FieldValueKind::unknown;
}

} // namespace pelto
