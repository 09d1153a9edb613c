#include "SQLReader.h"

#include "DeclarationPatterns.h"

namespace pelto {

SourceClaim SQLReader::detect(std::string_view text) const {
    return startsWithCreateTable(text) ? SourceClaim::exclusive : SourceClaim::none;
}

std::optional<ParsedSchema> SQLReader::read(std::string_view text, std::string_view) const {
    auto schema = parser_.parse(text);
    if (!schema) {
        return std::nullopt;
    }
    return std::move(schema).value();
}

} // namespace pelto
