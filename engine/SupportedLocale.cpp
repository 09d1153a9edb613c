/*
 * Maps each locale to its tag and its picker label through switches, and finds a locale from a tag
 * by searching those same tags, so both directions agree.
 */
#include "SupportedLocale.h"

namespace pelto {

std::string_view rawValue(SupportedLocale locale) {
    switch (locale) {
    case SupportedLocale::englishUS:
        return "en-US";
    case SupportedLocale::turkish:
        return "tr-TR";
    case SupportedLocale::german:
        return "de-DE";
    }
    return {};
}

std::string_view pickerLabel(SupportedLocale locale) {
    switch (locale) {
    case SupportedLocale::englishUS:
        return "English (US)";
    case SupportedLocale::turkish:
        return "Türkçe (TR)";
    case SupportedLocale::german:
        return "Deutsch (DE)";
    }
    return {};
}

std::optional<SupportedLocale> supportedLocaleFromRawValue(std::string_view raw) {
    // The match is exact and case-sensitive: "de-DE" gives german, while "de-de" and "de" give
    // nothing.
    for (SupportedLocale locale : allSupportedLocales) {
        if (rawValue(locale) == raw) {
            return locale;
        }
    }
    return std::nullopt;
}

} // namespace pelto
