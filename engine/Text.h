#pragma once

#include "SupportedLocale.h"

#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// Text helpers on UTF-8 that follow the Unicode rules (through ICU). Invalid
// UTF-8 never fails: malformed bytes count as U+FFFD.

// Removes leading and trailing characters of the Unicode whitespace-and-newline set.
std::string_view trimmed(std::string_view text);

// The name in ASCII letters and digits, lower-cased: Latin letters decomposed (ICU's NFD) without
// their marks, the letters without decomposition spelled out, other scripts transliterated by
// ICU (Any-Latin, Latin-ASCII): "Çetin" -> "cetin", "Yılmaz" -> "yilmaz", "Müller" -> "muller".
std::string emailLocalPart(std::string_view name);
// The same with the locale's own spelling rules first: in German "Müller" -> "mueller" and
// "Groß" -> "gross" (as ICU's de-ASCII spells them), as German addresses do.
std::string emailLocalPart(std::string_view name, SupportedLocale locale);
// emailLocalPart(name, locale) of each name; ICU's transliterator is made only for a name in
// another script than Latin (it takes milliseconds to start).
std::vector<std::string> emailLocalParts(const std::vector<std::string>& names,
                                         SupportedLocale locale);

// The text with its first character in title case by the locale's rules ("ışık" -> "Işık" in
// Turkish, "istanbul" -> "İstanbul").
std::string capitalizedFirst(std::string_view text, SupportedLocale locale);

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
