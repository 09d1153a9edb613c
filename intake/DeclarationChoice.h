#pragma once

#include "ClipboardParser.h"
#include "SourceDeclaration.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// The declaration of a source named `name`, ignoring case, first as declared and then
// without its schema ("customers" for public.customers); null when none is.
const SourceDeclaration* findDeclaration(const std::vector<SourceDeclaration>& declarations,
                                         std::string_view name);

// One declaration of `source` read as the batch reads it: a CREATE TABLE statement with the
// rest of the dump as its context (types and keys declared elsewhere).
ParsedSchema readDeclaration(const ClipboardParser& parser, const SourceDeclaration& declaration,
                             std::string_view source);

// What the batch window reads of a source, and `pelto batch --recipe` with it: the declaration
// named `table` (found as findDeclaration finds it), else the first of a source of several,
// else the whole text.
ParsedSchema readChosenDeclaration(const ClipboardParser& parser, std::string_view source,
                                   const std::vector<SourceDeclaration>& declarations,
                                   const std::optional<std::string>& table);

} // namespace pelto
