#include "CustomMockDefinition.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>

namespace pelto {

namespace {

using Json = nlohmann::json;

constexpr std::array<std::pair<CustomGeneratorType, std::string_view>, 5> generatorTypeNames{{
    {CustomGeneratorType::staticList, "staticList"},
    {CustomGeneratorType::template_, "template"},
    {CustomGeneratorType::uuid, "uuid"},
    {CustomGeneratorType::numberRange, "numberRange"},
    {CustomGeneratorType::composite, "composite"},
}};

std::string quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// Each reader returns the problem as a sentence, or nothing when the value fits.
using Problem = std::optional<std::string>;

const Json* member(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

Problem readText(const Json& value, const std::string& name, std::string& out) {
    if (!value.is_string()) {
        return name + " must be text.";
    }
    out = value.get_ref<const std::string&>();
    return std::nullopt;
}

Problem readUuid(const Json& value, const std::string& name, Uuid& out) {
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

Problem readTextList(const Json& value, const std::string& name, std::vector<std::string>& out) {
    if (!value.is_array()) {
        return name + " must be an array of text.";
    }
    out.reserve(value.size());
    std::size_t position = 0;
    for (const auto& element : value) {
        if (!element.is_string()) {
            return name.substr(0, name.size() - 1) + "[" + std::to_string(position) +
                   "]\" must be text.";
        }
        out.push_back(element.get_ref<const std::string&>());
        ++position;
    }
    return std::nullopt;
}

Problem readSegment(const Json& value, const std::string& name, CompositeSegment& out) {
    if (!value.is_object()) {
        return name + " must be an object.";
    }
    const std::string inner = name.substr(0, name.size() - 1);
    const Json* type = member(value, "type");
    if (!type) {
        return inner + ".type\" is missing.";
    }
    if (!type->is_string()) {
        return inner + ".type\" must be text.";
    }
    const auto& kind = type->get_ref<const std::string&>();
    if (kind == "literal") {
        const Json* text = member(value, "value");
        if (!text) {
            return inner + ".value\" is missing.";
        }
        out.kind = CompositeSegment::Kind::literal;
        return readText(*text, inner + ".value\"", out.text);
    }
    if (kind == "providerReference") {
        const Json* id = member(value, "providerID");
        if (!id) {
            return inner + ".providerID\" is missing.";
        }
        out.kind = CompositeSegment::Kind::providerReference;
        return readUuid(*id, inner + ".providerID\"", out.providerID);
    }
    return inner + ".type\" must be \"literal\" or \"providerReference\".";
}

Problem readInt64(const Json& value, const std::string& name, std::int64_t& out) {
    const auto number = jsonInt64(value);
    if (!number) {
        return name + " must be an integer from -9223372036854775808 to 9223372036854775807.";
    }
    out = *number;
    return std::nullopt;
}

// Reads an optional key: absent and null leave `out` empty.
template <class T, class Reader>
Problem readOptional(const Json& object, const char* key, std::optional<T>& out, Reader reader) {
    const Json* value = member(object, key);
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    T decoded{};
    if (auto problem = reader(*value, quoted(key), decoded)) {
        return problem;
    }
    out = std::move(decoded);
    return std::nullopt;
}

template <class T, class Reader>
Problem readRequired(const Json& object, const char* key, T& out, Reader reader) {
    const Json* value = member(object, key);
    if (!value) {
        return quoted(key) + " is missing.";
    }
    return reader(*value, quoted(key), out);
}

Problem readSegments(const Json& value, const std::string& name,
                     std::vector<CompositeSegment>& out) {
    if (!value.is_array()) {
        return name + " must be an array of segments.";
    }
    out.reserve(value.size());
    std::size_t position = 0;
    for (const auto& element : value) {
        CompositeSegment segment;
        const std::string elementName =
            name.substr(0, name.size() - 1) + "[" + std::to_string(position) + "]\"";
        if (auto problem = readSegment(element, elementName, segment)) {
            return problem;
        }
        out.push_back(std::move(segment));
        ++position;
    }
    return std::nullopt;
}

Json encodeSegment(const CompositeSegment& segment) {
    Json json = Json::object();
    if (segment.kind == CompositeSegment::Kind::literal) {
        json["type"] = "literal";
        json["value"] = segment.text;
    } else {
        json["type"] = "providerReference";
        json["providerID"] = segment.providerID.uppercaseString();
    }
    return json;
}

} // namespace

std::string_view rawValue(CustomGeneratorType type) {
    for (const auto& [candidate, name] : generatorTypeNames) {
        if (candidate == type) {
            return name;
        }
    }
    return {};
}

std::optional<CustomGeneratorType> customGeneratorTypeFromRawValue(std::string_view raw) {
    for (const auto& [type, name] : generatorTypeNames) {
        if (name == raw) {
            return type;
        }
    }
    return std::nullopt;
}

std::string CompositeSegment::identity() const {
    return kind == Kind::literal ? "literal:" + text : "provider:" + providerID.uppercaseString();
}

std::optional<std::int64_t> jsonInt64(const Json& value) {
    if (value.is_number_integer()) {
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
        if (std::trunc(number) == number && number > -exactLimit && number < exactLimit) {
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

std::string textPosition(std::string_view bytes, std::size_t offset) {
    offset = std::min(offset, bytes.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (bytes[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t column = 1;
    // Count characters, not bytes: UTF-8 continuation bytes do not start a column.
    for (std::size_t i = lineStart; i < offset; ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

Expected<CustomMockDefinition, std::string> decodeCustomMockDefinition(const Json& json) {
    if (!json.is_object()) {
        return unexpected(std::string("the entry must be a JSON object."));
    }
    CustomMockDefinition definition;
    std::string category;
    std::string generatorType;
    Problem problem;
    if (!problem)
        problem = readRequired(json, "id", definition.id, readUuid);
    if (!problem)
        problem = readRequired(json, "displayName", definition.displayName, readText);
    if (!problem)
        problem = readRequired(json, "category", category, readText);
    if (!problem) {
        if (auto parsed = mockCategoryFromRawValue(category)) {
            definition.category = *parsed;
        } else {
            problem = "\"category\" is not a known category.";
        }
    }
    if (!problem)
        problem = readRequired(json, "generatorType", generatorType, readText);
    if (!problem) {
        if (auto parsed = customGeneratorTypeFromRawValue(generatorType)) {
            definition.generatorType = *parsed;
        } else {
            problem = "\"generatorType\" is not a known generator type.";
        }
    }
    if (!problem)
        problem = readRequired(json, "searchTokens", definition.searchTokens, readTextList);
    if (!problem)
        problem = readOptional(json, "values", definition.values, readTextList);
    if (!problem)
        problem = readOptional(json, "template", definition.templateText, readText);
    if (!problem)
        problem = readOptional(json, "minimum", definition.minimum, readInt64);
    if (!problem)
        problem = readOptional(json, "maximum", definition.maximum, readInt64);
    if (!problem)
        problem = readOptional(json, "segments", definition.segments, readSegments);
    if (problem) {
        return unexpected(std::move(*problem));
    }
    return definition;
}

Json encodeCustomMockDefinition(const CustomMockDefinition& definition) {
    Json json = Json::object();
    json["id"] = definition.id.uppercaseString();
    json["displayName"] = definition.displayName;
    json["category"] = std::string(rawValue(definition.category));
    json["generatorType"] = std::string(rawValue(definition.generatorType));
    json["searchTokens"] = definition.searchTokens;
    if (definition.values) {
        json["values"] = *definition.values;
    }
    if (definition.templateText) {
        json["template"] = *definition.templateText;
    }
    if (definition.minimum) {
        json["minimum"] = *definition.minimum;
    }
    if (definition.maximum) {
        json["maximum"] = *definition.maximum;
    }
    if (definition.segments) {
        Json segments = Json::array();
        for (const auto& segment : *definition.segments) {
            segments.push_back(encodeSegment(segment));
        }
        json["segments"] = std::move(segments);
    }
    return json;
}

std::string CustomMockFileError::description() const {
    switch (kind) {
    case Kind::invalidJSON:
        return "The custom provider file is not valid JSON (" + detail + ").";
    case Kind::invalidShape:
        return "The custom provider file must be a JSON object with an integer \"version\" and "
               "an array \"mocks\".";
    case Kind::invalidEntry:
        return detail;
    }
    return {};
}

Expected<Json, CustomMockFileError> parseCustomMockJSON(std::string_view bytes) {
    using Kind = CustomMockFileError::Kind;
    try {
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::parse_error& failure) {
        // `byte` counts from 1 and points just past the offending character.
        const std::size_t offset = failure.byte > 0 ? failure.byte - 1 : 0;
        return unexpected(CustomMockFileError{Kind::invalidJSON, textPosition(bytes, offset)});
    } catch (const Json::out_of_range&) {
        return unexpected(CustomMockFileError{Kind::invalidJSON, "a number is out of range"});
    } catch (const std::exception&) {
        return unexpected(CustomMockFileError{Kind::invalidJSON, "the file could not be parsed"});
    }
}

std::string undecodableEntryMessage(std::size_t position, const std::string& why) {
    return "Custom mock at index " + std::to_string(position) + " could not be decoded: " + why;
}

Expected<CustomMockFile, CustomMockFileError> decodeCustomMockFile(std::string_view bytes) {
    using Kind = CustomMockFileError::Kind;
    auto json = parseCustomMockJSON(bytes);
    if (!json) {
        return unexpected(json.error());
    }
    const Json* version = json->is_object() ? member(*json, "version") : nullptr;
    const Json* mocks = json->is_object() ? member(*json, "mocks") : nullptr;
    if (!version || !jsonInt64(*version) || !mocks || !mocks->is_array()) {
        return unexpected(CustomMockFileError{Kind::invalidShape, {}});
    }
    CustomMockFile file;
    file.version = *jsonInt64(*version);
    file.mocks.reserve(mocks->size());
    std::size_t position = 0;
    for (const auto& element : *mocks) {
        auto definition = decodeCustomMockDefinition(element);
        if (!definition) {
            return unexpected(CustomMockFileError{
                Kind::invalidEntry, undecodableEntryMessage(position, definition.error())});
        }
        file.mocks.push_back(std::move(*definition));
        ++position;
    }
    return file;
}

Json encodeCustomMockFile(const CustomMockFile& file) {
    Json mocks = Json::array();
    for (const auto& definition : file.mocks) {
        mocks.push_back(encodeCustomMockDefinition(definition));
    }
    Json json = Json::object();
    json["version"] = file.version;
    json["mocks"] = std::move(mocks);
    return json;
}

} // namespace pelto
