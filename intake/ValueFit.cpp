/*
 * Decides whether values of a given shape may fill a parsed field. The field's format, declared
 * kind and sample kind are first reduced to one effective kind, which is then mapped to the value
 * kind a provider must deliver. The final check compares that kind with the shape, then tests
 * lengths, numeric bounds, storage size and key use, and refuses at the first rule that is broken.
 * Everything is computed from the arguments, with no state kept between calls.
 */
#include "ValueFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace pelto {

namespace {

// The view borrows the string held by the declaration, so it must not outlive it.
std::optional<std::string_view> lowercaseFormat(const FieldDeclaration& d) {
    if (!d.format) {
        return std::nullopt;
    }
    return std::string_view(*d.format);
}

} // namespace

// The declared kind, with a JSON Schema format read as the kind it names.
DeclaredKind effectiveDeclaredKind(const ParsedField& field) {
    // The order sets the precedence: a recognised format wins over the declared kind, which wins
    // over the sample. A format such as "email" names no kind and falls through to the later
    // steps.
    const auto& d = field.declaration;
    if (const auto format = lowercaseFormat(d)) {
        if (*format == "date") {
            return DeclaredKind::date;
        }
        if (*format == "date-time") {
            return DeclaredKind::dateTime;
        }
        if (*format == "time") {
            return DeclaredKind::time;
        }
        if (*format == "uuid") {
            return DeclaredKind::uuid;
        }
        if (*format == "ipv4" || *format == "ipv6") {
            return DeclaredKind::ipAddress;
        }
    }
    // A JSON string whose sample value reads as a date or a date-time is one.
    if (d.kind == DeclaredKind::text && d.enumValues.empty() &&
        (field.valueKind == FieldValueKind::date || field.valueKind == FieldValueKind::dateTime)) {
        // Text with enumeration values never gets here, so a list of date-like strings stays text.
        return field.valueKind == FieldValueKind::date ? DeclaredKind::date
                                                       : DeclaredKind::dateTime;
    }
    if (d.kind != DeclaredKind::none) {
        return d.kind;
    }
    // Reached only when no kind was declared. A decimal sample gives real, not decimal, so the
    // precision test in shapeFits applies only to fields declared decimal.
    switch (field.valueKind) {
    case FieldValueKind::integer:
        return DeclaredKind::integer;
    case FieldValueKind::decimal:
        return DeclaredKind::real;
    case FieldValueKind::boolean:
        return DeclaredKind::boolean;
    case FieldValueKind::date:
        return DeclaredKind::date;
    case FieldValueKind::dateTime:
        return DeclaredKind::dateTime;
    case FieldValueKind::string:
        return DeclaredKind::text;
    case FieldValueKind::unknown:
        break;
    }
    return DeclaredKind::none;
}

// Any one of these flags means that values must not repeat.
bool isKeyField(const FieldDeclaration& d) {
    return d.isPrimaryKey || d.isUnique || d.isIdentity;
}

IntegerRange integerTypeRange(const FieldDeclaration& d) {
    // An unstated size counts as 8 bytes, and the clamp keeps the shifts below within 64 bits.
    const int bytes = std::clamp(d.integerBytes.value_or(8), 1, 8);
    if (d.isUnsigned) {
        // Eight unsigned bytes are capped at the signed maximum because the range holds signed
        // bounds; two bytes give 65535.
        const std::int64_t upper =
            bytes >= 8 ? std::numeric_limits<std::int64_t>::max()
                       : static_cast<std::int64_t>((std::uint64_t{1} << (8 * bytes)) - 1);
        return {0, upper};
    }
    if (bytes >= 8) {
        return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    }
    // One byte gives half = 128, hence -128 to 127. Eight bytes returned earlier, as this shift
    // would not fit the signed type.
    const std::int64_t half = std::int64_t{1} << (8 * bytes - 1);
    return {-half, half - 1};
}

// Empty when nothing is known about the field, and also for binary, interval and none, which have
// no matching value kind.
std::optional<ValueKind> declaredValueKind(const ParsedField& field) {
    if (field.declaration.isEmpty() && field.valueKind == FieldValueKind::unknown) {
        return std::nullopt;
    }
    switch (effectiveDeclaredKind(field)) {
    case DeclaredKind::text:
        return ValueKind::text;
    case DeclaredKind::integer:
        return ValueKind::integer;
    case DeclaredKind::decimal:
    case DeclaredKind::real:
        return ValueKind::decimal;
    case DeclaredKind::boolean:
        return ValueKind::boolean;
    case DeclaredKind::date:
        return ValueKind::date;
    case DeclaredKind::time:
        return ValueKind::time;
    case DeclaredKind::dateTime:
        return ValueKind::dateTime;
    case DeclaredKind::uuid:
        return ValueKind::uuid;
    case DeclaredKind::ipAddress:
        return ValueKind::ipAddress;
    case DeclaredKind::macAddress:
        return ValueKind::macAddress;
    case DeclaredKind::json:
    case DeclaredKind::object:
    case DeclaredKind::array:
        return ValueKind::json;
    case DeclaredKind::binary:
    case DeclaredKind::interval:
    case DeclaredKind::none:
        break;
    }
    return std::nullopt;
}

