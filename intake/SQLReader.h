#pragma once

#include "SQLCreateTableParser.h"
#include "SourceReader.h"

namespace pelto {

// A text that starts with CREATE TABLE is SQL and nothing else: the CREATE TABLE reader's
// result, or nothing when it rejects the statement.
class SQLReader final : public SourceReader {
public:
    SourceClaim detect(std::string_view text) const override;
    std::optional<ParsedSchema> read(std::string_view text,
                                     std::string_view context) const override;

private:
    SQLCreateTableParser parser_;
};

} // namespace pelto
