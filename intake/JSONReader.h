#pragma once

#include "JSONStructureParser.h"
#include "SourceReader.h"

namespace pelto {

// A text holding "{" or "[" that the JSON reader accepts (a sample or a schema document,
// possibly wrapped in prose or a code fence) is JSON, whatever words its strings hold.
class JSONReader final : public SourceReader {
public:
    SourceClaim detect(std::string_view text) const override;
    std::optional<ParsedSchema> read(std::string_view text,
                                     std::string_view context) const override;

private:
    JSONStructureParser parser_;
};

} // namespace pelto