namespace {

// A format by its usual name: the internationalised and reference forms are the same values
// for what providers make.
std::string_view plainFormat(std::string_view format) {
    if (format == "idn-email") {
        return "email";
    }
    if (format == "url" || format == "iri" || format == "uri-reference" ||
        format == "iri-reference") {
        return "uri";
    }
    if (format == "idn-hostname") {
        return "hostname";
    }
    // Other formats pass through unchanged. Since shapeFits normalises both sides, "url" and "iri"
    // match each other.
    return format;
}

} // namespace

bool shapeFits(const ValueShape& shape, const ParsedField& field,
               std::optional<std::string_view> format, std::int64_t shortestLimit) {
    const auto& d = field.declaration;
    // Enumerated fields take their values from the declared list and generated ones are not filled
    // from a shape, so both refuse every shape.
    if (!d.enumValues.empty() || d.isGenerated) {
        return false;
    }
    const auto wanted = declaredValueKind(field);
    if (wanted) {
        bool kindFits = shape.kind == *wanted;
        // A text column takes any value as text; a UUID column only UUIDs.
        if (*wanted == ValueKind::text) {
            kindFits = shape.kind != ValueKind::json || field.valueKind == FieldValueKind::unknown;
            // A format names what the text is: a provider of that format, else the declaration.
            if (d.format && !d.format->empty() &&
                (!format || plainFormat(*format) != plainFormat(*d.format))) {
                // A provider without a format is refused too. Formats such as "uuid" or "date"
                // don't reach this test, because they already changed the wanted kind.
                kindFits = false;
            }
        }
        // Integers are exact decimals too.
        if (*wanted == ValueKind::decimal && shape.kind == ValueKind::integer) {
            // The reverse does not hold: a decimal shape is refused for an integer field.
            kindFits = true;
        }
        if (!kindFits) {
            return false;
        }
    } else if (field.valueKind != FieldValueKind::unknown &&
               field.valueKind != FieldValueKind::string) {
        return true;
    }
    // A shortestLimit of 0 grants no exception for overlong shapes. With a maxLength of 20 and a
    // shape reaching 40, a shortestLimit of 12 passes and 25 is refused.
    if (d.maxLength && shape.maxLength > *d.maxLength &&
        (shortestLimit == 0 || shortestLimit > *d.maxLength)) {
        return false;
    }
    if (d.minLength && shape.minLength < *d.minLength) {
        return false;
    }
    if (shape.kind == ValueKind::integer || shape.kind == ValueKind::decimal) {
        // A missing bound counts as 0, so a shape without a minimum is refused where the declared
        // minimum is 1.
        const double lower = shape.minimum.value_or(0);
        const double upper = shape.maximum.value_or(0);
        // The shape's whole range must lie inside the declared one. With an exclusive minimum of
        // 0, a shape starting at 0 is refused.
        if (d.minimum && (lower < *d.minimum || (d.exclusiveMinimum && lower <= *d.minimum))) {
            return false;
        }
        if (d.maximum && (upper > *d.maximum || (d.exclusiveMaximum && upper >= *d.maximum))) {
            return false;
        }
        if (shape.kind == ValueKind::integer && d.integerBytes) {
            const IntegerRange type = integerTypeRange(d);
            if (lower < static_cast<double>(type.lower) ||
                upper > static_cast<double>(type.upper)) {
                return false;
            }
        }
        if (effectiveDeclaredKind(field) == DeclaredKind::decimal && d.precision) {
            const int scale = d.scale.value_or(0);
            // Precision counts all digits, so precision 5 with scale 2 leaves three before the
            // point: 999.99 passes and 1000 is refused.
            if (upper >= std::pow(10.0, *d.precision - scale)) {
                return false;
            }
            // A price's two decimals do not fit a scale of 0 or 1.
            if (shape.kind == ValueKind::decimal && scale < 2) {
                return false;
            }
        }
    }
    // Keys need distinct values: UUIDs are, texts get the record's number; other kinds get
    // a sequence or a checked draw from the declaration.
    if (isKeyField(d) && shape.kind != ValueKind::uuid && shape.kind != ValueKind::text) {
        return false;
    }
    return true;
}

} // namespace pelto
