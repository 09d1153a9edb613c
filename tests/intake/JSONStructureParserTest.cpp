/*
 * Pins down how pasted text that is JSON, or close to it, becomes a list of fields. candidateTexts
 * offers an ordered list of texts to parse: the trimmed input, a code fence's body and the value
 * cut out by firstBalancedValue, each followed by its withoutTrailingCommas form. Those helpers
 * are checked first, then parse end to end for input kind, field rows and errors. The date
 * recognisers and the name sort are also checked directly, without going through JSON.
 */
#include "intake/JSONStructureParser.h"

#include "IntakeFixtures.h"
#include "intake/DateRecognisers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <variant>

using namespace pelto;

namespace {

using K = FieldValueKind;
using Error = JSONStructureParserError;

// Gives a failed assertion something readable to print: the error's name, or the label of the
// input kind that was read. Any error other than invalidJSON prints as unsupportedTopLevel, so a
// new enumerator would need its own case.
std::string describe(const Expected<ParsedSchema, Error>& result) {
    if (!result) {
        return result.error() == Error::invalidJSON ? "invalidJSON" : "unsupportedTopLevel";
    }
    return std::string(statusLabel(result->inputKind));
}

} // namespace

TEST(JSONExample, ReadsTheBatchWorkspaceExample) {
    // The whole text and its cleaned form are not JSON; the array cut from the text fails on
    // its trailing comma; the cleaned array is the candidate that parses.
    const auto candidates = JSONStructureParser::candidateTexts(examples::json);
    // Asserted, not just expected, because the lines below index four entries. The list holds two
    // texts, the whole and the part from the first '[', each followed by its cleaned form.
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[0], examples::json);
    EXPECT_EQ(candidates[1], JSONStructureParser::withoutTrailingCommas(examples::json));
    EXPECT_EQ(candidates[2], examples::json.substr(examples::json.find('[')));
    EXPECT_EQ(candidates[3], JSONStructureParser::withoutTrailingCommas(candidates[2]));
    // The example needs both repairs: cutting the array out leaves the trailing comma, and
    // removing the comma leaves the text in front of the array.
    const bool accepted[] = {false, false, false, true};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        EXPECT_EQ(nlohmann::json::accept(candidates[i]), accepted[i]) << "candidate " << i;
    }

    const auto result = JSONStructureParser().parse(examples::json);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->inputKind, ParsedInputKind::jsonSample);
    EXPECT_FALSE(result->tableName);
    // Fields of a sample carry confidence 0.8 and come back in name order. In created_at the type
    // word says what the JSON value is, a string, while the kind comes from its content.
    const std::vector<FieldRow> expected = {
        {"company", K::string, "string", 0.8}, {"created_at", K::dateTime, "string", 0.8},
        {"email", K::string, "string", 0.8},   {"full_name", K::string, "string", 0.8},
        {"id", K::string, "string", 0.8},
    };
    EXPECT_EQ(rows(result->fields), expected);
}

