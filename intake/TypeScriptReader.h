#pragma once

#include "SourceReader.h"

#include <string_view>
#include <vector>

namespace pelto {

// Pasted TypeScript (interfaces, object type aliases, classes): a text that mentions
// interface, type or class followed by a name, read when it yields at least one member.
class TypeScriptReader final : public SourceReader {
public:
    SourceClaim detect(std::string_view text) const override;
    // Kind typeScriptShape with the members of memberFields; nothing when there are none.
    std::optional<ParsedSchema> read(std::string_view text,
                                     std::string_view context) const override;

    // Member declarations ("name: type") one field per accepted line, in line order, without
    // a grammar: which declaration a line belongs to is ignored, the lines of a nested object
    // type are members too, and repeated names give repeated fields. A line that opens a
    // declaration and holds its members ("interface T { a: string; b: number }") gives one
    // field per member. Each field's declaration states what its type says: `?` (optional),
    // unions with null or undefined (nullable), string and number literal unions (enumeration
    // values), `T[]` / `Array<T>` (items), object type literals and the interfaces, types and
    // enums of the same text it names (typeReference and their members as fields, or an enum's
    // values; a type that refers back to itself is named without members). Types are looked up in
    // the text, then in `context` (the file the text was cut from). Possibly empty; never fails.
    static std::vector<ParsedField> memberFields(std::string_view text,
                                                 std::string_view context = {});

    // The kind a type text names, by the first of these words it contains after lower-casing:
    // boolean, date, number/decimal/float/double, bigint/integer/int, string. A plain
    // substring test: "string | number" is decimal, "Point" is integer.
    static FieldValueKind valueKind(std::string_view typeText);
};

} // namespace pelto
