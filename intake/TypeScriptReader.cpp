/*
 * Turns lines of TypeScript members into fields, each with a rough value kind taken from words in
 * its type text and a structured declaration of that type. The text is walked line by line; the
 * first line with a colon triggers a parse of the whole text (and of the context, if it differs)
 * into a masked copy, a brace table and an index of named types. The line helpers find a member's
 * name and type text, whose position in the text is then handed over as a byte range. From that
 * range the declaration reader recurses through unions, objects, arrays and named types, switching
 * to the text that defines a name while it reads there. Byte positions tie the steps together, so
 * line views must point into the very text that was parsed.
 */
#include "TypeScriptReader.h"

#include "DeclarationPatterns.h"
#include "engine/Text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace pelto {

namespace {

// Given to each field made here, whether it comes from a line, from a nested object or from an
// array's element.
constexpr double memberConfidence = 0.8;

// ---------------------------------------------------------------------------------------
// The line reader

// Newline characters that end a TypeScript line: LF, VT, FF, CR, NEL, LS and PS. Returns the
// byte length of the one at `position`, or 0.
std::size_t newlineLength(std::string_view text, std::size_t position) {
    // The caller keeps `position` inside the text, as the byte is read without a check. The cast
    // matters where char is signed: bytes from 0x80 up would otherwise compare as negative
    // numbers.
    const auto byte = static_cast<unsigned char>(text[position]);
    // CR and LF are counted one by one, so a CR LF pair ends two lines. The second is empty, has
    // no colon and is skipped by memberFields.
    if (byte >= 0x0A && byte <= 0x0D) {
        return 1;
    }
    const std::string_view rest = text.substr(position);
    if (rest.starts_with("\xC2\x85")) {
        return 2;
    }
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
        return 3;
    }
    return 0;
}

// `characters` is a set, not a word. The result is a view into the same bytes, which memberFields
// relies on to turn a type text back into a position; a text made of nothing but the set gives an
// empty view with a null pointer instead.
std::string_view strippedOf(std::string_view text, std::string_view characters) {
    const std::size_t start = text.find_first_not_of(characters);
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(characters) - start + 1);
}

// ASCII letters only: a byte of a multi-byte UTF-8 character is no part of a name, here or in
// isIdentifierCharacter.
bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