TEST(JSONCandidates, OrderedDistinctAndBounded) {
    struct Row {
        const char* name;
        std::string input;
        std::vector<std::string> expected;
    };
    // A cleaned form is listed only when it differs, and a text already in the list is not added
    // again. The last row gives six: the fenced text, the body starting at x = and the bare
    // object, each with its cleaned form. Blank input still gives one candidate, the empty string,
    // which parse later reports as invalidJSON.
    const Row table[] = {
        {"empty text", "", {""}},
        {"spaces and newlines only", " \n\t\r\n ", {""}},
        {"plain object, trimmed", "  {\"a\": 1}\n", {"{\"a\": 1}"}},
        {"trailing comma adds the cleaned form", "{\"a\": 1,}", {"{\"a\": 1,}", "{\"a\": 1}"}},
        {"prose around an object",
         "Here is the payload: {\"a\": 1} Thanks!",
         {"Here is the payload: {\"a\": 1} Thanks!", "{\"a\": 1}"}},
        {"code fence with a language tag",
         "```json\n{\"a\": 1}\n```",
         {"```json\n{\"a\": 1}\n```", "{\"a\": 1}"}},
        {"indented closing fence, inner lines kept with their line feeds",
         "```\n{\"a\": 1,\n\"b\": 2}\n  ```",
         {"```\n{\"a\": 1,\n\"b\": 2}\n  ```", "{\"a\": 1,\n\"b\": 2}"}},
        {"two lines are no fence", "```\n```", {"```\n```"}},
        {"fence not closed",
         "```json\n{\"a\": 1}\nmore",
         {"```json\n{\"a\": 1}\nmore", "{\"a\": 1}"}},
        {"footnote bracket is extracted first",
         "See [1] for {\"a\": 1}",
         {"See [1] for {\"a\": 1}", "[1]"}},
        {"unbalanced value adds nothing", "{\"a\": [1, 2}", {"{\"a\": [1, 2}"}},
        {"prose, fence and trailing commas together",
         "```json\nx = {\"a\": [1,],}\n```",
         {"```json\nx = {\"a\": [1,],}\n```", "```json\nx = {\"a\": [1]}\n```",
          "x = {\"a\": [1,],}", "x = {\"a\": [1]}", "{\"a\": [1,],}", "{\"a\": [1]}"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto candidates = JSONStructureParser::candidateTexts(row.input);
        EXPECT_EQ(candidates, row.expected);
        // These two state the rule apart from the expected lists, so a new row with a repeated
        // entry fails even if its list was copied from the output.
        EXPECT_LE(candidates.size(), 12u);
        EXPECT_EQ(std::set<std::string>(candidates.begin(), candidates.end()).size(),
                  candidates.size());
    }
}

TEST(JSONCandidates, BalancedExtraction) {
    struct Row {
        const char* name;
        std::string input;
        std::optional<std::string> expected;
    };
    // Depth counts just the kind of bracket that opened the value, and double-quoted strings are
    // passed over. A single quote opens no string, so {'}'} is cut at its first closing brace and
    // gives {'}. If the text ends while the value is open, nothing is returned: the complete inner
    // object of {"a": {"b": 1} is not tried instead.
    const Row table[] = {
        {"no bracket", "plain words", std::nullopt},
        {"closing brace inside a string", "x {\"a\": \"}\"} y", "{\"a\": \"}\"}"},
        {"escaped quote inside a string", R"(x {"a": "\"}"} y)", R"({"a": "\"}"})"},
        {"escaped backslash ends the escape", R"({"a": "\\"} })", R"({"a": "\\"})"},
        {"nested arrays", "[1, [2, [3]], 4] tail", "[1, [2, [3]], 4]"},
        {"square brackets do not count inside braces", "{ \"a\": ] }", "{ \"a\": ] }"},
        {"braces do not count inside square brackets", "[ } ]", "[ } ]"},
        {"first opening bracket wins", "[1] {\"a\": 1}", "[1]"},
        {"single quotes have no meaning", "{'}'}", "{'}"},
        {"text ends first", "{\"a\": {\"b\": 1}", std::nullopt},
        {"string never closed", "{\"a\": \"}", std::nullopt},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto value = JSONStructureParser::firstBalancedValue(row.input);
        EXPECT_EQ(value ? std::optional<std::string>(*value) : std::nullopt, row.expected);
    }
}

TEST(JSONCandidates, TrailingCommaCleaning) {
    // The comma goes together with the whitespace after it, while whitespace before it stays. One
    // comma is removed per bracket, so [1,,] becomes [1,], which is still not JSON. Since text
    // inside strings changes too, the uncleaned form has to be tried first, or valid JSON could
    // lose characters from a value.
    const std::pair<std::string, std::string> table[] = {
        {"[1, 2, ]", "[1, 2]"},
        {"{\"a\": 1 ,\n\t }", "{\"a\": 1 }"},
        {",]", "]"},
        {"[1,,]", "[1,]"},
        {"[1, 2]", "[1, 2]"},
        {"{\"a\": \"x, ]\"}", "{\"a\": \"x]\"}"}, // strings are not recognised
        {"[1,\xC2\xA0\xE2\x80\xA8]", "[1]"},      // no-break space, line separator
        {"[1,\xE2\x80\x8B]", "[1,\xE2\x80\x8B]"}, // zero width space is not whitespace
        {"[[1,],{\"a\":2,},]", "[[1],{\"a\":2}]"},
    };
    for (const auto& [input, expected] : table) {
        EXPECT_EQ(JSONStructureParser::withoutTrailingCommas(input), expected) << input;
    }
}

// Records of an array are merged by member name, and entries that are not objects are skipped. A
// null leaves the kind unknown until another record supplies one; a known kind then stays, so id
// with 1 and later 2.5 remains an integer. Repeats within one record are settled before merging:
// {"a": "x", "a": null} contributes null, not a string.
TEST(JSONReading, ResultsAndFailures) {
    struct Row {
        const char* name;
        std::string input;
        // Either the expected error or the input kind with its rows. The loop below fetches the
        // second by position, so the order of the alternatives matters.
        std::variant<Error, std::pair<ParsedInputKind, std::vector<FieldRow>>> expected;
    };
    const auto sample = ParsedInputKind::jsonSample;
    const auto schema = ParsedInputKind::jsonSchemaLike;
    using Fields = std::vector<FieldRow>;
    // Number kinds follow the spelling: 1e3 is a decimal although it equals 1000, and a 30-digit
    // integer stays an integer although it exceeds 64 bits. An object is schema-like when type is
    // the string object and properties is an object. There a format outranks the type, confidence
    // is 0.9, and a property that is not an object drops to 0.3. The first candidate that is JSON
    // settles the outcome, so in See [1]: {"a": 1} the array [1] is refused and the object is not
    // reached.
    const Row table[] = {
        {"every JSON value kind",
         R"({"n": null, "b": true, "i": -42, "d": 4.5, "e": 1e3, "s": "x",
             "dt": "2026-05-30T10:00:00Z", "dtf": "2026-05-30T10:00:00.123+02:00",
             "day": "2026-05-30", "arr": [1], "obj": {"x": 1},
             "big": 123456789012345678901234567890})",
         std::pair{sample, Fields{{"arr", K::unknown, "array", 0.8},
                                  {"b", K::boolean, "boolean", 0.8},
                                  {"big", K::integer, "integer", 0.8},
                                  {"d", K::decimal, "number", 0.8},
                                  {"day", K::date, "string", 0.8},
                                  {"dt", K::dateTime, "string", 0.8},
                                  {"dtf", K::dateTime, "string", 0.8},
                                  {"e", K::decimal, "number", 0.8},
                                  {"i", K::integer, "integer", 0.8},
                                  {"n", K::unknown, "null", 0.8},
                                  {"obj", K::unknown, "object", 0.8},
                                  {"s", K::string, "string", 0.8}}}},
        {"nested members give no fields",
         R"({"address": {"street": "Main", "city": "Oslo"}, "tags": [{"x": 1}]})",
         std::pair{sample, Fields{{"address", K::unknown, "object", 0.8},
                                  {"tags", K::unknown, "array", 0.8}}}},
        {"empty object", "{}", std::pair{sample, Fields{}}},
        {"duplicate member: the last one wins", R"({"a": 1, "a": "x"})",
         std::pair{sample, Fields{{"a", K::string, "string", 0.8}}}},
        {"trailing comma before the closing brace", "{\"id\": 1,\n}",
         std::pair{sample, Fields{{"id", K::integer, "integer", 0.8}}}},
        {"prose around an object", "Here is the payload: {\"id\": \"}\"} Hope it helps.",
         std::pair{sample, Fields{{"id", K::string, "string", 0.8}}}},
        {"code fence", "```json\n{\"email\": \"a@b.c\"}\n```",
         std::pair{sample, Fields{{"email", K::string, "string", 0.8}}}},
        {"footnote bracket before the object", "See [1]: {\"a\": 1}", Error::unsupportedTopLevel},
        {"schema-like with formats and types",
         R"({"type": "object", "title": "User", "properties": {
               "createdAt": {"type": "string", "format": "date-time"},
               "birthday": {"type": "string", "format": "DATE"},
               "age": {"type": "Integer", "minimum": 0},
               "score": {"type": "number"},
               "ok": {"type": "boolean"},
               "tags": {"type": "array", "items": {"type": "string"}},
               "either": {"type": ["string", "null"]},
               "free": {},
               "legacy": "string"}})",
         std::pair{schema, Fields{{"age", K::integer, "Integer", 0.9},
                                  {"birthday", K::date, "string", 0.9},
                                  {"createdAt", K::dateTime, "string", 0.9},
                                  {"either", K::unknown, std::nullopt, 0.9},
                                  {"free", K::unknown, std::nullopt, 0.9},
                                  {"legacy", K::unknown, std::nullopt, 0.3},
                                  {"ok", K::boolean, "boolean", 0.9},
                                  {"score", K::decimal, "number", 0.9},
                                  {"tags", K::unknown, "array", 0.9}}}},
        {"schema-like with capital Object",
         R"({"type": "Object", "properties": {"id": {"type": "string"}}})",
         std::pair{schema, Fields{{"id", K::string, "string", 0.9}}}},
        {"format without a type", R"({"type": "object", "properties": {"at": {"format": "date"}}})",
         std::pair{schema, Fields{{"at", K::date, std::nullopt, 0.9}}}},
        {"object type without properties is a sample", R"({"type": "object", "id": 1})",
         std::pair{sample,
                   Fields{{"id", K::integer, "integer", 0.8}, {"type", K::string, "string", 0.8}}}},
        {"properties that are not an object make a sample",
         R"({"type": "object", "properties": [1]})",
         std::pair{sample, Fields{{"properties", K::unknown, "array", 0.8},
                                  {"type", K::string, "string", 0.8}}}},
        {"type that is not a string makes a sample",
         R"({"type": {"name": "object"}, "properties": {}})",
         std::pair{sample, Fields{{"properties", K::unknown, "object", 0.8},
                                  {"type", K::unknown, "object", 0.8}}}},
        {"schema-like with empty properties", R"({"type": "object", "properties": {}})",
         std::pair{schema, Fields{}}},
        {"array merges unknown into known kinds",
         R"([{"deletedAt": null, "id": 1}, 7, "x",
             {"deletedAt": "2026-05-30T10:00:00Z", "id": 2.5, "extra": true}])",
         std::pair{sample, Fields{{"deletedAt", K::dateTime, "string", 0.8},
                                  {"extra", K::boolean, "boolean", 0.8},
                                  {"id", K::integer, "integer", 0.8}}}},
        {"a repeated member within one record counts once, last value",
         R"([{"a": null}, {"a": "x", "a": null}, {"b": null, "b": 1}])",
         std::pair{sample,
                   Fields{{"a", K::unknown, "null", 0.8}, {"b", K::integer, "integer", 0.8}}}},
        {"array of empty objects", "[{}, {}]", std::pair{sample, Fields{}}},
        {"array of numbers", "[1, 2, 3]", Error::unsupportedTopLevel},
        {"array of arrays of objects", "[[{\"a\": 1}]]", Error::unsupportedTopLevel},
        {"bare string", "\"hello\"", Error::unsupportedTopLevel},
        {"bare number", "42", Error::unsupportedTopLevel},
        {"null", "null", Error::unsupportedTopLevel},
        {"not JSON at all", "hello {world", Error::invalidJSON},
        {"single quotes are not JSON", "{'a': 1}", Error::invalidJSON},
        {"empty text", "   ", Error::invalidJSON},
        {"comments are not JSON", "{\"a\": 1 /* one */}", Error::invalidJSON},
        {"invalid UTF-8 inside a string reads as U+FFFD", "{\"a\xFF\": \"b\xC3\"}",
         std::pair{sample, Fields{{"a\xEF\xBF\xBD", K::string, "string", 0.8}}}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto result = JSONStructureParser().parse(row.input);
        // The continue is needed because std::get<1> throws when the variant holds the error. Each
        // ASSERT precedes the access that depends on it: error() needs a failed result, the arrow
        // a successful one.
        if (const auto* error = std::get_if<Error>(&row.expected)) {
            ASSERT_FALSE(result) << describe(result);
            EXPECT_EQ(result.error(), *error);
            continue;
        }
        const auto& [kind, fields] = std::get<1>(row.expected);
        ASSERT_TRUE(result) << describe(result);
        EXPECT_EQ(result->inputKind, kind);
        EXPECT_FALSE(result->tableName);
        EXPECT_EQ(rows(result->fields), fields);
    }
}

