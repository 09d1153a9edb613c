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

// Full Unicode upper-casing in the root locale ("straße" -> "STRASSE").
std::string uppercased(std::string_view text);

// Simple Unicode case folding, code point by code point: two texts that differ only in
// case fold to the same text. For case-insensitive equality, not for display.
std::string caseFolded(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool isValidUTF8(std::string_view text);

// The text with every maximal ill-formed byte sequence replaced by U+FFFD; well-formed
// text comes back unchanged.
std::string validUTF8(std::string_view text);

} // namespace pelto
