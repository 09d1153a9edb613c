#pragma once

#include "AnyMockProvider.h"
#include "GenerationContext.h"
#include "LocaleProfile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelto {

// The providers produced by code: the generated ones, whose values need no locale data (uuid,
// dateISO, integer, price, boolean, network and check-digit identifiers, times), and the
// locale-driven ones, whose data and formats follow the profile of the context's locale.
//
// The fields of one person (names, gender, e-mail, user name, birth date, age) and of one
// place (street, postal code, city, region, coordinates, phone area) draw from a key of the
// record alone, so that one record describes one person at one place; the other draws use
// the cell's own key. Seeded dates count from a fixed day (seededToday) so that a seeded run
// gives the same values on every day.
class LocalizedMockCatalog {
public:
    // The profiles of the application's resource folder, read once per process on first use;
    // when they cannot be read, small built-in ones (and one log line).
    static const LocaleProfiles& profiles();
    static const LocaleProfile& profile(SupportedLocale locale);

    // The value of a locale-driven provider from profiles(); the empty text for any other id.
    static std::string generateLocalized(std::string_view id, const GenerationContext& context);

    // The appender of a locale-driven id over the given profiles (or profiles()), with what
    // its values are made of where that is known; nothing for other ids.
    static std::optional<AppendingGenerator>
    localizedAppender(std::string_view id, std::shared_ptr<const LocaleProfiles> profiles);
    static std::optional<AppendingGenerator> localizedAppender(std::string_view id);
    static std::optional<MockGenerator> localizedGenerator(std::string_view id);
    // The generator of a generated id; nothing otherwise.
    static std::optional<AppendingGenerator> generatedAppender(std::string_view id);
    static std::optional<MockGenerator> generatedGenerator(std::string_view id);

    static bool isLocalizedID(std::string_view id);
    static bool isGeneratedID(std::string_view id);
    static std::span<const std::string_view> localizedIDs();
    static std::span<const std::string_view> generatedIDs();
};

// "Today" of seeded draws: 2027-01-01, as days since 1970-01-01.
inline constexpr std::int64_t seededToday = 20819;

} // namespace pelto
