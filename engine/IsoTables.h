#pragma once

#include "SupportedLocale.h"

#include <string>
#include <vector>

namespace pelto {

// The ISO lists of countries (3166-1), currencies (4217) and languages (639-1) with their
// names in a locale's language: codes from Debian's iso-codes files, names from ICU (ICU's own
// code lists where the files cannot be read), and the names of months and weekdays. Made once
// per locale on first use.
struct IsoTables {
    struct Country {
        std::string alpha2;
        std::string alpha3;
        std::string name;
    };
    struct Currency {
        std::string code;
        std::string name;
        std::string symbol;
    };
    struct Language {
        std::string code;
        std::string name;
    };
    std::vector<Country> countries;
    std::vector<Currency> currencies;
    std::vector<Language> languages;
    // January to December and Monday to Sunday, in the locale's language.
    std::vector<std::string> months;
    std::vector<std::string> weekdays;
};

const IsoTables& isoTables(SupportedLocale locale);

} // namespace pelto
