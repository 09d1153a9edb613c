#pragma once

#include "BuiltInMockProviderLoader.h"
#include "Expected.h"
#include "SupportedLocale.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// A city of a locale with what belongs to it: its region, the postal codes, the area around
// its centre and its telephone area code.
struct LocaleCity {
    std::string name;
    std::string region;
    // The part after "<country>-" of its ISO 3166-2 subdivision code ("CA", "BY", "34").
    std::string regionCode;
    std::int32_t postalLow = 0;
    std::int32_t postalHigh = 0;
    double latitude = 0;
    double longitude = 0;
    // Without the trunk prefix ("512", "30", "216").
    std::string phoneArea;
    std::string timeZone;
};

// One locale's data, read from "locale.<tag>.tsv": tab-separated rows under "[section]"
// headings, "#" lines being comments. Lists are drawn through their draw tables, where an
// entry of weight w appears w times, so a weighted pick is one modulo.
struct LocaleProfile {
    SupportedLocale locale = SupportedLocale::englishUS;
    std::string country;
    std::string countryCode;
    std::string ibanCountry;
    // The street address: the parts of "streetForm" around "{street}" and "{number}".
    std::string streetForm;
    std::string streetJoiner;
    std::string phoneCountry;
    std::vector<std::string> mobilePrefixes;

    std::vector<std::string> givenNames;
    std::vector<char> givenGenders; // 'f' or 'm', index for index
    std::vector<std::uint32_t> givenDraw;
    std::vector<std::uint32_t> femaleDraw;
    std::vector<std::uint32_t> maleDraw;
    std::vector<std::string> familyNames;
    std::vector<std::uint32_t> familyDraw;
    std::vector<LocaleCity> cities;
    std::vector<std::string> streets; // every stem with every suffix
    std::vector<std::string> companyHeads;
    std::vector<std::string> companyTails;
    std::vector<std::string> legalForms;
    std::vector<std::uint32_t> legalDraw;
    std::vector<std::string> domains;
    std::vector<std::string> jobTitles;
    std::vector<std::string> departments;
    std::vector<std::string> productAdjectives;
    std::vector<std::string> productNouns;
    std::vector<std::string> productCategories;
    std::vector<std::string> words;

    // The e-mail local parts of the given and family names, index for index, made on first
    // use: the transliteration costs more than a whole run of any other provider.
    const std::vector<std::string>& givenLocalParts() const;
    const std::vector<std::string>& familyLocalParts() const;
    // The words in ASCII (for slugs and host names) and with a capital first letter (to start
    // a sentence), index for index, made on first use as well.
    const std::vector<std::string>& asciiWords() const;
    const std::vector<std::string>& capitalizedWords() const;

private:
    void makeLocalParts() const;
    mutable std::once_flag localPartsMade_;
    mutable std::vector<std::string> givenLocalParts_;
    mutable std::vector<std::string> familyLocalParts_;
    mutable std::vector<std::string> asciiWords_;
    mutable std::vector<std::string> capitalizedWords_;
};

using LocaleProfiles = std::array<std::shared_ptr<const LocaleProfile>, 3>;

inline const LocaleProfile& profileOf(const LocaleProfiles& profiles, SupportedLocale locale) {
    switch (locale) {
    case SupportedLocale::turkish:
        return *profiles[1];
    case SupportedLocale::german:
        return *profiles[2];
    case SupportedLocale::englishUS:
        break;
    }
    return *profiles[0];
}

// The file name of a locale's data: "locale.de-DE.tsv".
std::string localeProfileFileName(SupportedLocale locale);

// One locale's data from the text of its file; any problem names the file and the line.
Expected<std::shared_ptr<const LocaleProfile>, BuiltInMockProviderLoaderError>
parseLocaleProfile(std::string_view text, SupportedLocale locale);

// The three locales' data, each file read through `readResource`.
Expected<LocaleProfiles, BuiltInMockProviderLoaderError>
readLocaleProfiles(const ResourceReader& readResource);

} // namespace pelto
