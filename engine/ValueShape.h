#pragma once

#include "Uuid.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelto {

// What kind of value a provider makes, as a declared column would call it.
enum class ValueKind {
    text,
    integer,
    decimal,
    boolean,
    date,
    time,
    dateTime,
    uuid,
    ipAddress,
    macAddress,
    json
};

// What every value of a provider looks like, known without making one: its kind, its length
// in characters, its numeric range and how many distinct values it can make. Mapping compares
// it with what a field declares, so a provider is proposed only where its values fit.
struct ValueShape {
    ValueKind kind = ValueKind::text;
    std::int64_t minLength = 0;
    std::int64_t maxLength = 0;
    // The range of numeric kinds.
    std::optional<double> minimum;
    std::optional<double> maximum;
    // The size of the value set when it is small enough to matter for unique columns; absent:
    // large (a repeat among a few million values is unlikely).
    std::optional<std::int64_t> distinctValues;

    friend bool operator==(const ValueShape&, const ValueShape&) = default;
};

// The shape of a built-in provider by its stable identity; absent for any other provider,
// whose values are texts of unknown length.
std::optional<ValueShape> builtInValueShape(const Uuid& providerID);
// The same by the built-in's text id ("email").
std::optional<ValueShape> builtInValueShape(std::string_view textID);

// How a built-in's values can be made unique in a column: each record's value is its own
// already (e-mails and user names carry a number unique per record), a number may be added
// (names, words, texts), or the values have a fixed form a number would break (check digits,
// codes, addresses): those are only checked.
enum class UniqueForm { perRecord, takesANumber, fixed };
UniqueForm builtInUniqueForm(const Uuid& providerID);

// The shortest text column a built-in's values can be brought into without losing what they
// are: free texts are cut at a character boundary (down to 8 characters), e-mail addresses and
// user names lose letters of their name but keep their number and domain (down to 32 and 16);
// 0: the values must fit whole.
std::int64_t builtInShortestLimit(const Uuid& providerID);

// The JSON Schema format a built-in's values are of ("email" for Email, "uri" for URL),
// when they are of one.
std::optional<std::string_view> builtInValueFormat(const Uuid& providerID);

} // namespace pelto