bool isIdentifierCharacter(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// ^[A-Za-z_$][A-Za-z0-9_$-]*$
bool isMemberName(std::string_view name) {
    if (name.empty() || !isNameStart(name.front())) {
        return false;
    }
    // A hyphen is allowed after the first character, so a name written in quotes such as 'data-id'
    // still counts once memberOfLine has removed the quotes. "2fa" does not, because of its first
    // character.
    for (char c : name.substr(1)) {
        if (!isIdentifierCharacter(c) && c != '-') {
            return false;
        }
    }
    return true;
}

// Both views point into the line they were read from and live no longer than its text.
struct MemberLine {
    std::string_view name;
    // The type text after the colon, as the line gives it (default value included).
    std::string_view typeText;
    bool isOptional = false;
};

// Reads one line by its shape alone. For `readonly id?: number; // key` the comment is cut, the
// line splits at the first colon into "readonly id?" and "number;", the modifier goes, the "?"
// marks the member optional, and the name is "id". The ";" stays on the type text and is removed
// by lineSourceType or readMember.
std::optional<MemberLine> memberOfLine(std::string_view line) {
    line = strippedOf(trimmed(line), ",;");
    // The lines of a block comment often start with "*", and a line starting with "}" closes
    // something opened earlier; text after either would otherwise pass for a member as soon as it
    // held a colon.
    if (line.empty() || line.starts_with("//") || line.starts_with("*") || line.starts_with("/*") ||
        line.starts_with("}")) {
        return std::nullopt;
    }
    if (line.find(':') == std::string_view::npos) {
        return std::nullopt;
    }
    if (const std::size_t comment = line.find("//"); comment != std::string_view::npos) {
        line = trimmed(line.substr(0, comment));
    }
    // Split at the first colon that has text before it; leading colons give nothing.
    const std::size_t nameStart = line.find_first_not_of(':');
    if (nameStart == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t colon = line.find(':', nameStart);
    // The colon found before the comment was cut may have been inside that comment, so its absence
    // is tested again. A colon at the very end has no type after it.
    if (colon == std::string_view::npos || colon + 1 == line.size()) {
        return std::nullopt;
    }
    std::string_view name = trimmed(line.substr(nameStart, colon - nameStart));
    const std::string_view typeText = trimmed(line.substr(colon + 1));
    // Methods stop here: `get(id: string): Item` splits at the parameter's colon, leaving the name
    // "get(id".
    if (name.find_first_of("()") != std::string_view::npos) {
        return std::nullopt;
    }
    // Each modifier once, in this order: "public readonly x" keeps "readonly".
    static constexpr std::string_view modifiers[] = {"readonly",  "public", "private",
                                                     "protected", "static", "declare"};
    for (std::string_view modifier : modifiers) {
        // The space is required so that names which merely begin with a modifier, such as
        // "publicId", stay whole. The size test comes first and keeps the index of that space
        // inside the name.
        if (name.size() > modifier.size() && name.starts_with(modifier) &&
            name[modifier.size()] == ' ') {
            name = trimmed(name.substr(modifier.size() + 1));
        }
    }
    // A name holds no "?": one there marks the member optional.
    const bool isOptional = name.find('?') != std::string_view::npos;
    name = strippedOf(name, "`\"'?!. ");
    // This also rejects index signatures: `[key: string]: number` gives the name "[key", which
    // starts with a bracket.
    if (!isMemberName(name)) {
        return std::nullopt;
    }
    return MemberLine{name, typeText, isOptional};
}

// The type without a default value: the first non-empty piece between "=" characters.
std::optional<std::string> lineSourceType(std::string_view typeText) {
    const std::size_t start = typeText.find_first_not_of('=');
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    // When no "=" follows, the length is npos minus `start`, which is larger than the rest, and
    // substr shortens it to the end. For "number = 5" the piece is "number ", returned without its
    // space.
    const std::string_view piece = typeText.substr(start, typeText.find('=', start) - start);
    return std::string(strippedOf(piece, " ;,\n\t"));
}

// ---------------------------------------------------------------------------------------
// The declarations of the text: structure without comments and string contents

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A half-open span of byte positions in one TypeSource. It carries no link to that source, so a
// range must be read with the source it came from; the same numbers in another text mean something
// else.
struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;

    bool empty() const { return begin >= end; }
};

// One text read for its declarations. `code` is the text with comments blanked; `masked`
// blanks string contents too (the quotes stay), so brackets and words in them do not count.
// Both keep every byte position, so a range of one is the same range of the other.
class TypeSource {
public:
    // The order is fixed: braces are matched on the masked text, and finding declarations needs
    // both the masked text and the brace table. Nothing changes after construction, so views from
    // `code` and pointers from `definition` hold as long as the object does.
    explicit TypeSource(std::string_view text)
        : code_(text)
        , masked_(text) {
        blankCommentsAndStrings();
        matchBraces();
        findDeclarations();
    }

    std::string_view code(Range range) const {
        return std::string_view(code_).substr(range.begin, range.end - range.begin);
    }
    char maskedAt(std::size_t position) const { return masked_[position]; }

    Range trimmedRange(Range range) const {
        // Tests the masked copy, where comments and string contents are spaces. Comments at the
        // edges are therefore trimmed with the white space, while a closed string is kept whole
        // because its quotes stop the trimming.
        while (range.begin < range.end && isSpace(masked_[range.begin])) {
            ++range.begin;
        }
        while (range.end > range.begin && isSpace(masked_[range.end - 1])) {
            --range.end;
        }
        return range;
    }

    // The "}" that closes the "{" at `open`, if it is closed.
    std::optional<std::size_t> closingBrace(std::size_t open) const {
        // The binary search works because matchBraces records the braces from left to right, which
        // leaves them sorted by opening position. A position that holds no "{" gives nothing, as
        // does a brace that is never closed.
        const auto found =
            std::lower_bound(braces_.begin(), braces_.end(), open,
                             [](const std::pair<std::size_t, std::size_t>& pair,
                                std::size_t position) { return pair.first < position; });
        if (found == braces_.end() || found->first != open || found->second == npos) {
            return std::nullopt;
        }
        return found->second;
    }

    // The pieces of `range` between `separators` outside brackets and strings (and, with
    // `atLineEnds`, between lines outside brackets), trimmed, empty ones dropped.
    std::vector<Range> split(Range range, std::string_view separators, bool atLineEnds) const {
        // In "m: Map<string, number>; n: { a: string; b: string }" split at ";," the comma and the
        // inner semicolon lie at depth 1, so two pieces come out. Dropping empty pieces lets a
        // union start with "|" and lets a list end with a comma.
        std::vector<Range> pieces;
        int depth = 0;
        std::size_t start = range.begin;
        auto close = [&](std::size_t end) {
            const Range piece = trimmedRange({start, end});
            if (!piece.empty()) {
                pieces.push_back(piece);
            }
        };
        for (std::size_t i = range.begin; i < range.end; ++i) {
            const char c = masked_[i];
            if (c == '(' || c == '[' || c == '{' || c == '<') {
                ++depth;
            } else if (c == ')' || c == ']' || c == '}' || (c == '>' && !isArrow(i))) {
                // All bracket kinds share one depth. Stopping at 0 keeps a stray closer from
                // making the depth negative, which would hide the separators after it. The ">" of
                // an arrow closes nothing.
                depth = std::max(0, depth - 1);
            } else if (depth == 0 && (separators.find(c) != std::string_view::npos ||
                                      (atLineEnds && (c == '\n' || c == '\r')))) {
                close(i);
                start = i + 1;
            }
        }
        close(range.end);
        return pieces;
    }

    // The range without a default value: cut at the first "=" outside brackets that is no
    // arrow ("=>").
    Range withoutDefault(Range range) const {
        int depth = 0;
        for (std::size_t i = range.begin; i < range.end; ++i) {
            const char c = masked_[i];
            if (c == '(' || c == '[' || c == '{' || c == '<') {
                ++depth;
            } else if (c == ')' || c == ']' || c == '}' || (c == '>' && !isArrow(i))) {
                // In "(a: number) => void = noop" the first "=" is followed by ">" and passed, and
                // the arrow's ">" is not counted as a closer. The second "=" is at depth 0, so the
                // range ends after "void".
                depth = std::max(0, depth - 1);
            } else if (c == '=' && depth == 0 && (i + 1 >= range.end || masked_[i + 1] != '>')) {
                return trimmedRange({range.begin, i});
            }
        }
        return trimmedRange(range);
    }

    struct Definition {
        // An interface's, class's or enum's body between its braces, or a type alias's type
        // text.
        Range range;
        // False for an enum as well as for an alias: just interface and class bodies set it, so a
        // reader has to test `isEnum` before it takes the range for an alias's type text.
        bool isBody = false;
        bool isEnum = false;
        // The types an interface or class extends ("extends A, B<C>"), as written.
        Range bases;
    };

    // Null when the text does not define the name. The pointer is into the map, which no method
    // changes once the constructor is done.
    const Definition* definition(std::string_view name) const {
        const auto found = definitions_.find(std::string(name));
        return found == definitions_.end() ? nullptr : &found->second;
    }

private:
    static constexpr std::size_t npos = std::string::npos;

    bool isArrow(std::size_t position) const {
        return position > 0 && masked_[position - 1] == '=';
    }

    // Walks the text once and overwrites bytes in place, never inserting or removing any, which is
    // what keeps positions equal in both copies. Comments and strings are handled together because
    // each can contain the other's opening characters.
    void blankCommentsAndStrings() {
        const std::size_t size = code_.size();
        for (std::size_t i = 0; i < size;) {
            const char c = code_[i];
            if (c == '/' && i + 1 < size && code_[i + 1] == '/') {
                // Stops before the line end and leaves it in place, so the member on the next line
                // remains separate.
                for (; i < size && code_[i] != '\n' && code_[i] != '\r'; ++i) {
                    code_[i] = masked_[i] = ' ';
                }
            } else if (c == '/' && i + 1 < size && code_[i + 1] == '*') {
                const std::size_t end = code_.find("*/", i + 2);
                const std::size_t stop = end == npos ? size : end + 2;
                for (; i < stop; ++i) {
                    // Line feeds survive inside block comments, as members may be separated by
                    // nothing but a line end.
                    if (code_[i] != '\n') {
                        code_[i] = masked_[i] = ' ';
                    }
                }
            } else if (c == '\'' || c == '"' || c == '`') {
                // Quotes stay; a quote or double quote string ends at the line's end at latest.
                std::size_t j = i + 1;
                for (; j < size && code_[j] != c; ++j) {
                    if (c != '`' && (code_[j] == '\n' || code_[j] == '\r')) {
                        break;
                    }
                    // A backslash and the character after it are blanked as a pair, so in 'it\'s'
                    // the escaped quote is not compared with the opening one and the string ends
                    // at the last quote.
                    if (code_[j] == '\\' && j + 1 < size) {
                        masked_[j++] = ' ';
                    }
                    masked_[j] = ' ';
                }
                // Goes on after the closing quote, or at the line end where an unclosed string was
                // given up. A lone apostrophe thus masks the remainder of its own line and no
                // more.
                i = j < size && code_[j] == c ? j + 1 : j;
            } else {
                ++i;
            }
        }
    }

    // Every "{" with its "}" (npos when never closed), in one pass.
    void matchBraces() {
        // A stack of indexes into `braces_`, not of positions: entries are added when a brace
        // opens, which keeps them sorted, and completed when it closes. "{a{b}" gives (0, npos)
        // and (2, 4). A "}" with nothing open is ignored.
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < masked_.size(); ++i) {
            if (masked_[i] == '{') {
                open.push_back(braces_.size());
                braces_.emplace_back(i, npos);
            } else if (masked_[i] == '}' && !open.empty()) {
                braces_[open.back()].second = i;
                open.pop_back();
            }
        }
    }

    std::size_t skipSpaces(std::size_t position) const {
        while (position < masked_.size() && isSpace(masked_[position])) {
            ++position;
        }
        return position;
    }

    std::size_t identifierEnd(std::size_t position) const {
        while (position < masked_.size() && isIdentifierCharacter(masked_[position])) {
            ++position;
        }
        return position;
    }

    // Where a type alias's text ends: a ";" outside brackets, a closing bracket of an
    // enclosing block, or a line end after some text when the next line does not go on with
    // "|" or "&".
    std::size_t aliasEnd(std::size_t position) const {
        // For "= 'x'" followed by a line "| 'y'" and a line "type B", the first line end is passed
        // because the next text starts with "|", and the second ends the alias because it starts
        // with "t". `last` is the latest character that is not white space: while it is 0 the type
        // has not begun, and after an operator such as "|" the type must continue on the next
        // line.
        int depth = 0;
        char last = 0;
        for (std::size_t i = position; i < masked_.size(); ++i) {
            const char c = masked_[i];
            if (c == '(' || c == '[' || c == '{' || c == '<') {
                ++depth;
            } else if (c == ')' || c == ']' || c == '}') {
                if (depth == 0) {
                    return i;
                }
                --depth;
            } else if (c == '>' && !isArrow(i)) {
                depth = std::max(0, depth - 1);
            } else if (c == ';' && depth == 0) {
                return i;
            } else if ((c == '\n' || c == '\r') && depth == 0 && last != 0 &&
                       std::string_view("|&=,:").find(last) == std::string_view::npos) {
                const std::size_t next = skipSpaces(i);
                if (next >= masked_.size() || (masked_[next] != '|' && masked_[next] != '&')) {
                    return i;
                }
            }
            if (!isSpace(c)) {
                last = c;
            }
        }
        return masked_.size();
    }

    // interface Name … { body }, class Name … { body }, enum Name { body } and type Name<…> =
    // text; the first definition of a name counts. A body is passed over: what it holds are
    // members.
    void findDeclarations() {
        std::size_t nextBrace = npos;
        // Larger than any name's end, so the first head always searches. After a search that found
        // nothing, this holds where it began, and since later heads lie further on, none of them
        // searches again.
        std::size_t nextBraceFrom = masked_.size() + 1;
        for (std::size_t i = 0; i < masked_.size();) {
            // A keyword counts only at the start of a word: without the look at the previous
            // character, the "type" in "9type" would open a declaration.
            if (!isNameStart(masked_[i]) || (i > 0 && isIdentifierCharacter(masked_[i - 1]))) {
                ++i;
                continue;
            }
            const std::size_t wordEnd = identifierEnd(i);
            const std::string_view word = std::string_view(masked_).substr(i, wordEnd - i);
            const bool isType = word == "type";
            const bool isEnum = word == "enum";
            if (!isType && !isEnum && word != "interface" && word != "class") {
                i = wordEnd;
                continue;
            }
            const std::size_t nameStart = skipSpaces(wordEnd);
            const std::size_t nameEnd = identifierEnd(nameStart);
            // White space and a name must follow the keyword. A member called "type", as in "type:
            // string", fails here because a colon comes next, and so does a class without a name.
            if (nameStart == wordEnd || nameEnd == nameStart || !isNameStart(masked_[nameStart])) {
                i = wordEnd;
                continue;
            }
            const std::string name = masked_.substr(nameStart, nameEnd - nameStart);
            if (isType) {
                std::size_t position = skipSpaces(nameEnd);
                // Skips type parameters to the ">" that matches the first "<", so defaults inside
                // them, as in "Box<T = string>", are not taken for the alias's own "=". If they
                // are never closed, the position passes the end of the text and the next test
                // fails.
                if (position < masked_.size() && masked_[position] == '<') {
                    int depth = 0;
                    for (; position < masked_.size(); ++position) {
                        if (masked_[position] == '<') {
                            ++depth;
                        } else if (masked_[position] == '>' && !isArrow(position) && --depth == 0) {
                            break;
                        }
                    }
                    position = skipSpaces(position + 1);
                }
                if (position + 1 < masked_.size() && masked_[position] == '=' &&
                    masked_[position + 1] != '>') {
                    const std::size_t end = aliasEnd(position + 1);
                    definitions_.try_emplace(name,
                                             Definition{{position + 1, end}, false, false, {}});
                    i = end;
                    continue;
                }
                i = nameEnd;
                continue;
            }
            // Where the next "{" or ";" is: found once for all heads before it, so a text of
            // many heads without bodies is read in one pass.
            if (nextBrace == npos ? nextBraceFrom > nameEnd : nextBrace < nameEnd) {
                nextBrace = masked_.find_first_of("{;", nameEnd);
                nextBraceFrom = nameEnd;
            }
            const std::size_t open = nextBrace;
            // A ";" before any "{" means that the head has no body, and the next brace belongs to
            // something else.
            if (open == npos || masked_[open] == ';') {
                i = nameEnd;
                continue;
            }
            // A body that is never closed reaches to the end of the text, so a declaration that
            // was cut off still gives the members it has.
            const std::size_t close = closingBrace(open).value_or(masked_.size());
            Range bases;
            const std::string_view head = std::string_view(masked_).substr(nameEnd, open - nameEnd);
            // For "class A extends B<C> implements D" the bases are the text between the two
            // words, "B<C>" with its spaces; 7 is the length of "extends". Without "implements"
            // the find gives npos and min picks the end of the head.
            if (const std::size_t extends = head.find("extends");
                !isEnum && extends != std::string_view::npos) {
                const std::size_t implements = head.find("implements", extends);
                bases = {nameEnd + extends + 7, nameEnd + std::min(implements, head.size())};
            }
            definitions_.try_emplace(name, Definition{{open + 1, close}, !isEnum, isEnum, bases});
            // Continuing at the closing brace keeps words inside the body, such as a member named
            // "type", from being tested as keywords.
            i = close;
        }
    }

    std::string code_;
    std::string masked_;
    // Opening and closing position of each "{", sorted by the opening one; npos as the second
    // marks a brace that stays open.
    std::vector<std::pair<std::size_t, std::size_t>> braces_;
    std::unordered_map<std::string, Definition> definitions_;
};

