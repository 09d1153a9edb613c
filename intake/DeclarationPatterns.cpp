#include "DeclarationPatterns.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>

namespace pelto {

namespace {

struct CodePoint {
    UChar32 value;
    std::size_t end; // the byte after it
};

// The code point that starts at byte `position` (< text.size()); a broken sequence reads as
// U+FFFD, as a Unicode text reader shows it.
CodePoint codePointAt(std::string_view text, std::size_t position) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto index = static_cast<std::int32_t>(position);
    UChar32 c;
    U8_NEXT(bytes, index, static_cast<std::int32_t>(text.size()), c);
    return {c < 0 ? 0xFFFD : c, static_cast<std::size_t>(index)};
}

// The code point that ends at byte `end` (> 0), and where it starts.
CodePoint codePointBefore(std::string_view text, std::size_t end) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto index = static_cast<std::int32_t>(end);
    UChar32 c;
    U8_PREV(bytes, 0, index, c);
    return {c < 0 ? 0xFFFD : c, static_cast<std::size_t>(index)};
}

bool isSpace(UChar32 c) {
    return u_isUWhiteSpace(c);
}

// Letters, marks, decimal digits, connector punctuation and the two joiners.
bool isWordCharacter(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
           (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0 || c == 0x200C ||
           c == 0x200D;
}

// Combining marks and format characters belong to the character before them: no word
// boundary falls in front of one.
bool joinsPrevious(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND) || u_charType(c) == U_FORMAT_CHAR;
}

bool isWordBoundary(std::string_view text, std::size_t position) {
    bool wordAfter = false;
    if (position < text.size()) {
        const UChar32 c = codePointAt(text, position).value;
        if (joinsPrevious(c)) {
            return false;
        }
        wordAfter = isWordCharacter(c);
    }
    bool wordBefore = false;
    while (position > 0) {
        const CodePoint previous = codePointBefore(text, position);
        if (!joinsPrevious(previous.value)) {
            wordBefore = isWordCharacter(previous.value);
            break;
        }
        position = previous.end;
    }
    return wordAfter != wordBefore;
}

std::size_t skipSpaces(std::string_view text, std::size_t position) {
    while (position < text.size()) {
        const CodePoint c = codePointAt(text, position);
        if (!isSpace(c.value)) {
            break;
        }
        position = c.end;
    }
    return position;
}

// "\s+": where the run of spaces at `position` ends, if there is one.
std::optional<std::size_t> skipSomeSpaces(std::string_view text, std::size_t position) {
    const std::size_t end = skipSpaces(text, position);
    return end > position ? std::optional(end) : std::nullopt;
}

// Where `word` (lowercase ASCII) ends when the text at `position` is that word under full case
// folding ("claß" is "class"); a character whose folding runs past the word's end is no match.
std::optional<std::size_t> matchWord(std::string_view text, std::size_t position,
                                     std::string_view word) {
    std::size_t matched = 0;
    while (matched < word.size()) {
        if (position >= text.size()) {
            return std::nullopt;
        }
        const CodePoint c = codePointAt(text, position);
        position = c.end;
        if (c.value < 0x80) {
            const auto lower =
                static_cast<char>(c.value >= 'A' && c.value <= 'Z' ? c.value + 32 : c.value);
            if (lower != word[matched++]) {
                return std::nullopt;
            }
            continue;
        }
        std::array<UChar, 4> source{};
        std::int32_t sourceLength = 0;
        U16_APPEND_UNSAFE(source.data(), sourceLength, c.value);
        std::array<UChar, 8> folded{};
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t foldedLength =
            u_strFoldCase(folded.data(), static_cast<std::int32_t>(folded.size()), source.data(),
                          sourceLength, U_FOLD_CASE_DEFAULT, &status);
        if (U_FAILURE(status)) {
            return std::nullopt;
        }
        for (std::int32_t i = 0; i < foldedLength; ++i) {
            if (matched == word.size() || folded[std::size_t(i)] != UChar(word[matched++])) {
                return std::nullopt;
            }
        }
    }
    return position;
}

// Letters match without regard to case, which adds the long s (ſ) and the Kelvin sign (K).
bool isNameStart(UChar32 c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == 0x017F ||
           c == 0x212A;
}

bool isDigit(UChar32 c) {
    return c >= '0' && c <= '9';
}

