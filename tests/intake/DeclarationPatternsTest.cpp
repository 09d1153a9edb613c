// The hand-written matchers against the regular expressions they stand for, run by ICU's regex
// engine on the same texts: code points in the places where case folding, white space and
// word boundaries decide, a table of edge cases, and random texts built from the patterns' parts.
#include "intake/DeclarationPatterns.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace pelto;

namespace {

// Gives a matcher that has no text yet; `finds` sets one before each search. The status is checked
// with EXPECT because ASSERT needs a function that returns void, so a pattern that does not
// compile is reported and the caller still gets a matcher.
std::unique_ptr<icu::RegexMatcher> compile(const char16_t* pattern, uint32_t flags) {
    UErrorCode status = U_ZERO_ERROR;
    auto matcher = std::make_unique<icu::RegexMatcher>(icu::UnicodeString(pattern), flags, status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return matcher;
}

struct Reference {
    // No multi-line mode is set, so `^` holds at the start of the text alone and a statement on
    // the second line, after other words, does not match. The closing `\b` rejects a longer word,
    // as in `CREATE TABLEx`.
    std::unique_ptr<icu::RegexMatcher> createTable =
        compile(u"^[\\s]*CREATE[\\s]+TABLE\\b", UREGEX_CASE_INSENSITIVE);
    // Without an anchor the match may start anywhere in the text, as in `a type A`. The leading
    // `\b` rejects `_type A` and `1type A`, where the character before the keyword is a word
    // character as well.
    std::unique_ptr<icu::RegexMatcher> typeDeclaration = compile(
        u"\\b(interface|type|class)[\\s]+[A-Za-z_][A-Za-z0-9_]*\\b", UREGEX_CASE_INSENSITIVE);
    // `(?is)` sets both case folding and a dot that crosses line ends, hence the flags of 0. The
    // greedy `(.*)` reaches for the last `)` followed by nothing but white space and at most one
    // semicolon: `CREATE TABLE t (a (b) c) x)` gives the columns `a (b) c) x`. The quotes around
    // the name are optional independently of each other and belong to the group, so a lone opening
    // backtick still matches and shows up in the name.
    std::unique_ptr<icu::RegexMatcher> statement =
        compile(u"(?is)^[\\s]*CREATE[\\s]+TABLE[\\s]+(?:IF[\\s]+NOT[\\s]+EXISTS[\\s]+)?"
                u"([`\"\\[]?[A-Za-z_][A-Za-z0-9_.$]*[`\"\\]]?)[\\s]*\\((.*)\\)[\\s]*;?[\\s]*$",
                0);
    // A matcher refers to its text and does not copy it, so the string has to outlive both the
    // search and the reading of the groups; a local in `finds` would be gone too early. The three
    // matchers can share it because `finds` resets a matcher before searching with it.
    icu::UnicodeString input;

    // Searches from the start of the text and does not ask for a match of the whole. An error
    // during the search counts as no match.
    bool finds(icu::RegexMatcher& matcher, const std::string& text) {
        input = icu::UnicodeString::fromUTF8(text);
        matcher.reset(input);
        UErrorCode status = U_ZERO_ERROR;
        return matcher.find(status) && U_SUCCESS(status);
    }

    // The groups have to be read before the next call of `finds`, while `input` still holds this
    // text.
    std::optional<std::pair<std::string, std::string>> statementGroups(const std::string& text) {
        if (!finds(*statement, text)) {
            return std::nullopt;
        }
        UErrorCode status = U_ZERO_ERROR;
        std::string name;
        std::string columns;
        statement->group(1, status).toUTF8String(name);
        statement->group(2, status).toUTF8String(columns);
        return std::pair{name, columns};
    }

    // Compares all three matchers on `text`; false (with a failure) where one differs.
    bool agreesOn(const std::string& text) {
        // Each result is turned into plain data, a boolean or a pair of copied strings, before the
        // next search overwrites `input`.
        const bool expectedCreate = finds(*createTable, text);
        const bool expectedType = finds(*typeDeclaration, text);
        const auto expectedStatement = statementGroups(text);
        const auto statementMatch = matchCreateTable(text);
        // Brings the hand-written result into the same type as the reference, so that one
        // comparison covers match against no match, the table name and the columns.
        std::optional<std::pair<std::string, std::string>> actualStatement;
        if (statementMatch) {
            actualStatement = std::pair{std::string(statementMatch->tableName),
                                        std::string(statementMatch->columns)};
        }
        EXPECT_EQ(startsWithCreateTable(text), expectedCreate) << "\"" << text << "\"";
        EXPECT_EQ(mentionsTypeDeclaration(text), expectedType) << "\"" << text << "\"";
        EXPECT_EQ(actualStatement, expectedStatement) << "\"" << text << "\"";
        // EXPECT_EQ records a failure but gives no value, so the comparisons are repeated for the
        // callers that count disagreements and stop early.
        return startsWithCreateTable(text) == expectedCreate &&
               mentionsTypeDeclaration(text) == expectedType &&
               actualStatement == expectedStatement;
    }
};

// Goes through a UTF-16 string, where a code point above U+FFFF takes two units, and comes out as
// one to four bytes of UTF-8.
std::string utf8(UChar32 c) {
    std::string text;
    icu::UnicodeString(c).toUTF8String(text);
    return text;
}

TEST(DeclarationPatternsTest, CodePointsWhereFoldingSpacesAndBoundariesDecide) {
    Reference reference;
    // "%" stands for the code point; each place tests folding into a keyword (ſ, ß, ﬆ, K), the
    // name sets, "\s", or what a word boundary makes of the character.
    const std::vector<std::string> templates{"%CREATE TABLE t (a int)",
                                             "CREATE%TABLE t(a int)",
                                             "CREATE TABLE%",
                                             "CREATE TABLE %t (a int)",
                                             "CREATE TABLE t% (a int)",
                                             "CREATE TABLE t (a int)%",
                                             "CREATE TABLE IF NOT EXI%S t (a int)",
                                             "%ype Foo",
                                             "cla% Foo",
                                             "x%interface Foo",
                                             "type%Foo",
                                             "type F%",
                                             "type Foo%;"};
    // Left out: the large blocks of CJK ideographs and Hangul syllables, letters without case
    // like their neighbours, and the unassigned planes before the tags.
    auto skipped = [](UChar32 c) {
        // U+D800 to U+DFFF are the surrogates, which have no UTF-8 form of their own. The last
        // range drops planes 2 to 13, so the loop goes on at U+E0000.
        return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
               (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xD800 && c <= 0xDFFF) ||
               (c >= 0x20000 && c < 0xE0000);
    };
    int disagreements = 0;
    // The limit is tested between code points, while the 13 forms of one code point are run to the
    // end: from 4 disagreements a single character can still raise the count to 17.
    for (UChar32 c = 1; c <= 0xE01EF && disagreements < 5; ++c) {
        if (skipped(c)) {
            continue;
        }
        const std::string character = utf8(c);
        for (const std::string& form : templates) {
            std::string text = form;
            // With ß, `cla% Foo` becomes `claß Foo`; as ß folds to `ss`, one character then stands
            // for two letters of the keyword.
            text.replace(text.find('%'), 1, character);
            if (!reference.agreesOn(text)) {
                ++disagreements;
                ADD_FAILURE() << "at U+" << std::hex << c;
            }
        }
    }
}

TEST(DeclarationPatternsTest, EdgeCases) {
    Reference reference;
    // No results are written down here: the regular expressions supply them. `IF NOT EXISTS(a
    // int)` has no space after EXISTS, so the optional group fails, IF is tried as the name and
    // NOT stands where `(` is needed: no match. `IF NOT EXISTS IF (a int)` gives a table named IF.
    const std::vector<std::string> texts{"",
                                         "CREATE TABLE",
                                         "CREATE TABLE t",
                                         "CREATE TABLE t ()",
                                         "create table t();",
                                         "CREATE TABLE t (a int);;",
                                         "CREATE TABLE t (a int) ;  ",
                                         "CREATE TABLE t (a int)\n;\n",
                                         "CREATE TABLE IF NOT EXISTS t (a int)",
                                         "CREATE TABLE IF NOT EXISTS(a int)",
                                         "CREATE TABLE IF (a int)",
                                         "CREATE TABLE IF NOT EXISTS IF (a int)",
                                         "CREATE TABLE `my.table$` (a int)",
                                         "CREATE TABLE \"t\"(a int)",
                                         "CREATE TABLE [t] (a int)",
                                         "CREATE TABLE `t (a int)",
                                         "CREATE TABLE t` (a int)",
                                         "CREATE TABLE 1t (a int)",
                                         "CREATE TABLE t (a (b) c) x)",
                                         "CREATE TABLE t (a int)) ;",
                                         "CREATE TABLE t (\n a\n)\n",
                                         "CREATE\u3000TABLE\u00a0t\u2028(a int)\u0085",
                                         "CREATE TABLEx (a int)",
                                         "CREATE TABLE_ (a int)",
                                         "CREATE TABLE\u0301 t (a int)",
                                         "  type A",
                                         "type A",
                                         "typeA",
                                         "a type A",
                                         "_type A",
                                         "1type A",
                                         "é type A",
                                         "\u0301type A",
                                         "type A\u0301",
                                         "type A\u200d",
                                         "type A-b",
                                         "type A.b",
                                         "interface\tI {}",
                                         "class  C",
                                         "CLASS C",
                                         "claß C",
                                         "claſſ C",
                                         "ClaSS\u00a0c9",
                                         "type 9A",
                                         "type _",
                                         "type ſ",
                                         "type \u212a",
                                         "x = 1; // type",
                                         "type\u200b A",
                                         "ıNTERFACE I",
                                         "İnterface I"};
    for (const std::string& text : texts) {
        // The result can be dropped, since `agreesOn` records its own failures.
        reference.agreesOn(text);
    }
}

TEST(DeclarationPatternsTest, RandomTextsFromThePatternsParts) {
    Reference reference;
    const std::vector<std::string> parts{
        "CREATE", "create", "TABLE",     "table", " ",     "\t", "\n", "\u3000", "IF",     "NOT",
        "EXISTS", "(",      ")",         ";",     "`",     "\"", "[",  "]",      "a",      "Z",
        "_",      "1",      ".",         "$",     "-",     "ß",  "ſ",  "\u212a", "\u0301", "\u200d",
        "\u00ad", "é",      "interface", "type",  "class", "ﬆ",  "İ",  "//"};
    // The fixed seed repeats the generator's output in each run. How that output becomes an index
    // is up to the standard library, so another library may build other texts from it.
    std::mt19937 random(20261214);
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> part(0, parts.size() - 1);
    std::uniform_int_distribution<int> length(1, 14);
    int disagreements = 0;
    // Most texts start as a statement does, so that the rest of the pattern is reached.
    const std::vector<std::string> starts{"", "CREATE TABLE ", "CREATE TABLE IF NOT EXISTS ",
                                          "CREATE TABLE t (", "type "};
    for (int i = 0; i < 20000 && disagreements < 5; ++i) {
        // The starts take turns, 4,000 texts for each of the five: i = 0 has the empty start, i =
        // 1 `CREATE TABLE `, and i = 5 the empty one again.
        std::string text = starts[std::size_t(i) % starts.size()];
        for (int n = length(random); n > 0; --n) {
            text += parts[part(random)];
        }
        disagreements += reference.agreesOn(text) ? 0 : 1;
    }
}

} // namespace