// ---------------------------------------------------------------------------------------
// Type texts as declarations

class DeclarationReader {
public:
    // Named types are looked up in `source`, then in `context` (the file a declaration was
    // cut from), which may be null.
    DeclarationReader(const TypeSource& source, const TypeSource* context)
        : source_(&source)
        , context_(context) {}

    // The members of an object type's body.
    std::vector<ParsedField> members(Range body, int depth) {
        // An empty list past the depth limit, which leaves the enclosing object declared by its
        // kind alone. Pieces that `member` cannot read, such as methods, are skipped without
        // ending the list.
        std::vector<ParsedField> fields;
        if (depth > maxDeclarationDepth) {
            return fields;
        }
        for (const Range piece : source_->split(body, ";,", true)) {
            if (budget_ == 0) {
                break;
            }
            if (auto field = member(piece, depth)) {
                --budget_;
                fields.push_back(std::move(*field));
            }
        }
        return fields;
    }

    // Sorts the alternatives of a union into null, literals and other types, then decides from
    // what is there. "'a' | 'b' | null" becomes nullable text with the values a and b; "string"
    // has one other type and is passed to `single`; "string | number" declares no kind. A lone
    // "null" has neither literals nor other types and yields just the nullable mark.
    FieldDeclaration typeDeclaration(Range range, const std::string& name, int depth) {
        FieldDeclaration declaration;
        range = unparenthesised(range);
        if (range.empty() || depth > maxDeclarationDepth) {
            return declaration;
        }
        bool nullable = false;
        std::vector<std::string> strings;
        std::vector<std::string> numbers;
        std::vector<std::string> booleans;
        std::vector<Range> others;
        for (Range alternative : source_->split(range, "|", false)) {
            alternative = unparenthesised(alternative);
            const std::string_view text = source_->code(alternative);
            if (text == "null" || text == "undefined") {
                nullable = true;
            } else if (auto literal = stringLiteral(text)) {
                strings.push_back(std::move(*literal));
            } else if (isNumberLiteral(text)) {
                numbers.emplace_back(text);
            } else if (text == "true" || text == "false") {
                booleans.emplace_back(text);
            } else {
                others.push_back(alternative);
            }
        }
        const bool hasLiterals = !strings.empty() || !numbers.empty() || !booleans.empty();
        if (others.empty() && hasLiterals) {
            if (numbers.empty() && booleans.empty()) {
                declaration.kind = DeclaredKind::text;
                declaration.typeName = "string";
            } else if (strings.empty() && booleans.empty()) {
                // "1 | 2" is an integer, while "1 | 2.5" is real because one spelling has a point.
                // The test is on the text; no value is parsed.
                const bool integral = std::all_of(numbers.begin(), numbers.end(), [](auto& n) {
                    return n.find_first_of(".eE") == std::string::npos;
                });
                declaration.kind = integral ? DeclaredKind::integer : DeclaredKind::real;
                declaration.typeName = "number";
            } else if (strings.empty() && numbers.empty()) {
                declaration.kind = DeclaredKind::boolean;
                declaration.typeName = "boolean";
            }
            // Strings come first, then numbers, then booleans, each in the order of the source and
            // without repeats: "'a' | 1 | 'b' | 'a'" gives a, b, 1. When the literals are of
            // different sorts, the values are kept although no kind was set above.
            for (auto* list : {&strings, &numbers, &booleans}) {
                for (auto& value : *list) {
                    if (std::find(declaration.enumValues.begin(), declaration.enumValues.end(),
                                  value) == declaration.enumValues.end()) {
                        declaration.enumValues.push_back(std::move(value));
                    }
                }
            }
            // "true | false" allows all a boolean can hold, so it is a plain boolean; "true" alone
            // keeps its one value.
            if (declaration.kind == DeclaredKind::boolean && declaration.enumValues.size() == 2) {
                declaration.enumValues.clear();
            }
        } else if (others.size() == 1 && !hasLiterals) {
            declaration = single(others.front(), name, depth);
        } else if (!others.empty()) {
            // A union of several types declares a kind only when they all are of one kind
            // (`string | 'auto'` is text); its values are not limited to the literals.
            FieldDeclaration first = single(others.front(), name, depth);
            const DeclaredKind kind = first.kind;
            // Literals must fit the kind of the first other type: "string | 'auto'" passes and
            // "string | 1" does not. The remaining types are then read for their kind alone, and
            // the first one's declaration stands for the whole union.
            bool oneKind = (numbers.empty() || kind == DeclaredKind::real) &&
                           (strings.empty() || kind == DeclaredKind::text) &&
                           (booleans.empty() || kind == DeclaredKind::boolean);
            for (std::size_t i = 1; oneKind && i < others.size(); ++i) {
                oneKind = single(others[i], name, depth).kind == kind;
            }
            if (oneKind) {
                declaration = std::move(first);
            }
        }
        // Done last because the branches above may replace the whole declaration, and only ever
        // set to true, so that a nullable alias stays nullable when this union does not name null
        // itself.
        if (nullable) {
            declaration.isNullable = true;
        }
        return declaration;
    }

private:
    // Reads a member inside a body, where a piece may span several lines. Unlike memberOfLine it
    // works on the masked text, takes modifiers in any order and accepts any characters in a
    // quoted name.
    std::optional<ParsedField> member(Range piece, int depth) {
        std::size_t position = piece.begin;
        auto skipSpaces = [&] {
            while (position < piece.end && isSpace(source_->maskedAt(position))) {
                ++position;
            }
        };
        auto identifierAt = [&] {
            std::size_t end = position;
            while (end < piece.end && isIdentifierCharacter(source_->maskedAt(end))) {
                ++end;
            }
            return end;
        };
        static constexpr std::string_view modifiers[] = {"readonly",  "public",  "private",
                                                         "protected", "static",  "declare",
                                                         "abstract",  "override"};
        // Removes one modifier per round, so "public static readonly id" takes three. White space
        // must follow the word: in "readonly: boolean" a colon does, and the word is kept as the
        // member's name.
        for (bool removed = true; removed;) {
            removed = false;
            skipSpaces();
            const std::size_t end = identifierAt();
            const std::string_view word = source_->code({position, end});
            if (end < piece.end && isSpace(source_->maskedAt(end)) &&
                std::find(std::begin(modifiers), std::end(modifiers), word) !=
                    std::end(modifiers)) {
                position = end;
                removed = true;
            }
        }
        std::string name;
        const char first = position < piece.end ? source_->maskedAt(position) : 0;
        if (first == '"' || first == '\'') {
            // The quote is recognised in the masked text, but the name is taken from `code`, since
            // the masked copy has spaces in its place.
            const std::string_view rest = source_->code({position, piece.end});
            const std::size_t close = rest.find(first, 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            name = std::string(rest.substr(1, close - 1));
            position += close + 1;
        } else {
            const std::size_t end = identifierAt();
            if (end == position) {
                return std::nullopt;
            }
            name = std::string(source_->code({position, end}));
            position = end;
        }
        bool isOptional = false;
        if (position < piece.end &&
            (source_->maskedAt(position) == '?' || source_->maskedAt(position) == '!')) {
            // A "!" is passed over in the same way but does not make the member optional.
            isOptional = source_->maskedAt(position) == '?';
            ++position;
        }
        skipSpaces();
        if (position >= piece.end || source_->maskedAt(position) != ':') {
            return std::nullopt; // methods, index signatures, fields without a type
        }
        const Range type = source_->withoutDefault({position + 1, piece.end});
        const std::string_view typeText = source_->code(type);
        auto field = ParsedField::create(name, TypeScriptReader::valueKind(typeText),
                                         std::string(typeText), memberConfidence);
        field.declaration = typeDeclaration(type, name, depth);
        // Set after typeDeclaration, whose result replaces the whole declaration.
        field.declaration.isOptional = isOptional;
        return field;
    }

    Range unparenthesised(Range range) const {
        range = source_->trimmedRange(range);
        while (range.end - range.begin >= 2 && source_->maskedAt(range.begin) == '(' &&
               source_->maskedAt(range.end - 1) == ')') {
            // Only when the parentheses are one pair: "(a) | (b)" is split before this.
            int depth = 0;
            bool enclosing = true;
            // The last ")" is left out of the count: if the depth falls to 0 before it, the first
            // "(" was closed earlier, as in "(a) & (b)", and nothing is removed. For "((a))" it
            // stays above 0 and the outer loop strips both pairs.
            for (std::size_t i = range.begin; i < range.end - 1; ++i) {
                const char c = source_->maskedAt(i);
                depth += c == '(' ? 1 : c == ')' ? -1 : 0;
                if (depth == 0) {
                    enclosing = false;
                    break;
                }
            }
            if (!enclosing) {
                break;
            }
            range = source_->trimmedRange({range.begin + 1, range.end - 1});
        }
        return range;
    }

    // The value between the quotes, or nothing when the text is not exactly one literal. A text
    // with "${" is refused, because a template with a placeholder has no fixed value.
    static std::optional<std::string> stringLiteral(std::string_view text) {
        if (text.size() < 2 ||
            (text.front() != '\'' && text.front() != '"' && text.front() != '`') ||
            text.back() != text.front() || text.find("${") != std::string_view::npos) {
            return std::nullopt;
        }
        std::string value;
        for (std::size_t i = 1; i + 1 < text.size(); ++i) {
            if (text[i] == '\\' && i + 2 < text.size()) {
                ++i;
            } else if (text[i] == text.front()) {
                return std::nullopt; // two literals, not one
            }
            value.push_back(text[i]);
        }
        return value;
    }

    // Judges by characters, without parsing: "-12", "2.5", "1e3" and "1_000" pass, while ".5" and
    // "0x10" do not.
    static bool isNumberLiteral(std::string_view text) {
        if (text.starts_with('-')) {
            text.remove_prefix(1);
        }
        if (text.empty() || text.front() < '0' || text.front() > '9') {
            return false;
        }
        return std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '_';
        });
    }

    // An array's element takes the name of the member that holds the array. Each array level adds
    // one to the depth, so "string[][]" uses two levels of the limit.
    ParsedField element(Range range, const std::string& name, int depth) {
        auto field = ParsedField::create(name, TypeScriptReader::valueKind(source_->code(range)),
                                         std::string(source_->code(range)), memberConfidence);
        field.declaration = typeDeclaration(range, name, depth + 1);
        return field;
    }

    // One type of a union: an array, an object literal, an intersection, a primitive, a
    // generic or a named type of the text.
    FieldDeclaration single(Range range, const std::string& name, int depth) {
        // The tests run from the outside of the type inwards and their order matters: an
        // intersection is split before its parts are looked at, a trailing "[]" is removed before
        // tuples are recognised, and built-in names are tried before names that the text defines.
        FieldDeclaration declaration;
        range = unparenthesised(range);
        if (range.empty()) {
            return declaration;
        }
        std::string_view text = source_->code(range);
        if (text.starts_with("readonly ")) {
            return single({range.begin + 9, range.end}, name, depth);
        }
        // "A & { b: string }" becomes one object with A's fields followed by b. A part without
        // fields adds nothing.
        const std::vector<Range> parts = source_->split(range, "&", false);
        if (parts.size() > 1) {
            declaration.kind = DeclaredKind::object;
            for (const Range part : parts) {
                FieldDeclaration piece = single(part, name, depth);
                for (auto& field : piece.fields) {
                    declaration.fields.push_back(std::move(field));
                }
            }
            return declaration;
        }
        const char first = source_->maskedAt(range.begin);
        const char last = source_->maskedAt(range.end - 1);
        // Has to come before the tuple test, as "[A, B][]" also starts with "[" and ends with "]".
        // The suffix just matched guarantees the two bytes that the index needs.
        if (text.ends_with("[]") && source_->maskedAt(range.end - 2) == '[') {
            declaration.kind = DeclaredKind::array;
            declaration.typeName = "array";
            declaration.items.push_back(element({range.begin, range.end - 2}, name, depth));
            return declaration;
        }
        // The brace that closes the first one must be the last character; otherwise the literal is
        // just the start of a longer type. An unclosed brace gives nothing, which never equals a
        // position.
        if (first == '{' && source_->closingBrace(range.begin) == range.end - 1) {
            declaration.kind = DeclaredKind::object;
            declaration.typeName = "object";
            declaration.fields = members({range.begin + 1, range.end - 1}, depth + 1);
            return declaration;
        }
        if (first == '[' && last == ']') {
            declaration.kind = DeclaredKind::array;
            declaration.typeName = "array";
            // A tuple is described by its first element: "[number, string]" is an array of
            // numbers, and "[]" an array without a declared element.
            const auto elements = source_->split({range.begin + 1, range.end - 1}, ",", false);
            if (!elements.empty()) {
                declaration.items.push_back(element(elements.front(), name, depth));
            }
            return declaration;
        }
        std::size_t baseEnd = range.begin;
        // Dots belong to the name, so a qualified "Api.User" is looked up and reported as a whole.
        // Then the type must end or continue with "<…>"; of the arguments just the first is kept.
        while (baseEnd < range.end && (isIdentifierCharacter(source_->maskedAt(baseEnd)) ||
                                       source_->maskedAt(baseEnd) == '.')) {
            ++baseEnd;
        }
        const std::string base(source_->code({range.begin, baseEnd}));
        std::optional<Range> firstArgument;
        if (baseEnd < range.end && source_->maskedAt(baseEnd) == '<' && last == '>') {
            const auto arguments = source_->split({baseEnd + 1, range.end - 1}, ",", false);
            if (!arguments.empty()) {
                firstArgument = arguments.front();
            }
        } else if (baseEnd != range.end) {
            return declaration; // a function type, a keyof or typeof expression, …
        }
        if (base.empty()) {
            return declaration;
        }
        static const std::pair<std::string_view, DeclaredKind> primitives[] = {
            {"string", DeclaredKind::text},    {"number", DeclaredKind::real},
            {"bigint", DeclaredKind::integer}, {"boolean", DeclaredKind::boolean},
            {"Date", DeclaredKind::dateTime},  {"object", DeclaredKind::object},
            {"Object", DeclaredKind::object},  {"any", DeclaredKind::json},
            {"unknown", DeclaredKind::json},   {"Record", DeclaredKind::object}};
        for (const auto& [word, kind] : primitives) {
            if (base == word) {
                declaration.kind = kind;
                declaration.typeName = lowercased(base);
                return declaration;
            }
        }
        if ((base == "Array" || base == "ReadonlyArray") && firstArgument) {
            declaration.kind = DeclaredKind::array;
            declaration.typeName = "array";
            declaration.items.push_back(element(*firstArgument, name, depth));
            return declaration;
        }
        if ((base == "Readonly" || base == "Required" || base == "NonNullable" ||
             base == "Partial") &&
            firstArgument) {
            // These wrappers leave no trace of their own: "Readonly<User>" is declared as User is.
            // Partial marks the outermost fields optional, on this copy and not on the definition,
            // so other uses of the type are unaffected.
            declaration = single(*firstArgument, name, depth);
            if (base == "Partial") {
                for (auto& field : declaration.fields) {
                    field.declaration.isOptional = true;
                }
            }
            return declaration;
        }
        // Set before the lookup, so that each early return below still names the type, whether it
        // is undefined here, already being read or past a limit.
        declaration.typeReference = base;
        declaration.typeName = lowercased(base);
        const TypeSource* owner = source_;
        const TypeSource::Definition* definition = source_->definition(base);
        if (!definition && context_) {
            owner = context_;
            definition = context_->definition(base);
        }
        if (!definition) {
            return declaration;
        }
        if (definition->isBody) {
            declaration.kind = DeclaredKind::object;
        }
        // A type met again inside itself is named without its members, which would repeat
        // without end.
        const std::size_t size = definition->range.end - definition->range.begin;
        // For "interface Node { next: Node }" a member of type Node is expanded once; the `next`
        // inside finds "Node" in `visiting_` and is returned as an object without fields. The size
        // is compared before it is subtracted because the counter is unsigned and would wrap.
        if (std::find(visiting_.begin(), visiting_.end(), base) != visiting_.end() ||
            budget_ == 0 || expansions_ == 0 || size > expansionBytes_) {
            return declaration;
        }
        --expansions_;
        expansionBytes_ -= size;
        visiting_.push_back(base);
        // The definition's range holds positions in `owner`, and the names inside it are looked up
        // there first. Each path from here must reach the restore below, or the caller's ranges
        // would be read against the wrong text and the name would stay marked as being read.
        const TypeSource* reading = std::exchange(source_, owner);
        if (definition->isEnum) {
            enumeration(definition->range, declaration);
        } else if (definition->isBody) {
            // Inherited members first, as the type's own members come after its bases'.
            for (const Range base : source_->split(definition->bases, ",", false)) {
                // The loop's reference to `fields` keeps the whole temporary declaration alive
                // until the loop ends, so moving out of it is valid.
                for (auto& field : single(base, name, depth).fields) {
                    declaration.fields.push_back(std::move(field));
                }
            }
            for (auto& field : members(definition->range, depth + 1)) {
                declaration.fields.push_back(std::move(field));
            }
        } else {
            FieldDeclaration aliased = typeDeclaration(definition->range, name, depth + 1);
            // The outermost alias names the type: with "type A = B" and "type B = string", a
            // member of type A is text with the type name "string" and the reference "A". Where
            // the aliased type has no name, as with a function type, the alias's own in lower case
            // is used.
            aliased.typeReference = base;
            if (!aliased.typeName) {
                aliased.typeName = declaration.typeName;
            }
            declaration = std::move(aliased);
        }
        source_ = reading;
        visiting_.pop_back();
        return declaration;
    }

    // An enum's values: its string initialisers when every member has one ("RED" of
    // Red = 'RED'), else its numbers, counting on from the last initialiser as TypeScript
    // does (A, B = 5, C is 0, 5, 6).
    void enumeration(Range body, FieldDeclaration& declaration) const {
        std::vector<std::string> strings;
        std::vector<std::string> numbers;
        long long next = 0;
        bool numeric = true;
        for (const Range member : source_->split(body, ",", false)) {
            // The part that withoutDefault cuts off: for "Red = 'RED'" it returns "Red", and what
            // is left up to the member's end is "= 'RED'". Without an initialiser the two ends
            // meet and the value is empty.
            const Range initialiser =
                source_->trimmedRange({source_->withoutDefault(member).end, member.end});
            std::string_view value = source_->code(initialiser);
            if (value.starts_with('=')) {
                value = trimmed(value.substr(1));
            }
            if (auto literal = stringLiteral(value)) {
                strings.push_back(std::move(*literal));
                numeric = false;
            } else if (value.empty()) {
                numbers.push_back(std::to_string(next++));
            } else if (isNumberLiteral(value) && value.find_first_of(".eE_") == std::string::npos &&
                       value.size() < 18) {
                next = std::stoll(std::string(value));
                numbers.push_back(std::to_string(next++));
            } else {
                return; // computed members: values the text does not state
            }
        }
        // An enum that mixes strings and numbers, such as "A = 'x', B", matches neither branch and
        // is left without a kind or values.
        if (numeric) {
            declaration.kind = DeclaredKind::integer;
            declaration.enumValues = std::move(numbers);
        } else if (numbers.empty()) {
            declaration.kind = DeclaredKind::text;
            declaration.enumValues = std::move(strings);
        }
    }

    // The text that ranges currently refer to; `single` changes it while it reads a definition
    // from the context and puts it back afterwards.
    const TypeSource* source_;
    const TypeSource* context_;
    // The named types being expanded, outermost first, compared by name alone whichever text
    // defines them.
    std::vector<std::string> visiting_;
    std::size_t budget_ = maxNestedFields;
    // Aliases of aliases expand without making fields ("type A = B | B", "type B = C | C",
    // …): this bounds how often named types are entered.
    std::size_t expansions_ = maxNestedFields;
    // And how much text they read in all: a large type of methods only, used by many
    // members, would be read again for each without making a field.
    std::size_t expansionBytes_ = std::size_t(64) << 20;
};

