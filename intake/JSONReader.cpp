/*
 * Offers text as JSON on a bracket search alone, leaving the real decision to the full parse.
 */
#include "JSONReader.h"

namespace pelto {

SourceClaim JSONReader::detect(std::string_view text) const {
    return text.find_first_of("{[") != std::string_view::npos ? SourceClaim::candidate
                                                              : SourceClaim::none;
}

std::optional<ParsedSchema> JSONReader::read(std::string_view text, std::string_view) const {
    auto schema = parser_.parse(text);
    // The error code is dropped here, so invalid JSON and an unsupported top level look alike to
    // callers.
    if (!schema) {
        return std::nullopt;
    }
    return std::move(schema).value();
}

} // namespace pelto
