/*
 * Builds a list of extreme pastes, each with a label, a function that makes the text and, where
 * one is certain, the kind the parser should report. The helpers repeat a piece up to a byte
 * count, fill a string with seeded random bytes or write an array of records, and the list
 * combines them. A caller walks the list, calls make for one entry, parses the result and lets it
 * go before the next. The sizes and depths are chosen so that recursion per level, or work
 * repeated per reference, would show at once.
 */
#pragma once

#include "intake/ParsedSchema.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Pastes that must never crash, hang or exhaust the stack: huge, deeply nested,
// unbalanced, ill-formed or binary text. Shared by the tests (which check the outcome) and
// the benchmarks (which time it). Each text is made on demand, so only one is held at once.
struct HostileInput {
    // Only the pointer is kept, so the name must outlive the entry, as the string literals below
    // do. It serves as a label in test output.
    const char* name;
    std::function<std::string()> make;
    // The kind the clipboard parser must recognise; nothing: any kind will do.
    std::optional<pelto::ParsedInputKind> kind;
};

namespace hostile {

// This is 1,048,576 bytes, so the entries that ask for ten of them build about 10.5 million.
constexpr std::size_t megabyte = 1 << 20;

// Appends whole pieces until the text has at least the given number of bytes, so the result may
// run over by less than one piece. To get an exact count, pass count times piece length: the four
// bytes of ([{" with 400'000 give 100,000 pieces. The piece must not be empty, or the loop would
// not end.
inline std::string repeated(std::string_view piece, std::size_t bytes) {
    std::string text;
    // Room for the overrun is included, so the text is not moved while it grows.
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) {
        text += piece;
    }
    return text;
}

// Both bounds are inclusive: 0x80 to 0xFF gives bytes with no ASCII among them. The same seed
// gives the same text on one standard library, but the distribution may map the numbers
// differently on another, so do not rely on particular bytes.
inline std::string randomBytes(std::size_t bytes, std::uint32_t seed, int low, int high) {
    std::mt19937 random(seed);
    // The distribution is over int because the standard does not allow char as its type. The cast
    // then brings the value back to one byte.
    std::uniform_int_distribution<int> byte(low, high);
    std::string text(bytes, '\0');
    for (char& c : text) {
        c = static_cast<char>(byte(random));
    }
    return text;
}

// A pretty-printed JSON array of records in the shape a user would paste, about 210 bytes
// per record (5,000 records make 1 MB).
inline std::string recordArray(std::size_t records) {
    // The values vary with the index so that records are not identical: age runs from 20 to 69 and
    // starts again, and active is true for odd indices. A comma follows each record except the
    // last, and zero records still give a valid empty array.
    std::string text = "[\n";
    for (std::size_t i = 0; i < records; ++i) {
        const std::string n = std::to_string(i);
        text += "  {\"id\": \"usr_" + n + "\", \"full_name\": \"Person Number " + n +
                "\", \"email\": \"person" + n +
                "@example.com\", \"age\": " + std::to_string(20 + i % 50) + ", \"balance\": " + n +
                ".25, \"active\": " + (i % 2 ? "true" : "false") +
                ", \"created_at\": \"2026-05-30T10:00:00Z\", \"tags\": [\"a\", \"b\"], "
                "\"note\": \"Lorem ipsum\"}" +
                (i + 1 < records ? ",\n" : "\n");
    }
    return text + "]";
}

