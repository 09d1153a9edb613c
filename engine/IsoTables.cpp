/*
 * Pairs ISO codes with the names ICU gives them in one locale's language. Codes are gathered
 * first, mostly from JSON files on disk, then looked up in ICU and dropped when the code or name
 * is unusable. Nothing here reports an error: a file or lookup that fails only shortens a list,
 * and fixed US and English entries fill one left empty. The results sit in static storage, so
 * callers share one table per locale.
 */
#include "IsoTables.h"

#include <nlohmann/json.hpp>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <unicode/unistr.h>

#include <array>
#include <fstream>
#include <mutex>
#include <optional>
#include <string_view>

namespace pelto {

namespace {

using Json = nlohmann::json;

constexpr const char* isoCodesFolder = "/usr/share/iso-codes/json/";

// Parses without exceptions, so malformed JSON comes back as a discarded value and is treated like
// an absent file. The object check lets callers look up their list by key.
std::optional<Json> readIsoFile(const char* name) {
    std::ifstream file(std::string(isoCodesFolder) + name);
    if (!file) {
        return std::nullopt;
    }
    const Json parsed = Json::parse(file, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

// A missing key and a value that is not a string both give an empty string, which the length
// checks in makeTables then reject.
std::string text(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string utf8(const icu::UnicodeString& value) {
    std::string out;
    value.toUTF8String(out);
    return out;
}

const char* icuLocaleName(SupportedLocale locale) {
    switch (locale) {
    case SupportedLocale::turkish:
        return "tr_TR";
    case SupportedLocale::german:
        return "de_DE";
    case SupportedLocale::englishUS:
        break;
    }
    return "en_US";
}

IsoTables makeTables(SupportedLocale locale) {
    IsoTables tables;
    const icu::Locale display(icuLocaleName(locale));
    std::vector<std::pair<std::string, std::string>> countryCodes;
    if (const auto file = readIsoFile("iso_3166-1.json"); file && file->contains("3166-1")) {
        for (const auto& entry : (*file)["3166-1"]) {
            countryCodes.emplace_back(text(entry, "alpha_2"), text(entry, "alpha_3"));
        }
    } else {
        // Used when the file cannot be read or lacks its list. ICU ends this array with a null
        // pointer.
        for (const char* const* code = icu::Locale::getISOCountries(); *code != nullptr; ++code) {
            countryCodes.emplace_back(*code, icu::Locale("", *code).getISO3Country());
        }
    }
    for (const auto& [alpha2, alpha3] : countryCodes) {
        icu::UnicodeString name;
        // The empty language makes a locale that is only a region: "DE" with "DEU" and an English
        // display locale becomes DE, DEU, Germany.
        icu::Locale("", alpha2.c_str()).getDisplayCountry(display, name);
        if (alpha2.size() == 2 && alpha3.size() == 3 && !name.isEmpty()) {
            tables.countries.push_back({alpha2, alpha3, utf8(name)});
        }
    }
    std::vector<std::string> currencyCodes;
    if (const auto file = readIsoFile("iso_4217.json"); file && file->contains("4217")) {
        for (const auto& entry : (*file)["4217"]) {
            currencyCodes.push_back(text(entry, "alpha_3"));
        }
    }
    for (const auto& code : currencyCodes) {
        // X codes are metals, drawing rights and testing codes, the others here funds and
        // units of account: no money anyone pays with.
        constexpr std::string_view funds = "BOV CHE CHW CLF COU MXV USN UYI UYW VED";
        // The length is tested first, so front() never sees an empty code. A three-letter code can
        // match only a whole entry, because any other three-character stretch of the list contains
        // a space: "OVC" is not found in "BOV CHE".
        if (code.size() != 3 || code.front() == 'X' || funds.find(code) != std::string_view::npos) {
            continue;
        }
        icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(code);
        UErrorCode status = U_ZERO_ERROR;
        UBool isChoice = false;
        int32_t length = 0;
        const UChar* name = ucurr_getName(unicode.getTerminatedBuffer(), icuLocaleName(locale),
                                          UCURR_LONG_NAME, &isChoice, &length, &status);
        if (U_FAILURE(status) || name == nullptr) {
            continue;
        }
        // Clears any warning left by the name lookup. A failed symbol lookup does not cost the
        // entry: the code stands in for the symbol.
        status = U_ZERO_ERROR;
        int32_t symbolLength = 0;
        const UChar* symbol = ucurr_getName(unicode.getTerminatedBuffer(), icuLocaleName(locale),
                                            UCURR_SYMBOL_NAME, &isChoice, &symbolLength, &status);
        const std::string nameText = utf8(icu::UnicodeString(name, length));
        // ICU names currencies it does not know by their code.
        if (nameText == code) {
            continue;
        }
        tables.currencies.push_back({code, nameText,
                                     U_SUCCESS(status) && symbol != nullptr
                                         ? utf8(icu::UnicodeString(symbol, symbolLength))
                                         : code});
    }
    if (const auto file = readIsoFile("iso_639-2.json"); file && file->contains("639-2")) {
        for (const auto& entry : (*file)["639-2"]) {
            const auto code = text(entry, "alpha_2");
            if (code.size() != 2) {
                continue;
            }
            icu::UnicodeString name;
            icu::Locale(code.c_str()).getDisplayLanguage(display, name);
            const auto nameText = utf8(name);
            if (!nameText.empty() && nameText != code) {
                tables.languages.push_back({code, nameText});
            }
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(display, status);
    if (U_SUCCESS(status)) {
        int32_t count = 0;
        const icu::UnicodeString* months = symbols.getMonths(count);
        for (int32_t i = 0; i < count && i < 12; ++i) {
            tables.months.push_back(utf8(months[i]));
        }
        // ICU counts Sunday as 1 and leaves index 0 empty.
        const icu::UnicodeString* weekdays = symbols.getWeekdays(count);
        // With the usual count of 8, indexes 2 to 7 give Monday to Saturday, and the step after
        // the loop appends Sunday from index 1.
        for (int32_t i = 2; i < count; ++i) {
            tables.weekdays.push_back(utf8(weekdays[i]));
        }
        if (count > 1) {
            tables.weekdays.push_back(utf8(weekdays[1]));
        }
    }
    // Both lists are replaced even if only one is empty, so months and weekdays do not end up in
    // different languages.
    if (tables.months.empty() || tables.weekdays.empty()) {
        tables.months = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
        tables.weekdays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                           "Friday", "Saturday", "Sunday"};
    }
    // Never empty: the locale's own country, currency and language.
    if (tables.countries.empty()) {
        tables.countries.push_back({"US", "USA", "United States"});
    }
    if (tables.currencies.empty()) {
        tables.currencies.push_back({"USD", "US Dollar", "$"});
    }
    if (tables.languages.empty()) {
        tables.languages.push_back({"en", "English"});
    }
    return tables;
}

} // namespace

// The locale's enum value is the index, so both arrays need a slot for each locale. Concurrent
// first callers for one locale wait for the finished table; other locales have their own flag. If
// building throws, the flag stays unset and the next call tries again.
const IsoTables& isoTables(SupportedLocale locale) {
    static std::array<std::once_flag, 3> made;
    static std::array<IsoTables, 3> tables;
    const auto index = static_cast<std::size_t>(locale);
    std::call_once(made[index], [index, locale] { tables[index] = makeTables(locale); });
    return tables[index];
}

} // namespace pelto
