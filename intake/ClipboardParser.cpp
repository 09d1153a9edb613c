#include "ClipboardParser.h"

#include "engine/Text.h"

#include <exception>
#include <optional>

namespace pelto {

ParsedSchema ClipboardParser::parse(std::string_view input) const {
    return parse(input, {});
}

ParsedSchema ClipboardParser::parse(std::string_view input, std::string_view context) const {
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
        for (const SourceReader* reader : readers()) {
            const SourceClaim claim = reader->detect(text);
            if (claim == SourceClaim::none) {
                continue;
            }
            if (auto schema = reader->read(text, context)) {
                return std::move(*schema);
            }
            if (claim == SourceClaim::exclusive) {
                break;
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
    // Each round trims the text and removes one comment, so mixed runs of both comment styles
    // disappear. The text gets shorter every time, which ends the loop.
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

const std::array<const SourceReader*, 3>& ClipboardParser::readers() {
    // JSON before TypeScript: a JSON document's prose ("the type field") mentions
    // declarations, while TypeScript is never JSON.
    static const SQLReader sql;
    static const JSONReader json;
    static const TypeScriptReader typeScript;
    static const std::array<const SourceReader*, 3> list = {&sql, &json, &typeScript};
    return list;
}

std::vector<ParsedField> ClipboardParser::parseTypeScriptFields(std::string_view text) {
    return TypeScriptReader::memberFields(text);
}

FieldValueKind ClipboardParser::typeScriptValueKind(std::string_view typeText) {
    return TypeScriptReader::valueKind(typeText);
}

} // namespace pelto