TEST(JSONReading, FreshIdentitiesPerReading) {
    const std::string text = R"([{"a": null, "b": 1}, {"a": 2, "c": 3}])";
    const auto first = JSONStructureParser().parse(text);
    const auto second = JSONStructureParser().parse(text);
    ASSERT_TRUE(first && second);
    // Both records share a, so one reading has three fields and two readings must give 3 + 3 = 6
    // ids. Ids derived from names would give 3. The rows still compare equal because a FieldRow
    // holds name, kind, type word and confidence, but no id.
    std::set<Uuid> ids;
    for (const auto* schema : {&first.value(), &second.value()}) {
        for (const auto& field : schema->fields) {
            ids.insert(field.id);
        }
    }
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(rows(first->fields), rows(second->fields));
}

TEST(Dates, InternetDateTimeAndCalendarDate) {
    struct Row {
        const char* text;
        bool dateTime;
        bool date;
    };
    // No text is both a date-time and a date, and the whole text has to fit, so a trailing space
    // or junk is refused. A date-time needs capital T, an offset or capital Z, and a digit after
    // any decimal point. Days are checked against month and year: 2000 is divisible by 400 and has
    // a 29 February, while 1900 is divisible by 100 but not by 400 and has none.
    const Row table[] = {
        {"2026-05-30T10:00:00Z", true, false},
        {"2026-05-30T10:00:00.5Z", true, false},
        {"2026-05-30T10:00:00.123456+05:30", true, false},
        {"2026-05-30T23:59:59-00:00", true, false},
        {"2024-02-29T00:00:00Z", true, false},
        {"2023-02-29T00:00:00Z", false, false},
        {"2026-05-30T24:00:00Z", false, false},
        {"2026-05-30T10:60:00Z", false, false},
        {"2026-05-30T10:00:60Z", false, false},
        {"2026-05-30T10:00:00", false, false},
        {"2026-05-30T10:00:00.Z", false, false},
        {"2026-05-30t10:00:00z", false, false},
        {"2026-05-30 10:00:00Z", false, false},
        {"2026-05-30T10:00:00+0530", false, false},
        {"2026-05-30T10:00:00+24:00", false, false},
        {"2026-05-30T10:00:00Zjunk", false, false},
        {"2026-05-30", false, true},
        {"2000-02-29", false, true},
        {"1900-02-29", false, false},
        {"2026-13-01", false, false},
        {"2026-04-31", false, false},
        {"2026-00-10", false, false},
        {"2026-5-30", false, false},
        {"20260530", false, false},
        {"2026-05-30 ", false, false},
        {"\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA6-05-30", false, false}, // Arabic-Indic digits
    };
    for (const auto& row : table) {
        EXPECT_EQ(isInternetDateTime(row.text), row.dateTime) << row.text;
        EXPECT_EQ(isCalendarDate(row.text), row.date) << row.text;
    }
}

