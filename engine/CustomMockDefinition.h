#pragma once

#include "Expected.h"
#include "JSONFields.h"
#include "MockCategory.h"
#include "Uuid.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// Which generator a custom definition uses; stored as its raw value ("template" for
// template_, whose name is a C++ keyword).
enum class CustomGeneratorType { staticList, template_, uuid, numberRange, composite };

std::string_view rawValue(CustomGeneratorType type);
std::optional<CustomGeneratorType> customGeneratorTypeFromRawValue(std::string_view raw);

// One part of a composite: literal text, or the value of another provider (built-in or custom).
struct CompositeSegment {
    enum class Kind { literal, providerReference };

    Kind kind = Kind::literal;
    std::string text;  // literal only
    Uuid providerID{}; // providerReference only

    static CompositeSegment literal(std::string text) {
        return {Kind::literal, std::move(text), {}};
    }
    static CompositeSegment providerReference(const Uuid& id) {
        return {Kind::providerReference, {}, id};
    }

    // "literal:" + the text, or "provider:" + the upper-case UUID: the segment's identity
    // in the builder's lists.
    std::string identity() const;

    friend bool operator==(const CompositeSegment& a, const CompositeSegment& b) {
        return a.kind == b.kind &&
               (a.kind == Kind::literal ? a.text == b.text : a.providerID == b.providerID);
    }
};

// A user-defined provider as stored in "custom_mocks.json". Keys that do not belong to
// the generator type are carried and ignored.
struct CustomMockDefinition {
    Uuid id{};
    std::string displayName; // as stored; trimmed when the provider is built
    MockCategory category = MockCategory::custom;
    CustomGeneratorType generatorType = CustomGeneratorType::staticList;
    std::vector<std::string> searchTokens;
    std::optional<std::vector<std::string>> values;
    std::optional<std::string> templateText; // the "template" key
    std::optional<std::int64_t> minimum;
    std::optional<std::int64_t> maximum;
    std::optional<std::vector<CompositeSegment>> segments;

    friend bool operator==(const CustomMockDefinition&, const CustomMockDefinition&) = default;
};

// The whole custom provider file.
struct CustomMockFile {
    std::int64_t version = 1;
    std::vector<CustomMockDefinition> mocks;

    friend bool operator==(const CustomMockFile&, const CustomMockFile&) = default;
};

// Decodes one definition. On failure returns why, as a short sentence naming the key,
// e.g. "\"id\" is not a UUID." Optional keys holding null count as absent.
Expected<CustomMockDefinition, std::string> decodeCustomMockDefinition(const nlohmann::json& json);

// The definition as written: absent optional keys omitted, UUIDs upper-case, only the
// keys of each segment's own case.
nlohmann::json encodeCustomMockDefinition(const CustomMockDefinition& definition);

// Why a custom provider file could not be decoded as a whole.
struct CustomMockFileError {
    enum class Kind {
        invalidJSON,  // detail: where ("line 3, column 7")
        invalidShape, // not an object with an integer "version" and an array "mocks"
        invalidEntry, // detail: the message about the element (strict decoding only)
    };
    Kind kind;
    std::string detail;

    std::string description() const;
};

// Parses the file's bytes as JSON. Never throws: syntax errors, invalid UTF-8 and
// numbers out of range become invalidJSON.
Expected<nlohmann::json, CustomMockFileError> parseCustomMockJSON(std::string_view bytes);

// "Custom mock at index <position> could not be decoded: <why>"
std::string undecodableEntryMessage(std::size_t position, const std::string& why);

// Decodes a whole file strictly: any element that does not decode fails the file (the
// builder must never rewrite a file it could not read in full).
Expected<CustomMockFile, CustomMockFileError> decodeCustomMockFile(std::string_view bytes);
nlohmann::json encodeCustomMockFile(const CustomMockFile& file);

// Line and column (both from 1) of a byte offset, for messages about JSON syntax.
std::string textPosition(std::string_view bytes, std::size_t offset);

} // namespace pelto