// A line that opens a declaration and holds members after its brace ("interface T { a:
// string; b: number }", "type T = { a: string }"): the member texts, else nothing.
std::optional<std::vector<std::string_view>>
oneLineMembers(std::string_view line, const TypeSource& source, std::size_t lineStart) {
    // `lineStart` converts between positions in the line and positions in `source`. The masked
    // character is compared as well, so a brace inside a comment or string opens nothing.
    const std::size_t brace = line.find('{');
    if (brace == std::string_view::npos || source.maskedAt(lineStart + brace) != '{') {
        return std::nullopt;
    }
    const std::string_view head = line.substr(0, brace);
    // A colon before the brace means a member with an object type, as in "a: { b: string }", which
    // readMember handles as one field.
    if (head.find(':') != std::string_view::npos || !mentionsTypeDeclaration(head)) {
        return std::nullopt;
    }
    std::size_t end = line.size();
    // When the closing brace is on a later line, the members are taken up to the end of this one.
    if (const auto close = source.closingBrace(lineStart + brace);
        close && *close < lineStart + line.size()) {
        end = *close - lineStart;
    }
    // With nothing after the brace this is the usual opening line, whose members follow on lines
    // of their own.
    if (trimmed(line.substr(brace + 1, end - brace - 1)).empty()) {
        return std::nullopt;
    }
    std::vector<std::string_view> members;
    for (const Range piece : source.split({lineStart + brace + 1, lineStart + end}, ";,", false)) {
        // Cut from `line` and not from the source's copy, because readMember measures the distance
        // from the start of the text to the view it gets.
        members.push_back(line.substr(piece.begin - lineStart, piece.end - piece.begin));
    }
    return members;
}

} // namespace

