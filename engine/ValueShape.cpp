#include "ValueShape.h"

#include "BuiltInMockProviderLoader.h"

#include <array>
#include <utility>

namespace pelto {

namespace {

// Lengths are in characters and hold in every locale; distinct counts are those of the
// smallest locale's lists.
ValueShape text(std::int64_t minLength, std::int64_t maxLength,
                std::optional<std::int64_t> distinct = std::nullopt) {
    return ValueShape{ValueKind::text, minLength, maxLength, std::nullopt, std::nullopt, distinct};
}

ValueShape number(ValueKind kind, std::int64_t maxLength, double minimum, double maximum) {
    return ValueShape{kind, 1, maxLength, minimum, maximum, std::nullopt};
}

const std::array<std::pair<std::string_view, ValueShape>, 24>& shapes() {
    static const std::array<std::pair<std::string_view, ValueShape>, 24> table{{
        {"fullName", text(5, 40, 16)},
        {"firstName", text(2, 20, 4)},
        {"lastName", text(2, 20, 4)},
        {"email", text(10, 64, 48)},
        {"phoneNumber", text(10, 20)},
        {"streetAddress", text(8, 60, 3)},
        {"city", text(3, 40, 3)},
        {"country", text(4, 40, 1)},
        {"postalCode", text(4, 10)},
        {"companyName", text(3, 60)},
        {"url", text(12, 100)},
        {"imageURL", text(12, 100)},
        {"domain", text(5, 40, 3)},
        {"uuid", ValueShape{ValueKind::uuid, 36, 36, std::nullopt, std::nullopt, std::nullopt}},
        {"dateISO", ValueShape{ValueKind::date, 10, 10, std::nullopt, std::nullopt, std::nullopt}},
        {"integer", number(ValueKind::integer, 3, 1, 999)},
        {"price", number(ValueKind::decimal, 6, 5, 500)},
        {"iban", text(15, 34)},
        {"boolean", ValueShape{ValueKind::boolean, 4, 5, std::nullopt, std::nullopt, 2}},
        {"status", text(3, 20, 8)},
        {"role", text(3, 20, 8)},
        {"planTier", text(3, 20, 8)},
        {"shortSentence", text(10, 120)},
        {"paragraph", text(40, 600)},
    }};
    return table;
}

} // namespace

std::optional<ValueShape> builtInValueShape(std::string_view textID) {
    for (const auto& [id, shape] : shapes()) {
        if (id == textID) {
            return shape;
        }
    }
    return std::nullopt;
}

std::optional<ValueShape> builtInValueShape(const Uuid& providerID) {
    for (const auto& [textID, uuid] : stableProviderIDs()) {
        if (uuid == providerID) {
            return builtInValueShape(textID);
        }
    }
    return std::nullopt;
}

} // namespace pelto
