#pragma once

#include "SupportedLocale.h"

#include <cstdint>
#include <optional>

namespace pelto {

class SettingsStore;

// What every generator call receives. With a seed, the same seed, record index,
// field index and provider always give the same value; without one, values come
// from the system's secure random source.
struct GenerationContext {
    SupportedLocale locale = SupportedLocale::englishUS;
    std::optional<std::uint64_t> seed;
    std::int64_t recordIndex = 0;
    std::int64_t fieldIndex = 0;
    // The seeded hash of "<recordIndex>:<fieldIndex>:" (see stableCellHash) when whoever set the
    // indexes worked it out too, else 0: a batch does so once per cell for all of its draws.
    std::uint64_t cellHash = 0;

    friend bool operator==(const GenerationContext&, const GenerationContext&) = default;
};

// The settings key that holds the generation locale's raw value.
inline constexpr const char* generationLocaleKey = "generationLocale";

// The context for single values: the stored generation locale ("de-DE", "tr-TR",
// anything else or nothing meaning en-US), no seed, record and field 0.
GenerationContext defaultGenerationContext(const SettingsStore& settings);

} // namespace pelto
