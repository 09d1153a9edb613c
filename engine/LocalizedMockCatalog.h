#pragma once

#include "AnyMockProvider.h"
#include "GenerationContext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// The providers produced by code: the generated ones (uuid, dateISO, integer,
// price, boolean) and the locale-driven ones, whose data and formats follow the
// profile of the context's locale.
class LocalizedMockCatalog {
public:
    enum class PhonePattern { northAmerican, turkishMobile, germanMobile };

    struct Profile {
        std::vector<std::string> firstNames;
        std::vector<std::string> lastNames;
        std::vector<std::string> cities;
        std::vector<std::string> addresses;
        std::vector<std::string> domains;
        std::string country;
        std::string ibanCountry;
        int ibanLength = 0;
        PhonePattern phone = PhonePattern::northAmerican;
        std::int64_t postalCodeUpper = 99999;
        // emailLocalPart of each first and last name, index for index.
        std::vector<std::string> firstNameLocalParts;
        std::vector<std::string> lastNameLocalParts;
        // For first name i and last name j, at i * lastNames.size() + j: "First Last" and
        // "first.last@", so that a value is one append.
        std::vector<std::string> fullNames;
        std::vector<std::string> emailNames;
    };

    // Built once per process on first use (thread-safe), then read-only.
    static const Profile& profile(SupportedLocale locale);

    // The value of a locale-driven provider; the empty text for any other id.
    static std::string generateLocalized(std::string_view id, const GenerationContext& context);

    // The generator of a locale-driven id, with the id resolved once; nothing for other ids.
    static std::optional<MockGenerator> localizedGenerator(std::string_view id);
    // The generator of a generated id (uuid, dateISO, integer, price, boolean); nothing otherwise.
    static std::optional<MockGenerator> generatedGenerator(std::string_view id);
    // The same values, appended to a text, with what they are made of where that is known.
    static std::optional<AppendingGenerator> localizedAppender(std::string_view id);
    static std::optional<AppendingGenerator> generatedAppender(std::string_view id);

    static bool isLocalizedID(std::string_view id);
    static bool isGeneratedID(std::string_view id);
};

} // namespace pelto