TEST(JSONOrdering, CaseInsensitiveInTheUsersCollation) {
    // Plain byte order would give Email, active, id, because capitals come first in ASCII, and
    // keeping the order of the text would put id first. Both would fail here.
    const auto result = JSONStructureParser().parse(R"({"id": 1, "Email": "", "active": true})");
    ASSERT_TRUE(result);
    EXPECT_EQ(names(result->fields), (std::vector<std::string>{"active", "Email", "id"}));

    // Names that differ only in case sort next to each other, in a fixed order.
    const auto cased = JSONStructureParser().parse(R"({"b": 1, "name": 1, "A": 1, "Name": 1})");
    ASSERT_TRUE(cased);
    EXPECT_EQ(names(cased->fields), (std::vector<std::string>{"A", "b", "Name", "name"}));
}

TEST(JSONOrdering, FollowsTheLocale) {
    // Sorts bare names under a locale passed in, so the expectations do not depend on the
    // machine's settings. Kind and confidence are fillers, as only the names are returned.
    auto sorted = [](std::vector<std::string> list, const char* locale) {
        std::vector<ParsedField> fields;
        for (auto& name : list) {
            fields.push_back(ParsedField::create(name, K::string, std::nullopt, 0.8));
        }
        sortFieldsByName(fields, locale);
        return names(fields);
    };
    // Zoo follows zebra in both languages because e sorts before o; the capital letter is a lesser
    // difference than the second letter.
    const std::vector<std::string> words = {"zebra", "\xC3\xA4pfel", "apfel", "Zoo", "\xC3\x85se"};
    // German puts a-umlaut with a; Swedish puts it after z, next to a-ring.
    EXPECT_EQ(sorted(words, "de"),
              (std::vector<std::string>{"apfel", "\xC3\xA4pfel", "\xC3\x85se", "zebra", "Zoo"}));
    EXPECT_EQ(sorted(words, "sv"),
              (std::vector<std::string>{"apfel", "zebra", "Zoo", "\xC3\x85se", "\xC3\xA4pfel"}));
    // The POSIX locale would order by code point (upper case first); it collates as root.
    EXPECT_EQ(sorted({"id", "Email", "active"}, "en_US_POSIX"),
              (std::vector<std::string>{"active", "Email", "id"}));
}