// [A-Za-z_][A-Za-z0-9_<extra>]*: where the name at `position` ends, if one starts there.
std::optional<std::size_t> matchName(std::string_view text, std::size_t position,
                                     std::string_view extra) {
    if (position >= text.size()) {
        return std::nullopt;
    }
    const CodePoint first = codePointAt(text, position);
    if (!isNameStart(first.value)) {
        return std::nullopt;
    }
    position = first.end;
    while (position < text.size()) {
        const CodePoint c = codePointAt(text, position);
        if (!isNameStart(c.value) && !isDigit(c.value) &&
            (c.value >= 0x80 || extra.find(static_cast<char>(c.value)) == std::string_view::npos)) {
            break;
        }
        position = c.end;
    }
    return position;
}

// ^\s*CREATE\s+TABLE: where "TABLE" ends.
std::optional<std::size_t> matchCreateTableWords(std::string_view text) {
    auto position = matchWord(text, skipSpaces(text, 0), "create");
    if (position) {
        position = skipSomeSpaces(text, *position);
    }
    return position ? matchWord(text, *position, "table") : std::nullopt;
}

// ([`"\[]?[A-Za-z_][A-Za-z0-9_.$]*[`"\]]?)\s*\((.*)\)\s*;?\s*$ from `position` to the end.
std::optional<CreateTableMatch> matchNameAndColumns(std::string_view text, std::size_t position) {
    const std::size_t nameStart = position;
    if (position < text.size() &&
        std::string_view("`\"[").find(text[position]) != std::string_view::npos) {
        ++position;
    }
    const auto nameEnd = matchName(text, position, ".$");
    if (!nameEnd) {
        return std::nullopt;
    }
    position = *nameEnd;
    if (position < text.size() &&
        std::string_view("`\"]").find(text[position]) != std::string_view::npos) {
        ++position;
    }
    const std::string_view tableName = text.substr(nameStart, position - nameStart);
    position = skipSpaces(text, position);
    if (position >= text.size() || text[position] != '(') {
        return std::nullopt;
    }
    // The greedy column list ends at the last ")", which only spaces and one ";" may follow.
    auto spacesBefore = [&](std::size_t back) {
        while (back > position + 1) {
            const CodePoint c = codePointBefore(text, back);
            if (!isSpace(c.value)) {
                break;
            }
            back = c.end;
        }
        return back;
    };
    std::size_t end = spacesBefore(text.size());
    if (end > position + 1 && text[end - 1] == ';') {
        end = spacesBefore(end - 1);
    }
    if (end <= position + 1 || text[end - 1] != ')') {
        return std::nullopt;
    }
    return CreateTableMatch{tableName, text.substr(position + 1, end - 1 - (position + 1))};
}

} // namespace

bool startsWithCreateTable(std::string_view text) {
    const auto end = matchCreateTableWords(text);
    return end && isWordBoundary(text, *end);
}

bool mentionsTypeDeclaration(std::string_view text) {
    static constexpr std::string_view keywords[] = {"interface", "type", "class"};
    for (std::size_t position = 0; position < text.size();
         position = codePointAt(text, position).end) {
        // Only i, t and c (in either case) start a keyword among the ASCII characters; the others
        // are checked in full, as some fold into several letters.
        if (const auto byte = static_cast<unsigned char>(text[position]); byte < 0x80) {
            const auto lower = static_cast<char>(byte | 0x20);
            if (lower != 'i' && lower != 't' && lower != 'c') {
                continue;
            }
        }
        if (!isWordBoundary(text, position)) {
            continue;
        }
        for (std::string_view keyword : keywords) {
            auto end = matchWord(text, position, keyword);
            if (end) {
                end = skipSomeSpaces(text, *end);
            }
            if (end) {
                end = matchName(text, *end, "");
            }
            if (end && isWordBoundary(text, *end)) {
                return true;
            }
        }
    }
    return false;
}

std::optional<CreateTableMatch> matchCreateTable(std::string_view text) {
    const auto tableEnd = matchCreateTableWords(text);
    if (!tableEnd) {
        return std::nullopt;
    }
    const auto nameStart = skipSomeSpaces(text, *tableEnd);
    if (!nameStart) {
        return std::nullopt;
    }
    // IF NOT EXISTS is optional: where the rest does not follow it, "IF" may be the table's name.
    auto position = matchWord(text, *nameStart, "if");
    for (std::string_view word : {"not", "exists"}) {
        if (position) {
            position = skipSomeSpaces(text, *position);
        }
        if (position) {
            position = matchWord(text, *position, word);
        }
    }
    if (position) {
        position = skipSomeSpaces(text, *position);
    }
    if (position) {
        if (auto match = matchNameAndColumns(text, *position)) {
            return match;
        }
    }
    return matchNameAndColumns(text, *nameStart);
}

} // namespace pelto
