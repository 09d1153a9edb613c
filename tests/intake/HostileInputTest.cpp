/*
 * Runs the clipboard parser on text it was not meant for and checks that it still returns a sound
 * schema. One test times the fixed pastes from HostileInputs.h one at a time and compares the
 * recognised kind. The other makes small random edits to well-formed sources and checks rules that
 * must hold whatever kind comes out. Neither test keeps state between pastes, since a new
 * ClipboardParser is made for each.
 */
#include "HostileInputs.h"
#include "IntakeFixtures.h"
#include "intake/ClipboardParser.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace pelto;

// Every hostile paste gives a schema, without crashing, overflowing the stack (also under
// AddressSanitizer) or hanging. Speed is measured by intake-bench; the bound here only
// catches a hang or a quadratic slide, even in an unoptimised sanitizer build.
TEST(HostileInput, EveryPasteGivesASchemaInTime) {
    constexpr auto bound = std::chrono::seconds(60);
    for (const auto& input : hostile::inputs()) {
        SCOPED_TRACE(input.name);
        // The text is built before the clock starts, so making several megabytes does not count
        // towards the parse time.
        const std::string text = input.make();
        const auto start = std::chrono::steady_clock::now();
        const ParsedSchema schema = ClipboardParser().parse(text);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // This check and those below do not end the test, so one slow or misjudged paste does not
        // hide the results of the rest.
        EXPECT_LT(elapsed, bound);
        // Random bytes carry no expected kind, so for them only the time and the plain-text rule
        // are checked.
        if (input.kind) {
            EXPECT_EQ(schema.inputKind, *input.kind);
        }
        // Text taken as plain must leave nothing behind, such as fields from a reader that gave up
        // halfway.
        if (schema.inputKind == ParsedInputKind::plainText) {
            EXPECT_EQ(schema, ParsedSchema::empty());
        }
        std::printf("  %-58s %8.1f ms, %zu fields\n", input.name,
                    std::chrono::duration<double, std::milli>(elapsed).count(),
                    schema.fields.size());
    }
}

// Random edits of the example sources and of fragments that steer the readers into their
// corners: whatever comes out, the reading terminates with a consistent schema.
TEST(HostileInput, MutatedSourcesStayConsistent) {
    const std::string seeds[] = {
        examples::json,
        examples::sql,
        examples::typeScript,
        R"({"type": "object", "properties": {"a": {"type": "string", "format": "date"}}})",
        "```json\n[{\"a\": null}, {\"a\": 1,},]\n```",
        R"({"type": "object", "required": ["a"], "properties": {"a": {"$ref": "#/$defs/A"},
            "b": {"allOf": [{"$ref": "#/$defs/A"}, {"properties": {"c": {"type": ["null",
            "integer"], "minimum": 1, "exclusiveMaximum": 9}}}]}, "d": {"type": "array",
            "items": {"oneOf": [{"$ref": "#"}, {"type": "null"}]}}},
            "$defs": {"A": {"type": "object", "properties": {"self": {"$ref": "#/$defs/A"},
            "e": {"enum": ["x", null, 2]}}}}})",
        R"({"openapi": "3.0.0", "components": {"schemas": {"B": {"properties": {"a":
            {"$ref": "#/components/schemas/C"}}}, "C": {"properties": {"b":
            {"$ref": "#/components/schemas/B"}, "n": {"nullable": true, "type": "string"}}}}}})",
        R"([{"a": [{"b": {"c": [1, 2.5, null]}}], "d": null}, {"a": [], "e": {"f": "2026-01-02"}}])",
        "type Mode = 'a' | \"b\";\ninterface A { m?: Mode; n: B[] | null; o: Array<{ p: A }> }\n"
        "interface B {\n  q: [A, string];\n  r: {\n    s: Mode & B;\n  };\n}\n"};
    // Besides brackets and keywords, the list has a byte that cannot occur in UTF-8, the line
    // separator as three bytes, and a NUL. The NUL needs its explicit length, because a view made
    // from the literal alone would be empty.
    const std::string_view pieces[] = {"{",
                                       "}",
                                       "[",
                                       "]",
                                       "\"",
                                       "\\",
                                       ",",
                                       ":",
                                       "(",
                                       ")",
                                       "\n",
                                       "```",
                                       "CREATE TABLE ",
                                       "interface ",
                                       "//",
                                       "\xFF",
                                       "\xE2\x80\xA8",
                                       std::string_view("\0", 1)};
    // The fixed seed makes a failure repeatable. Adding a seed text or a piece, or changing the
    // order of the random calls, gives a different series of texts.
    std::mt19937 random(2024);
    for (int round = 0; round < 3000; ++round) {
        // The rounds take the nine seeds in turn, so each is mutated at least 333 times.
        std::string text = seeds[round % std::size(seeds)];
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length, which allows an insertion at the end and avoids a
            // remainder by zero once the text is empty.
            const std::size_t at = random() % (text.size() + 1);
            switch (random() % 3) {
            case 0:
                text.insert(at, pieces[random() % std::size(pieces)]);
                break;
            case 1:
                // Removes up to seven bytes. erase stops at the end of the text by itself, so the
                // count needs no limit.
                text.erase(at, random() % 8);
                break;
            default:
                // Overwriting needs an existing byte, so a position at the very end leaves the
                // text as it is.
                if (at < text.size()) {
                    text[at] = static_cast<char>(random() % 256);
                }
            }
        }
        const ParsedSchema schema = ClipboardParser().parse(text);
        // The rule holds both ways: a table name comes with CREATE TABLE and with no other kind.
        // The text is printed on failure so that the case can be replayed alone.
        ASSERT_EQ(schema.tableName.has_value(), schema.inputKind == ParsedInputKind::sqlCreateTable)
            << text;
        for (const auto& field : schema.fields) {
            ASSERT_GE(field.confidence, 0.0) << text;
            ASSERT_LE(field.confidence, 1.0) << text;
        }
        // A CREATE TABLE damaged until no column can be read must be reported as another kind, not
        // as a table without fields.
        if (schema.inputKind == ParsedInputKind::sqlCreateTable) {
            ASSERT_FALSE(schema.fields.empty()) << text;
        }
    }
}
