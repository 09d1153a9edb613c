#pragma once

#include "JSONReader.h"
#include "ParsedSchema.h"
#include "SQLReader.h"
#include "SourceReader.h"
#include "TypeScriptReader.h"

#include <array>
#include <string_view>
#include <vector>

namespace pelto {

// The entry point of schema intake: recognises what kind of source text it received and
// hands it to the matching reader. A leading byte-order mark, whitespace and SQL comments
// ("--" lines, "/* … */") are passed over first. The readers are asked in the order of
// `readers()`: a text starting with CREATE TABLE goes to the SQL reader only; a text holding
// "{" or "[" that the JSON reader accepts is JSON; then a text mentioning interface, type or
// class followed by a name goes to the TypeScript reader, and is kept when that finds a field.
// Stateless: a value that is free to copy.
class ClipboardParser {
public:
    // Never fails and never throws: text no reader accepts (empty text, invalid input,
    // anything a reader rejects) becomes ParsedSchema::empty(). Ill-formed UTF-8 is read
    // with each bad sequence as U+FFFD.
    ParsedSchema parse(std::string_view text) const;
    // The same for a table or type cut from a larger source (`context`): the types the text
    // names are looked up in that source too.
    ParsedSchema parse(std::string_view text, std::string_view context) const;

    // The readers in the order detection asks them.
    static const std::array<const SourceReader*, 3>& readers();

    // The TypeScript reader's members and kind rule (TypeScriptReader::memberFields and
    // TypeScriptReader::valueKind), under the names the rest of intake knows them by.
    static std::vector<ParsedField> parseTypeScriptFields(std::string_view text);
    static FieldValueKind typeScriptValueKind(std::string_view typeText);

    // The text from where its content starts: past a UTF-8 byte-order mark, and past leading
    // whitespace, "--" comment lines and "/* … */" comments (an unclosed one runs to the end,
    // leaving nothing). Trailing whitespace is trimmed too.
    static std::string_view contentOf(std::string_view text);
};

} // namespace pelto
