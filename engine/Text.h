#pragma once

#include <string>
#include <string_view>

namespace pelto {

// Text helpers on UTF-8 that follow the Unicode rules (through ICU). Invalid
// UTF-8 never fails: malformed bytes count as U+FFFD.

// Removes leading and trailing characters of the Unicode whitespace-and-newline set.
std::string_view trimmed(std::string_view text);

// The name folded case- and diacritic-insensitively (decompose, drop combining
// marks, fold case), keeping only ASCII letters and digits: "Çetin" -> "cetin",
// "Yılmaz" -> "ylmaz".
std::string emailLocalPart(std::string_view name);

// Full Unicode lower-casing in the root locale.
std::string lowercased(std::string_view text);

} // namespace pelto
