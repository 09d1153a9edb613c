/*
 * Text helpers on top of ICU: trimming, case mapping and folding, UTF-8 checking and repair, and
 * the reduction of a name to lower-case ASCII letters and digits for an e-mail address. Texts come
 * in and go out as UTF-8; the case helpers take a byte-wise shortcut for pure ASCII and otherwise
 * go through ICU. For e-mail names, emailLocalParts chooses per name between a decomposition with
 * a small letter table and ICU's slower transliterator. ICU counts in int32_t, so text lengths
 * have to fit in that type. No state is kept between calls.
 */
#include "Text.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace pelto {

namespace {

// White_Space plus the line separators that the property already covers
// (U+0085, U+2028, U+2029) — the whitespace-and-newline set.
bool isWhitespaceOrNewline(UChar32 c) {
    return u_isUWhiteSpace(c);
}

bool isASCII(std::string_view text) {
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // as ASCII. An empty text counts as ASCII.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

icu::UnicodeString toUnicode(std::string_view text) {
    // Ill-formed bytes become U+FFFD here instead of failing.
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& unicode) {
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

// Maps ASCII letters through `map`; the fast path of the case helpers, which agree with
// the Unicode rules on ASCII text.
template <class Map> std::string mappedASCII(std::string_view text, Map map) {
    std::string result(text);
    for (char& c : result) {
        c = map(c);
    }
    return result;
}

char asciiLower(char c) {
    // Explicit ranges instead of tolower(), whose answer depends on the C locale.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

// Returns a view into the caller's text, which must outlive it. The bytes C2 A0 20 61 20 (no-break
// space, space, a, space) give start 3 and end 4, so just "a" remains.
std::string_view trimmed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        // Reads a whole code point and makes c negative for an ill-formed sequence. That ends the
        // trimming, so broken bytes are kept; start moves on only once the character has proved to
        // be white space.
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !isWhitespaceOrNewline(c)) {
            break;
        }
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // Steps back no further than start. A text of nothing but white space has start equal to
        // length already, skips this loop and gives an empty view.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !isWhitespaceOrNewline(c)) {
            break;
        }
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

namespace {

const char* localPartRules(SupportedLocale locale) {
    // The German rules come first because they must see the umlauts before Latin-ASCII strips the
    // marks: ä becomes ae, not a.
    return locale == SupportedLocale::german ? "de-ASCII; Any-Latin; Latin-ASCII"
                                             : "Any-Latin; Latin-ASCII";
}

std::unique_ptr<icu::Transliterator> makeTransliterator(const char* rules) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> transliterator(
        icu::Transliterator::createInstance(rules, UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
        // asciiLocalPart turns this null into an empty local part.
        return nullptr;
    }
    return transliterator;
}

// The ASCII letters of a Latin-script name: canonical decomposition (ICU's NFD) with the marks
// dropped, the letters that decomposition keeps spelled out, German umlauts as ae, oe, ue.
// The same as ICU's Latin-ASCII (and de-ASCII) rules for these names, without the 9 ms its
// transliterator registry takes to start, longer than the rest of a one-value run.
std::string latinLocalPart(std::string_view name, SupportedLocale locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) {
        return {};
    }
    // Decomposition splits ü into u and U+0308, so the base letter takes the ASCII branch below
    // and the mark falls into the default case.
    const icu::UnicodeString decomposed =
        nfd->normalize(icu::UnicodeString::fromUTF8(
                           icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))),
                       status);
    if (U_FAILURE(status)) {
        return {};
    }
    const bool german = locale == SupportedLocale::german;
    std::string out;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        // A look at the following code point without consuming it; 0 at the end of the text, which
        // matches no mark.
        const UChar32 next = i < decomposed.length() ? decomposed.char32At(i) : 0;
        if (c < 0x80) {
            // Lowered before the tests, so Ü is treated like ü. "Müller" gives "mueller" in German
            // and "muller" otherwise; spaces and punctuation are dropped.
            const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
                out.push_back(lower);
                // A diaeresis on a, o or u is an e in German spelling.
                if (german && next == 0x0308 && (lower == 'a' || lower == 'o' || lower == 'u')) {
                    out.push_back('e');
                }
            }
            continue;
        }
        switch (c) {
        case 0x0131: // ı
            out += 'i';
            break;
        case 0x00DF: // ß
        case 0x1E9E:
            out += "ss";
            break;
        case 0x00E6: // æ
        case 0x00C6:
            out += "ae";
            break;
        case 0x0153: // œ
        case 0x0152:
            out += "oe";
            break;
        case 0x00F8: // ø
        case 0x00D8:
            out += 'o';
            break;
        case 0x0111: // đ
        case 0x0110:
        case 0x00F0: // ð
        case 0x00D0:
            out += 'd';
            break;
        case 0x0142: // ł
        case 0x0141:
            out += 'l';
            break;
        case 0x00FE: // þ
        case 0x00DE:
            out += "th";
            break;
        case 0x0127: // ħ
        case 0x0126:
            out += 'h';
            break;
        default: // combining marks and anything else without an ASCII letter
            break;
        }
    }
    return out;
}

// Whether every character is of the Latin script or of none (digits, spaces, punctuation).
bool isLatinOrCommon(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // Also true for the negative value of an ill-formed sequence, so broken bytes don't send a
        // name to the transliterator; latinLocalPart later sees them as U+FFFD and drops them.
        if (c < 0x80) {
            continue;
        }
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(c, &status);
        // Combining marks count as inherited, so a name that arrives already decomposed still
        // passes.
        if (U_FAILURE(status) ||
            (script != USCRIPT_LATIN && script != USCRIPT_COMMON && script != USCRIPT_INHERITED)) {
            return false;
        }
    }
    return true;
}

