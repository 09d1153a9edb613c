/*
 * Tests the stored type of a JSON value before converting it, so a mismatch comes back as a
 * sentence instead of a library exception. The header's templates look a key up with jsonMember,
 * quote it for the messages and hand both to a reader; readJSONInt64 leaves the range decision to
 * jsonInt64.
 */
#include "JSONFields.h"

#include <cmath>

namespace pelto {

std::string quotedFieldName(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// The pointer refers into `object` and lasts only as long as that member does. A value that is not
// an object also gives null, because find then returns end().
const nlohmann::json* jsonMember(const nlohmann::json& object, std::string_view key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::int64_t> jsonInt64(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        // is_number_integer is true for unsigned storage too, so this case is split off first:
        // 9223372036854775808 read directly as signed would turn negative instead of being
        // refused.
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(INT64_MAX)) {
                return std::nullopt;
            }
            return static_cast<std::int64_t>(number);
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        // Only where a double is exact: from 2^53 on, several written integers round to the
        // same double (2^53 + 1 reads as 2^53), and one that did not fit the integer types
        // (say -9223372036854775809) may have been rounded into range.
        const double number = value.get<double>();
        constexpr double exactLimit = 9007199254740992.0; // 2^53
        // The limit itself is excluded, since 2^53 may be a rounded 2^53 + 1. So 1e3 gives 1000,
        // while 2.5 fails the trunc test and 1e16 the range test.
        if (std::trunc(number) == number && number > -exactLimit && number < exactLimit) {
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

JSONFieldProblem readJSONText(const nlohmann::json& value, const std::string& name,
                              std::string& out) {
    if (!value.is_string()) {
        return name + " must be text.";
    }
    out = value.get_ref<const std::string&>();
    return std::nullopt;
}

JSONFieldProblem readJSONBoolean(const nlohmann::json& value, const std::string& name, bool& out) {
    if (!value.is_boolean()) {
        return name + " must be true or false.";
    }
    out = value.get<bool>();
    return std::nullopt;
}

JSONFieldProblem readJSONUuid(const nlohmann::json& value, const std::string& name, Uuid& out) {
    if (!value.is_string()) {
        return name + " must be UUID text.";
    }
    const auto parsed = Uuid::parse(value.get_ref<const std::string&>());
    if (!parsed) {
        return name + " is not a UUID.";
    }
    out = *parsed;
    return std::nullopt;
}

// Appends without clearing `out`; on a failure the elements before the bad one stay in it.
JSONFieldProblem readJSONTextList(const nlohmann::json& value, const std::string& name,
                                  std::vector<std::string>& out) {
    if (!value.is_array()) {
        return name + " must be an array of text.";
    }
    out.reserve(value.size());
    std::size_t position = 0;
    for (const auto& element : value) {
        if (!element.is_string()) {
            // Drops the closing quote of `name` to put the index inside: "tags" with a bad third
            // element becomes "tags[2]".
            return name.substr(0, name.size() - 1) + "[" + std::to_string(position) +
                   "]\" must be text.";
        }
        out.push_back(element.get_ref<const std::string&>());
        ++position;
    }
    return std::nullopt;
}

JSONFieldProblem readJSONInt64(const nlohmann::json& value, const std::string& name,
                               std::int64_t& out) {
    const auto number = jsonInt64(value);
    if (!number) {
        return name + " must be an integer from -9223372036854775808 to 9223372036854775807.";
    }
    out = *number;
    return std::nullopt;
}

// Doesn't go through jsonInt64, which refuses values above INT64_MAX. Floating-point numbers are
// refused here, so 2.0 passes readJSONInt64 but not this reader.
JSONFieldProblem readJSONUInt64(const nlohmann::json& value, const std::string& name,
                                std::uint64_t& out) {
    if (value.is_number_unsigned()) {
        out = value.get<std::uint64_t>();
        return std::nullopt;
    }
    // A non-negative number can also be stored as signed, for example when the JSON value was
    // built from an int.
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        out = static_cast<std::uint64_t>(value.get<std::int64_t>());
        return std::nullopt;
    }
    return name + " must be an integer from 0 to 18446744073709551615.";
}

} // namespace pelto
