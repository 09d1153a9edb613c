// Pasted JSON samples and schema-like documents, with a round trip: the fields read from a
// text, written back as a sample (or schema) of their own, read again as the same fields.

#include "FuzzCheck.h"
#include "engine/Text.h"
#include "intake/JSONStructureParser.h"

#include <nlohmann/json.hpp>

#include <set>

using namespace pelto;
using Json = nlohmann::ordered_json;

namespace {

// A sample value that reads back as the field's JSON type and kind.
Json sampleValue(const ParsedField& field) {
    const std::string type = field.sourceType.value_or("null");
    if (type == "boolean") {
        return true;
    }
    if (type == "integer") {
        return 7;
    }
    if (type == "number") {
        return 1.5;
    }
    if (type == "array") {
        return Json::array();
    }
    if (type == "object") {
        return Json::object();
    }
    if (type == "string") {
        switch (field.valueKind) {
        case FieldValueKind::date:
            return "2026-01-02";
        case FieldValueKind::dateTime:
            return "2026-05-30T10:00:00Z";
        default:
            return "text";
        }
    }
    return nullptr;
}

// A property that reads back as the field: an object with its type and the format its
// kind needs, or a non-object for the fields read from one.
Json schemaProperty(const ParsedField& field) {
    if (field.confidence < 0.5) {
        return 0;
    }
    Json property = Json::object();
    if (field.sourceType) {
        property["type"] = *field.sourceType;
    }
    if (field.valueKind == FieldValueKind::date) {
        property["format"] = "date";
    } else if (field.valueKind == FieldValueKind::dateTime) {
        property["format"] = "date-time";
    }
    return property;
}

bool sameFields(const std::vector<ParsedField>& a, const std::vector<ParsedField>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].valueKind != b[i].valueKind ||
            a[i].sourceType != b[i].sourceType || a[i].confidence != b[i].confidence) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const JSONStructureParser parser;
    const auto result = parser.parse(fuzz::bytes(data, size));
    (void)JSONStructureParser::candidateTexts(fuzz::bytes(data, size));
    if (!result) {
        return 0;
    }
    const ParsedSchema& schema = *result;
    PELTO_FUZZ_CHECK(schema.inputKind == ParsedInputKind::jsonSample ||
                     schema.inputKind == ParsedInputKind::jsonSchemaLike);
    PELTO_FUZZ_CHECK(!schema.tableName);
    std::set<std::string> names;
    for (const auto& field : schema.fields) {
        PELTO_FUZZ_CHECK(names.insert(field.name).second);
        PELTO_FUZZ_CHECK(isValidUTF8(field.name));
    }

    Json written = Json::object();
    if (schema.inputKind == ParsedInputKind::jsonSample) {
        for (const auto& field : schema.fields) {
            written[field.name] = sampleValue(field);
        }
    } else {
        Json properties = Json::object();
        for (const auto& field : schema.fields) {
            properties[field.name] = schemaProperty(field);
        }
        written["type"] = "object";
        written["properties"] = std::move(properties);
    }
    const auto reread = parser.parse(written.dump(2));
    if (schema.inputKind == ParsedInputKind::jsonSample && schema.fields.empty()) {
        // "{}" reads as an empty sample; so does "[{}]".
        PELTO_FUZZ_CHECK(reread && reread->fields.empty());
        return 0;
    }
    PELTO_FUZZ_CHECK(reread);
    PELTO_FUZZ_CHECK(reread->inputKind == schema.inputKind);
    PELTO_FUZZ_CHECK(sameFields(reread->fields, schema.fields));
    return 0;
}