std::string asciiLocalPart(std::string_view name, const icu::Transliterator* transliterator) {
    if (transliterator == nullptr) {
        return {};
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    transliterator->transliterate(text);
    std::string result;
    // Going by UTF-16 unit is enough: surrogate halves lie outside the accepted ranges and are
    // dropped. The result is empty when nothing maps to an ASCII letter or digit.
    for (int32_t i = 0; i < text.length(); ++i) {
        char16_t c = text.charAt(i);
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            result.push_back(static_cast<char>(c));
        }
    }
    return result;
}

} // namespace

std::string emailLocalPart(std::string_view name) {
    // Without a locale the German umlaut spelling is off: ü gives u.
    return emailLocalPart(name, SupportedLocale::englishUS);
}

std::string emailLocalPart(std::string_view name, SupportedLocale locale) {
    // One name in gives exactly one part out, so front() exists; the move takes the string out of
    // the temporary vector.
    return std::move(emailLocalParts({std::string(name)}, locale).front());
}

// The result runs parallel to the names: parts[i] belongs to names[i], and a name without usable
// characters keeps its place as an empty string.
std::vector<std::string> emailLocalParts(const std::vector<std::string>& names,
                                         SupportedLocale locale) {
    // Names in other scripts than Latin get ICU's transliterator.
    std::unique_ptr<icu::Transliterator> anyScript;
    std::vector<std::string> parts;
    parts.reserve(names.size());
    for (const auto& name : names) {
        if (!isLatinOrCommon(name)) {
            // Created at the first name that needs it and shared by the rest of the batch, so
            // purely Latin batches don't pay for it. If creation fails, the next such name tries
            // again.
            if (!anyScript) {
                anyScript = makeTransliterator(localPartRules(locale));
            }
            parts.push_back(asciiLocalPart(name, anyScript.get()));
            continue;
        }
        parts.push_back(latinLocalPart(name, locale));
    }
    return parts;
}

std::string capitalizedFirst(std::string_view text, SupportedLocale locale) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (unicode.isEmpty()) {
        return {};
    }
    // One or two UTF-16 units, so that a surrogate pair is not cut in half.
    const int32_t firstLength = U16_LENGTH(unicode.char32At(0));
    icu::UnicodeString first = unicode.tempSubString(0, firstLength);
    const icu::Locale rules(locale == SupportedLocale::turkish  ? "tr"
                            : locale == SupportedLocale::german ? "de"
                                                                : "en");
    // Upper-casing may lengthen the text (ß becomes SS), which is why the first character is
    // mapped on its own and the rest appended afterwards, unchanged.
    first.toUpper(rules);
    std::string out;
    first.append(unicode.tempSubString(firstLength)).toUTF8String(out);
    return out;
}

std::string lowercased(std::string_view text) {
    if (isASCII(text)) {
        return mappedASCII(text, asciiLower);
    }
    icu::UnicodeString unicode = toUnicode(text);
    unicode.toLower(icu::Locale::getRoot());
    return toUTF8(unicode);
}

std::string uppercased(std::string_view text) {
    if (isASCII(text)) {
        return mappedASCII(text, asciiUpper);
    }
    icu::UnicodeString unicode = toUnicode(text);
    // Full case mapping, so the result can be longer than the input: "straße" becomes "STRASSE".
    unicode.toUpper(icu::Locale::getRoot());
    return toUTF8(unicode);
}

// Folds one code point to one code point, so ß stays ß and "Straße" does not match "STRASSE".
std::string caseFolded(std::string_view text) {
    if (isASCII(text)) {
        return mappedASCII(text, asciiLower);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string result;
    result.reserve(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            // The append macro below does no checking and needs a valid code point, so ill-formed
            // input is replaced first.
            c = 0xFFFD;
        }
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t written = 0;
        // Folding can change the byte length: Ⱥ (U+023A) takes two bytes, its folded form U+2C65
        // three. The reserve above is therefore only an estimate.
        U8_APPEND_UNSAFE(buffer, written, u_foldCase(c, U_FOLD_CASE_DEFAULT));
        result.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(written));
    }
    return result;
}

bool isValidUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        // Eight ASCII bytes at a time: pasted text is mostly ASCII.
        if (i + 8 <= length) {
            std::uint64_t word;
            // Copied because bytes + i need not be aligned for a 64-bit read. The mask picks the
            // top bit of each byte, so byte order doesn't matter.
            std::memcpy(&word, bytes + i, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        // Reached near the end of the text or when the next eight bytes hold a non-ASCII one;
        // after each single character the loop tries a whole word again.
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        // Rejects overlong forms, encoded surrogates and a sequence cut off by the end of the
        // text.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

std::string validUTF8(std::string_view text) {
    if (isValidUTF8(text)) {
        return std::string(text);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string result;
    // A replacement takes three bytes and may stand for a single one, hence the spare room; the
    // string still grows if there are many.
    result.reserve(text.size() + 16);
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            // U+FFFD in UTF-8, once for each ill-formed sequence: 'a', 0xFF, 'b' grows from three
            // bytes to five.
            result.append("\xEF\xBF\xBD");
        } else {
            // Well-formed characters are copied as their original bytes, with no re-encoding.
            result.append(
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return result;
}

} // namespace pelto