SourceClaim TypeScriptReader::detect(std::string_view text) const {
    // Never exclusive: the words of a declaration can occur in other texts, so when `read` finds
    // no member the next reader still has its turn.
    return mentionsTypeDeclaration(text) ? SourceClaim::candidate : SourceClaim::none;
}

std::optional<ParsedSchema> TypeScriptReader::read(std::string_view text,
                                                   std::string_view context) const {
    auto fields = memberFields(text, context);
    if (fields.empty()) {
        return std::nullopt;
    }
    ParsedSchema schema;
    schema.inputKind = ParsedInputKind::typeScriptShape;
    schema.fields = std::move(fields);
    return schema;
}

std::vector<ParsedField> TypeScriptReader::memberFields(std::string_view text,
                                                        std::string_view context) {
    if (text.size() > maxTextLength || context.size() > maxTextLength) {
        return {};
    }
    // Declared outside the condition because `text` becomes a view of it and is used to the end of
    // the method. All positions from here on count bytes of the repaired text.
    std::string repaired;
    if (!isValidUTF8(text)) {
        repaired = validUTF8(text);
        text = repaired;
    }
    std::string repairedContext;
    if (!isValidUTF8(context)) {
        repairedContext = validUTF8(context);
        context = repairedContext;
    }
    std::optional<TypeSource> contextSource;
    std::size_t describedUntil = 0;
    std::vector<ParsedField> fields;
    std::optional<TypeSource> source;
    // One reader serves all members, so its limits on expanded types apply to the text as a whole
    // and not to each line. It points to the two sources above, which must stay in place while it
    // is used.
    std::optional<DeclarationReader> declarations;
    // Needs `source` and `declarations` to be filled already, and a line that is a view into
    // `text`.
    auto readMember = [&](std::string_view line) {
        const auto member = memberOfLine(line);
        if (!member) {
            return;
        }
        auto sourceType = lineSourceType(member->typeText);
        const FieldValueKind kind =
            valueKind(sourceType ? std::string_view(*sourceType) : std::string_view());
        auto field = ParsedField::create(std::string(member->name), kind, std::move(sourceType),
                                         memberConfidence);
        // The separator before a line comment stays on the line's type text ("string; // x").
        const std::string_view typeText = strippedOf(member->typeText, " \t;,");
        // Subtracting the pointers gives the type's position, as each step from the line to here
        // returned a view into `text`. An empty view may have a null pointer, so it is given the
        // empty range at 0 instead.
        const std::size_t typeStart =
            typeText.empty() ? 0 : static_cast<std::size_t>(typeText.data() - text.data());
        Range type = source->withoutDefault({typeStart, typeStart + typeText.size()});
        // An object type that goes on over the next lines is read to its closing brace. Its
        // lines are members of their own as well, which the outer field already describes:
        // reading each of them to its brace again would cost the square of the nesting.
        bool nested = false;
        if (!type.empty() && source->maskedAt(type.begin) == '{') {
            // A closing brace before the end of the range means that the object is complete on
            // this line, and the range is right as it is.
            if (const auto close = source->closingBrace(type.begin); close && *close >= type.end) {
                // In "address: {", "geo: {", "lat: number" on successive lines, address is read to
                // its brace and moves `describedUntil` there. geo starts before that point and
                // gets the object kind alone; lat opens no brace and is described as usual.
                nested = type.begin < describedUntil;
                if (!nested) {
                    type.end = *close + 1;
                    describedUntil = type.end;
                }
            }
        }
        if (nested) {
            field.declaration.kind = DeclaredKind::object;
        } else {
            field.declaration = declarations->typeDeclaration(type, field.name, 1);
        }
        field.declaration.isOptional = member->isOptional;
        fields.push_back(std::move(field));
    };
    std::size_t lineStart = 0;
    // Runs one step past the last byte and treats the end of the text as a line end, so a last
    // line without a newline is read too.
    for (std::size_t i = 0; i <= text.size();) {
        const std::size_t width = i < text.size() ? newlineLength(text, i) : 1;
        if (width == 0) {
            ++i;
            continue;
        }
        const std::string_view line = text.substr(lineStart, i - lineStart);
        if (line.find(':') != std::string_view::npos) {
            // Built at the first line with a colon, since a text without one has no members and
            // needs no parse. A context equal to the text is left out, as it would define the same
            // names again.
            if (!source) {
                source.emplace(text);
                if (!context.empty() && context != text) {
                    contextSource.emplace(context);
                }
                declarations.emplace(*source, contextSource ? &*contextSource : nullptr);
            }
            if (auto members = oneLineMembers(line, *source, lineStart)) {
                for (std::string_view member : *members) {
                    readMember(member);
                }
            } else {
                readMember(line);
            }
        }
        // Steps over the whole line end, which may be up to three bytes, so the next line does not
        // begin inside a character.
        i += width;
        lineStart = i;
    }
    return fields;
}