// Returns only the recipes, so calling this is cheap and the large texts appear when make is
// called. Where a repeated piece must be matched by closers, its byte count is chosen to fit:
// {"a": has five bytes, so 5'000'000 of them open exactly the 1,000,000 objects that are closed
// afterwards.
inline std::vector<HostileInput> inputs() {
    using P = pelto::ParsedInputKind;
    return {
        {"10 MB JSON array of 47,000 records", [] { return recordArray(47'000); }, P::jsonSample},
        {"10 MB JSON object of 700,000 members",
         [] {
             std::string text = "{";
             // The loop stops at a size, not at a count. Each member ends with a comma, so a final
             // member without one is needed to keep the object valid.
             for (int i = 0; text.size() < 10 * megabyte; ++i) {
                 text += "\"f" + std::to_string(i) + "\": 1, ";
             }
             return text + "\"last\": 0}";
         },
         P::jsonSample},
        {"10 MB prose with brackets",
         [] {
             // The brackets and quotes in the prose offer many false starts for a JSON reader, and
             // the text must still come out as plain.
             return repeated("Some words [1] and {braces, \"quotes\\\"} more, ] text. ",
                             10 * megabyte);
         },
         P::plainText},
        {"10 MB random bytes", [] { return randomBytes(10 * megabyte, 7, 0, 255); }, std::nullopt},
        {"10 MB TypeScript interface",
         [] {
             // The same member name comes back several hundred thousand times, so this also
             // strains the handling of duplicates.
             return "interface Huge {\n" + repeated("  field_name: string;\n", 10 * megabyte) + "}";
         },
         P::typeScriptShape},
        {"10 MB CREATE TABLE",
         [] { return "CREATE TABLE t (" + repeated("c INT, ", 10 * megabyte) + "d TEXT);"; },
         P::sqlCreateTable},
        {"JSON array nested 1,000,000 deep",
         [] { return std::string(1'000'000, '[') + std::string(1'000'000, ']'); }, P::plainText},
        {"JSON object nested 1,000,000 deep",
         [] { return repeated("{\"a\":", 5'000'000) + "1" + std::string(1'000'000, '}'); },
         P::jsonSample},
        {"record member nested 1,000,000 deep",
         [] {
             // The surrounding array holds an object, which makes this a JSON sample however deep
             // the member goes. The bare nest of arrays above contains no record and is expected
             // to be plain text.
             return "[{\"a\": " + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}]";
         },
         P::jsonSample},
        {"100,000 unbalanced [", [] { return std::string(100'000, '['); }, P::plainText},
        {"100,000 unbalanced {", [] { return std::string(100'000, '{'); }, P::plainText},
        {"100,000 unmatched ]", [] { return std::string(100'000, ']'); }, P::plainText},
        {"100,000 unbalanced mixed brackets", [] { return repeated("([{\"", 400'000); },
         P::plainText},
        {"100,000 ( after CREATE TABLE",
         [] { return "CREATE TABLE t " + std::string(100'000, '(') + "id INT"; }, P::plainText},
        {"100,000 trailing commas", [] { return "[1" + repeated(", ]", 300'000); }, P::plainText},
        {"code fence around 1 MB of unbalanced brackets",
         [] { return "```json\n" + std::string(megabyte, '{') + "\n```"; }, P::plainText},
        {"CREATE TABLE with 1 MB of whitespace before the end",
         [] { return "CREATE TABLE t (id INT)" + std::string(megabyte, ' ') + "x"; }, P::plainText},
        {"CREATE TABLE with 1 MB of whitespace before the semicolon",
         [] { return "CREATE TABLE t (id INT)" + repeated(" \n\t", megabyte) + ";"; },
         P::sqlCreateTable},
        {"CREATE TABLE with 1 MB of whitespace between all its words",
         [] {
             // The five-byte piece includes a no-break space, so it is not all ASCII white space.
             // The run is used six times, which makes the whole text more than 6 MB.
             const std::string space = repeated(" \n\t\xC2\xA0", megabyte);
             return "CREATE" + space + "TABLE" + space + "t" + space + "(id" + space + "INT" +
                    space + ")" + space + ";";
         },
         P::sqlCreateTable},
        {"CREATE TABLE with 1 MB of name characters",
         [] { return "CREATE TABLE " + std::string(megabyte, 'a') + " x"; }, P::plainText},
        {"TypeScript keyword followed by 1 MB of whitespace",
         [] { return "type" + std::string(megabyte, ' ') + "1 {"; }, P::plainText},
        {"TypeScript keyword, 1 MB of whitespace, a name and members",
         [] { return "type" + std::string(megabyte, ' ') + "Foo {\n  a: string\n}"; },
         P::typeScriptShape},
        {"1 MB of 'class ' repeated", [] { return repeated("class ", megabyte); }, P::plainText},
        {"1 MB of invalid UTF-8", [] { return randomBytes(megabyte, 11, 0x80, 0xFF); },
         P::plainText},
        {"JSON with invalid UTF-8 in its strings",
         [] { return "{\"a\": \"" + randomBytes(megabyte, 13, 0x80, 0xFF) + "\", \"b\": 1}"; },
         P::jsonSample},
        {"1 MB of NUL bytes", [] { return std::string(megabyte, '\0'); }, P::plainText},
        {"JSON between NUL bytes",
         [] { return std::string(1000, '\0') + "{\"a\": 1}" + std::string(1000, '\0'); },
         P::jsonSample},
        {"1 MB single JSON line",
         [] { return "{\"text\": \"" + std::string(megabyte, 'x') + "\"}"; }, P::jsonSample},
        {"1 MB single TypeScript line",
         [] { return "type T = {\nvalue: " + repeated("string | ", megabyte) + "number\n}"; },
         P::typeScriptShape},
        {"TypeScript aliases that double for 40 levels",
         [] {
             // Each alias names the next one three times, in x, in y and in the union. Expanding
             // each mention separately would at least double the work per level, and 40 doublings
             // are over a trillion steps, so the result for a name has to be reused or the
             // expansion limited.
             std::string text = "interface Root {\n  a: T0;\n}\n";
             for (int i = 0; i < 40; ++i) {
                 const std::string next = "T" + std::to_string(i + 1);
                 text += "type T" + std::to_string(i) + " = { x: " + next + "; y: " + next +
                         " } | " + next + ";\n";
             }
             return text + "type T40 = string;\n";
         },
         P::typeScriptShape},
        {"200,000 interface heads without a body, then a member",
         [] { return repeated("interface A extends B\n", 200'000 * 22) + "a: string\n"; },
         P::typeScriptShape},
        {"TypeScript object types nested 100,000 lines deep",
         [] {
             // The opening piece has five bytes and the closing one two, which gives 100,000 of
             // each.
             return "interface A {\n" + repeated("a: {\n", 100'000 * 5) +
                    repeated("}\n", 100'000 * 2);
         },
         P::typeScriptShape},
        {"a 1 MB type of methods used by 100,000 members",
         [] {
             // The member piece has eight bytes, hence 100,000 members. Reading the 1 MB type
             // again for each of them would mean going through about 100 GB.
             return "interface M {\n" + repeated("  m(): void;\n", megabyte) + "}\n" +
                    "interface U {\n" + repeated("  x: M;\n", 100'000 * 8) + "}\n";
         },
         P::typeScriptShape},
        {"10 MB schema of 300,000 properties",
         [] {
             // The closing part adds a last property with an empty schema, so that no comma is
             // left hanging, and then closes the properties and the root.
             std::string text = R"({"type": "object", "properties": {)";
             for (int i = 0; text.size() < 10 * megabyte; ++i) {
                 text += "\"f" + std::to_string(i) + "\": {\"type\": \"string\"}, ";
             }
             return text + R"("last": {}}})";
         },
         P::jsonSchemaLike},
        {"schema values and allOf nested 1,000,000 deep",
         [] {
             // Puts deep nesting in three places at once: an array under default, an object under
             // enum and a chain of allOf. The first two are plain values and the third consists of
             // schemas, so different parts of a reader may meet them. The allOf piece has eleven
             // bytes and its closer two, so both occur 1,000,000 times.
             return R"({"type": "object", "properties": {"a": {"default": )" +
                    std::string(1'000'000, '[') + std::string(1'000'000, ']') + R"(, "enum": [)" +
                    repeated("{\"x\":", 5'000'000) + "1" + std::string(1'000'000, '}') +
                    R"(]}, "b": )" + repeated("{\"allOf\": [", 11'000'000) + "{}" +
                    repeated("]}", 2'000'000) + "}}";
         },
         P::jsonSchemaLike},
        {"a 1 MB definition used by 100,000 properties",
         [] {
             // The definition is filled to about 1 MB of enum properties, then closed together
             // with $defs before the root's own properties begin.
             std::string text = R"({"type": "object", "$defs": {"Big": {"properties": {)";
             for (int i = 0; text.size() < megabyte; ++i) {
                 text += "\"p" + std::to_string(i) + "\": {\"enum\": [1, 2, 3]}, ";
             }
             text += R"("last": {}}}}, "properties": {)";
             // All these properties point to the same definition. Copying or rereading it for each
             // would cost 100,000 times its size, so the cost must not grow with the product of
             // the two.
             for (int i = 0; i < 100'000; ++i) {
                 text += "\"r" + std::to_string(i) + "\": {\"$ref\": \"#/$defs/Big\"}, ";
             }
             return text + R"("end": {}}})";
         },
         P::jsonSchemaLike},
        {"schema whose references double for 40 levels",
         [] {
             // The reference to d0 stands before the definitions, so it cannot be resolved in a
             // single pass from front to back.
             std::string text = R"({"type": "object", "properties": {"a": {"$ref": "#/$defs/d0"}},
                 "$defs": {)";
             for (int i = 0; i < 40; ++i) {
                 const std::string next = "{\"$ref\": \"#/$defs/d" + std::to_string(i + 1) + "\"}";
                 // Each definition refers to the next four times, twice in allOf and once each in
                 // x and y. The chain has no cycle, so a check for cycles alone would not stop the
                 // growth. It ends at d40, a plain string.
                 text += "\"d" + std::to_string(i) + "\": {\"allOf\": [" + next + ", " + next +
                         "], \"properties\": {\"x\": " + next + ", \"y\": " + next + "}},";
             }
             return text + R"("d40": {"type": "string"}}})";
         },
         P::jsonSchemaLike},
        {"1 MB single line of '//'",
         [] { return "interface A {\na: " + repeated("//", megabyte) + "\n}"; }, P::plainText},
    };
}

} // namespace hostile
