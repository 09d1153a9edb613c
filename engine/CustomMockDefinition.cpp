/*
 * Converts custom provider definitions between JSON text and structs, in both directions. Reading
 * parses the bytes, checks the outer shape, then decodes the entries in order and, inside them,
 * the segments. The first problem ends the read and travels back up as a sentence, gaining the
 * entry's index on the way. Writing walks the same structure. Both directions share one table of
 * generator names, so a name that was written can be read again.
 */
#include "CustomMockDefinition.h"

#include "JSONFields.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>

namespace pelto {

namespace {

using Json = nlohmann::json;

// Searched by type when writing and by name when reading. A new enumerator needs a row here and a
// larger array size, or rawValue returns an empty name for it.
constexpr std::array<std::pair<CustomGeneratorType, std::string_view>, 5> generatorTypeNames{{
    {CustomGeneratorType::staticList, "staticList"},
    {CustomGeneratorType::template_, "template"},
    {CustomGeneratorType::uuid, "uuid"},
    {CustomGeneratorType::numberRange, "numberRange"},
    {CustomGeneratorType::composite, "composite"},
}};

// Each reader returns the problem as a sentence, or nothing when the value fits.
using Problem = JSONFieldProblem;

// The name arrives with its closing quote because it goes straight into the messages. On failure
// the output may be half filled, and readSegments then drops it.
Problem readSegment(const Json& value, const std::string& name, CompositeSegment& out) {
    if (!value.is_object()) {
        return name + " must be an object.";
    }
    const std::string inner = name.substr(0, name.size() - 1);
    const Json* type = jsonMember(value, "type");
    if (!type) {
        return inner + ".type\" is missing.";
    }
    if (!type->is_string()) {
        return inner + ".type\" must be text.";
    }
    const auto& kind = type->get_ref<const std::string&>();
    if (kind == "literal") {
        const Json* text = jsonMember(value, "value");
        if (!text) {
            return inner + ".value\" is missing.";
        }
        out.kind = CompositeSegment::Kind::literal;
        return readJSONText(*text, inner + ".value\"", out.text);
    }
    if (kind == "providerReference") {
        const Json* id = jsonMember(value, "providerID");
        if (!id) {
            return inner + ".providerID\" is missing.";
        }
        out.kind = CompositeSegment::Kind::providerReference;
        return readJSONUuid(*id, inner + ".providerID\"", out.providerID);
    }
    return inner + ".type\" must be \"literal\" or \"providerReference\".";
}

// Only complete segments are added, in file order. An empty array is accepted here;
// makeCustomProvider is what turns it down, for composites.
Problem readSegments(const Json& value, const std::string& name,
                     std::vector<CompositeSegment>& out) {
    if (!value.is_array()) {
        return name + " must be an array of segments.";
    }
    out.reserve(value.size());
    std::size_t position = 0;
    for (const auto& element : value) {
        CompositeSegment segment;
        // With the name "segments" and position 2, the closing quote gives way to [2] and a new
        // quote: "segments[2]". readSegment cuts that quote again to form "segments[2].type".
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

// The prefixes keep a literal whose text happens to be a UUID apart from a reference to that
// provider. Two literals with equal text share one identity.
std::string CompositeSegment::identity() const {
    return kind == Kind::literal ? "literal:" + text : "provider:" + providerID.uppercaseString();
}

std::string textPosition(std::string_view bytes, std::size_t offset) {
    // An offset past the end is pulled back to the size, so the loops never read beyond the bytes.
    offset = std::min(offset, bytes.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    // A newline counts for the line it ends. For "{", a newline, two spaces and "x" with offset 4,
    // line and lineStart both become 2, and the two spaces before the offset give column 3.
    for (std::size_t i = 0; i < offset; ++i) {
        if (bytes[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t column = 1;
    // Count characters, not bytes: UTF-8 continuation bytes do not start a column.
    for (std::size_t i = lineStart; i < offset; ++i) {
        // In "é", stored as C3 A9, C3 & C0 is C0 and counts, while A9 & C0 is 80 and is skipped,
        // so the letter takes one column.
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Fields are read in a fixed order, and once a problem is set every later step is skipped, so the
// message names the first bad key in this order, not in the file's. Whether the keys a generator
// needs are present is checked later by makeCustomProvider.
Expected<CustomMockDefinition, std::string> decodeCustomMockDefinition(const Json& json) {
    if (!json.is_object()) {
        return unexpected(std::string("the entry must be a JSON object."));
    }
    CustomMockDefinition definition;
    std::string category;
    std::string generatorType;
    Problem problem;
    if (!problem)
        problem = readRequiredJSONField(json, "id", definition.id, readJSONUuid);
    if (!problem)
        problem = readRequiredJSONField(json, "displayName", definition.displayName, readJSONText);
    if (!problem)
        problem = readRequiredJSONField(json, "category", category, readJSONText);
    if (!problem) {
        if (auto parsed = mockCategoryFromRawValue(category)) {
            definition.category = *parsed;
        } else {
            problem = "\"category\" is not a known category.";
        }
    }
    if (!problem)
        problem = readRequiredJSONField(json, "generatorType", generatorType, readJSONText);
    if (!problem) {
        if (auto parsed = customGeneratorTypeFromRawValue(generatorType)) {
            definition.generatorType = *parsed;
        } else {
            problem = "\"generatorType\" is not a known generator type.";
        }
    }
    if (!problem)
        problem =
            readRequiredJSONField(json, "searchTokens", definition.searchTokens, readJSONTextList);
    // The optional keys are read whatever the generator type is, so settings the current generator
    // does not use survive a read and a write.
    if (!problem)
        problem = readOptionalJSONField(json, "values", definition.values, readJSONTextList);
    if (!problem)
        problem = readOptionalJSONField(json, "template", definition.templateText, readJSONText);
    if (!problem)
        problem = readOptionalJSONField(json, "minimum", definition.minimum, readJSONInt64);
    if (!problem)
        problem = readOptionalJSONField(json, "maximum", definition.maximum, readJSONInt64);
    if (!problem)
        problem = readOptionalJSONField(json, "segments", definition.segments, readSegments);
    if (problem) {
        return unexpected(std::move(*problem));
    }
    return definition;
}

// An absent optional is left out, but a present, empty list is written as [], so the two stay
// distinct after reading back. nlohmann::json sorts object keys, so the order of the assignments
// does not shape the output.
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
    // The handlers run from specific to general: both library exceptions also derive from
    // std::exception, so that handler placed first would hide the position of a syntax error.
    try {
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::parse_error& failure) {
        // `byte` counts from 1 and points just past the offending character.
        const std::size_t offset = failure.byte > 0 ? failure.byte - 1 : 0;
        // A byte of 6 gives offset 5, which on a first line of ASCII text is column 6. The test
        // for 0 avoids wrapping an unsigned subtraction.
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
    const Json* version = json->is_object() ? jsonMember(*json, "version") : nullptr;
    const Json* mocks = json->is_object() ? jsonMember(*json, "mocks") : nullptr;
    // The null tests come before the dereferences, and input that is not an object fails here too,
    // through the null pointers. Any integer version passes and is kept as read.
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
            // The definitions decoded so far are discarded. A second entry with an unknown
            // category gives: Custom mock at index 1 could not be decoded: "category" is not a
            // known category.
            return unexpected(CustomMockFileError{
                Kind::invalidEntry, undecodableEntryMessage(position, definition.error())});
        }
        file.mocks.push_back(std::move(*definition));
        ++position;
    }
    return file;
}

// A file without definitions still gets [] for "mocks", since decodeCustomMockFile refuses a file
// where that array is absent.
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