FieldValueKind TypeScriptReader::valueKind(std::string_view typeText) {
    const std::string lower = lowercased(typeText);
    std::string text;
    text.reserve(lower.size());
    static constexpr std::string_view readonlyWord = "readonly ";
    for (std::size_t i = 0; i < lower.size();) {
        if (std::string_view(lower).substr(i).starts_with(readonlyWord)) {
            i += readonlyWord.size();
        } else {
            text.push_back(lower[i++]);
        }
    }
    // The first word found anywhere in the text decides, so the order ranks the kinds: "string |
    // number" is decimal because "number" stands before "string", and "Date | string" is a date. A
    // text without any of these words is unknown here, even where its declaration resolves to a
    // kind.
    static constexpr std::pair<std::string_view, FieldValueKind> rules[] = {
        {"boolean", FieldValueKind::boolean}, {"date", FieldValueKind::dateTime},
        {"number", FieldValueKind::decimal},  {"decimal", FieldValueKind::decimal},
        {"float", FieldValueKind::decimal},   {"double", FieldValueKind::decimal},
        {"bigint", FieldValueKind::integer},  {"integer", FieldValueKind::integer},
        {"int", FieldValueKind::integer},     {"string", FieldValueKind::string},
    };
    for (const auto& [word, kind] : rules) {
        if (text.find(word) != std::string::npos) {
            return kind;
        }
    }
    return FieldValueKind::unknown;
}

} // namespace pelto
