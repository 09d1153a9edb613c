#pragma once

#include "intake/ParsedSchema.h"

#include <nlohmann/json.hpp>

namespace pelto::cli {

// A declaration as `inspect --json` shows it: every member under its own name, null where
// the source is silent, nested fields and array items as {"name", "valueKind", "sourceType",
// "confidence", "declaration"}. Bounds that are whole numbers are written as integers.
nlohmann::ordered_json declarationJSON(const FieldDeclaration& declaration);

} // namespace pelto::cli
