#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pelto {

// The generation locale; the raw value is a BCP-47 style tag and doubles as its id.
enum class SupportedLocale { englishUS, turkish, german };

inline constexpr std::array allSupportedLocales{SupportedLocale::englishUS,
                                                SupportedLocale::turkish, SupportedLocale::german};

std::string_view rawValue(SupportedLocale locale);
// The label the locale picker shows, e.g. "Deutsch (DE)".
std::string_view pickerLabel(SupportedLocale locale);
std::optional<SupportedLocale> supportedLocaleFromRawValue(std::string_view raw);

} // namespace pelto
