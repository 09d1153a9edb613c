#pragma once

#include "Uuid.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// Readers of the fields of the JSON files Pelto decodes (the provider manifest, the custom
// provider file, recipes), so that one fault reads the same in all of them. Each returns the
// problem as a sentence that names the field ("\"id\" is missing."), or nothing when the value
// fits and was written to `out`. `name` is the field's name in double quotes.
using JSONFieldProblem = std::optional<std::string>;

std::string quotedFieldName(std::string_view key);

// The member with this key, or null.
const nlohmann::json* jsonMember(const nlohmann::json& object, std::string_view key);

// A signed 64-bit integer from a JSON number: integers in range, and floating-point numbers
// with an integral value below 2^53 in magnitude (as other writers produce them, e.g. 2.0 or
// 1e3), where a double is exact.
std::optional<std::int64_t> jsonInt64(const nlohmann::json& value);

JSONFieldProblem readJSONText(const nlohmann::json& value, const std::string& name,
                              std::string& out);
JSONFieldProblem readJSONBoolean(const nlohmann::json& value, const std::string& name, bool& out);
JSONFieldProblem readJSONUuid(const nlohmann::json& value, const std::string& name, Uuid& out);
JSONFieldProblem readJSONTextList(const nlohmann::json& value, const std::string& name,
                                  std::vector<std::string>& out);
JSONFieldProblem readJSONInt64(const nlohmann::json& value, const std::string& name,
                               std::int64_t& out);
JSONFieldProblem readJSONUInt64(const nlohmann::json& value, const std::string& name,
                                std::uint64_t& out);

// A required key: "\"key\" is missing." when absent, else the reader's answer.
template <class T, class Reader>
JSONFieldProblem readRequiredJSONField(const nlohmann::json& object, std::string_view key, T& out,
                                       Reader reader) {
    const nlohmann::json* value = jsonMember(object, key);
    if (!value) {
        return quotedFieldName(key) + " is missing.";
    }
    return reader(*value, quotedFieldName(key), out);
}

// An optional key: absent and null leave `out` empty.
template <class T, class Reader>
JSONFieldProblem readOptionalJSONField(const nlohmann::json& object, std::string_view key,
                                       std::optional<T>& out, Reader reader) {
    const nlohmann::json* value = jsonMember(object, key);
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    T decoded{};
    if (auto problem = reader(*value, quotedFieldName(key), decoded)) {
        return problem;
    }
    out = std::move(decoded);
    return std::nullopt;
}

} // namespace pelto
