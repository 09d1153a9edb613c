#pragma once

#include "engine/AnyMockProvider.h"
#include "engine/Random.h"
#include "intake/FieldMapping.h"

#include <string>
#include <vector>

namespace pelto::testing {

inline Uuid uuidFrom(int n) {
    Uuid uuid;
    uuid.bytes[15] = static_cast<std::uint8_t>(n);
    uuid.bytes[14] = static_cast<std::uint8_t>(n >> 8);
    return uuid;
}

// A provider whose values are a fixed function of the cell, so expected texts can be written out.
inline AnyMockProvider provider(int n, std::string name, MockGenerator generator) {
    return AnyMockProvider{uuidFrom(1000 + n),  std::move(name), MockCategory::custom, {}, false,
                           std::move(generator)};
}

// "<prefix><record>.<field>", e.g. "v0.1".
inline AnyMockProvider cellProvider(int n, std::string prefix) {
    return provider(n, "cell " + prefix, [prefix](const GenerationContext& c) {
        return prefix + std::to_string(c.recordIndex) + "." + std::to_string(c.fieldIndex);
    });
}

// A provider that returns the same text for every cell.
inline AnyMockProvider fixedProvider(int n, std::string value) {
    return provider(n, "fixed " + std::to_string(n),
                    [value](const GenerationContext&) { return value; });
}

inline FieldMapping mapping(std::string name, FieldValueKind kind, std::optional<Uuid> providerID,
                            double confidence = 0.9) {
    FieldMapping mapping;
    mapping.id = randomUUID(GenerationContext{}, "");
    mapping.field.id = randomUUID(GenerationContext{}, "");
    mapping.field.name = std::move(name);
    mapping.field.valueKind = kind;
    mapping.providerID = providerID;
    mapping.confidence = providerID ? confidence : 0;
    return mapping;
}

} // namespace pelto::testing
