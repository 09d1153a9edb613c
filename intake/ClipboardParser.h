#pragma once

#include "JSONStructureParser.h"
#include "ParsedSchema.h"
#include "SQLCreateTableParser.h"

#include <string_view>
#include <vector>

namespace pelto {

// The entry point of schema intake: recognises what kind of source text it received and
// hands it to the matching reader. A leading byte-order mark, whitespace and SQL comments
// ("--" lines, "/* … */") are passed over first. Detection order: a text starting with CREATE TABLE
// goes to the SQL reader only; a text holding "{" or "[" that the JSON reader accepts is JSON;
// then a text mentioning interface, type or class followed by a name goes to the TypeScript
// reader, and is kept when that finds a field. A value with two stateless readers.
class ClipboardParser {
public:
    // Never fails and never throws: text no reader accepts (empty text, invalid input,
    // anything a reader rejects) becomes ParsedSchema::empty(). Ill-formed UTF-8 is read
    // with each bad sequence as U+FFFD.
    ParsedSchema parse(std::string_view text) const;

    // Member declarations ("name: type") of pasted TypeScript, one field per accepted line, in
    // line order, without any grammar: braces, nesting and which declaration a line belongs
    // to are ignored, and repeated names give repeated fields. Possibly empty; never fails.
    static std::vector<ParsedField> parseTypeScriptFields(std::string_view text);

    // The kind a TypeScript type text names, by the first of these words it contains after
    // lower-casing: boolean, date, number/decimal/float/double, bigint/integer/int, string.
    // A plain substring test: "string | number" is decimal, "Point" is integer.
    static FieldValueKind typeScriptValueKind(std::string_view typeText);

    // The text from where its content starts: past a UTF-8 byte-order mark, and past leading
    // whitespace, "--" comment lines and "/* … */" comments (an unclosed one runs to the end,
    // leaving nothing). Trailing whitespace is trimmed too.
    static std::string_view contentOf(std::string_view text);

private:
    JSONStructureParser jsonParser_;
    SQLCreateTableParser sqlParser_;
};

} // namespace pelto
