/*
 * Turns what a source declares about a field into a JSON tree. declarationJSON writes the members
 * of one declaration and hands nested array items and object members to fieldsJSON, whose
 * fieldJSON calls declarationJSON again, so the recursion ends at a declaration with no items and
 * no fields. The ordered JSON type keeps keys as inserted, so the order of the assignments is the
 * order of the output, and every key is present even when its value is null.
 */
#include "DeclarationJSON.h"

#include <cmath>
#include <cstdint>

namespace pelto::cli {

namespace {

using Json = nlohmann::ordered_json;

template <class T> Json optional(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json bound(const std::optional<double>& value) {
    if (!value) {
        return nullptr;
    }
    // 1 rather than 1.0 for a bound written as an integer; beyond 2^53 doubles are integers
    // of their own precision, kept as doubles.
    if (std::trunc(*value) == *value && std::fabs(*value) < 9007199254740992.0) {
        // 10.0 comes out as 10, while 0.5 stays a double. The magnitude test also keeps this cast
        // within the range of int64_t: an infinite bound passes the trunc comparison but fails
        // that test, and a NaN fails the comparison itself.
        return static_cast<std::int64_t>(*value);
    }
    return *value;
}

Json fieldJSON(const ParsedField& field) {
    Json object;
    object["name"] = field.name;
    object["valueKind"] = std::string(rawValue(field.valueKind));
    object["sourceType"] = optional(field.sourceType);
    object["confidence"] = field.confidence;
    // The header declares this function, which lets the call stand before the definition further
    // down.
    object["declaration"] = declarationJSON(field.declaration);
    return object;
}

Json fieldsJSON(const std::vector<ParsedField>& fields) {
    // Starts as an array because a default Json is null: a declaration without nested fields
    // prints [] rather than null.
    Json list = Json::array();
    for (const auto& field : fields) {
        list.push_back(fieldJSON(field));
    }
    return list;
}

} // namespace

Json declarationJSON(const FieldDeclaration& declaration) {
    Json object;
    object["kind"] = std::string(rawValue(declaration.kind));
    object["typeName"] = optional(declaration.typeName);
    object["maxLength"] = optional(declaration.maxLength);
    object["minLength"] = optional(declaration.minLength);
    object["maxItems"] = optional(declaration.maxItems);
    object["minItems"] = optional(declaration.minItems);
    object["uniqueItems"] = declaration.uniqueItems;
    object["precision"] = optional(declaration.precision);
    object["scale"] = optional(declaration.scale);
    object["integerBytes"] = optional(declaration.integerBytes);
    object["isUnsigned"] = declaration.isUnsigned;
    object["minimum"] = bound(declaration.minimum);
    object["maximum"] = bound(declaration.maximum);
    object["exclusiveMinimum"] = declaration.exclusiveMinimum;
    object["exclusiveMaximum"] = declaration.exclusiveMaximum;
    object["multipleOf"] = bound(declaration.multipleOf);
    object["hasTimeZone"] = declaration.hasTimeZone;
    object["isNullable"] = optional(declaration.isNullable);
    object["isOptional"] = declaration.isOptional;
    object["isPrimaryKey"] = declaration.isPrimaryKey;
    object["isUnique"] = declaration.isUnique;
    object["defaultValue"] = optional(declaration.defaultValue);
    object["isIdentity"] = declaration.isIdentity;
    object["identityAlways"] = declaration.identityAlways;
    object["isGenerated"] = declaration.isGenerated;
    object["enumValues"] = declaration.enumValues;
    object["format"] = optional(declaration.format);
    object["pattern"] = optional(declaration.pattern);
    object["items"] = fieldsJSON(declaration.items);
    object["fields"] = fieldsJSON(declaration.fields);
    object["typeReference"] = optional(declaration.typeReference);
    if (declaration.references) {
        Json references;
        references["schema"] = optional(declaration.references->schema);
        references["table"] = declaration.references->table;
        references["columns"] = declaration.references->columns;
        object["references"] = std::move(references);
    } else {
        object["references"] = nullptr;
    }
    return object;
}

} // namespace pelto::cli
