// Pasted source text: detection, the three readers behind it, the tables and types of whole
// files, and the mapping proposals.

#include "FuzzCheck.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/Text.h"
#include "intake/ClipboardParser.h"
#include "intake/FieldMapping.h"
#include "intake/SourceDeclaration.h"

#include <set>

using namespace pelto;

namespace {

void checkFields(const std::vector<ParsedField>& fields) {
    for (const auto& field : fields) {
        PELTO_FUZZ_CHECK(field.confidence >= 0 && field.confidence <= 1);
        PELTO_FUZZ_CHECK(isValidUTF8(field.name));
        PELTO_FUZZ_CHECK(!field.sourceType || isValidUTF8(*field.sourceType));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::bytes(data, size);
    static const ClipboardParser parser;
    const ParsedSchema schema = parser.parse(text);
    PELTO_FUZZ_CHECK(schema.tableName.has_value() ==
                     (schema.inputKind == ParsedInputKind::sqlCreateTable));
    if (schema.inputKind == ParsedInputKind::plainText) {
        PELTO_FUZZ_CHECK(schema == ParsedSchema::empty());
    }
    if (schema.inputKind == ParsedInputKind::sqlCreateTable) {
        PELTO_FUZZ_CHECK(!schema.fields.empty());
        PELTO_FUZZ_CHECK(isValidUTF8(*schema.tableName));
    }
    checkFields(schema.fields);

    // The readers on their own, past detection.
    if (auto sql = SQLCreateTableParser().parse(text)) {
        PELTO_FUZZ_CHECK(sql->inputKind == ParsedInputKind::sqlCreateTable);
        PELTO_FUZZ_CHECK(sql->tableName && !sql->fields.empty());
        checkFields(sql->fields);
    }
    checkFields(ClipboardParser::parseTypeScriptFields(text));

    // Every table or type of a whole file reads on its own as what it was found as.
    for (const auto& declaration : sourceDeclarations(text)) {
        const auto declared = parser.parse(declaration.text);
        PELTO_FUZZ_CHECK(declared.inputKind == declaration.kind);
        PELTO_FUZZ_CHECK(!declared.fields.empty());
        PELTO_FUZZ_CHECK(declaration.kind != ParsedInputKind::sqlCreateTable ||
                         (declared.schemaName ? *declared.schemaName + "." : "") +
                                 declared.tableName.value_or("") ==
                             declaration.name);
    }

    // One proposal per field, in field order; re-proposing with the user's choices kept
    // keeps every row id unique.
    static const std::vector<AnyMockProvider> providers = fallbackProviders();
    auto mappings = suggestMappings(schema.fields, {}, providers);
    PELTO_FUZZ_CHECK(mappings.size() == schema.fields.size());
    for (std::size_t i = 0; i < mappings.size(); ++i) {
        PELTO_FUZZ_CHECK(mappings[i].field == schema.fields[i]);
        PELTO_FUZZ_CHECK(mappings[i].providerID.has_value() ==
                         mappings[i].providerDisplayName.has_value());
        PELTO_FUZZ_CHECK(mappings[i].confidence >= 0 && mappings[i].confidence <= 1);
        mappings[i].isUserOverridden = i % 2 == 0;
    }
    const auto again = suggestMappings(schema.fields, mappings, providers);
    std::set<Uuid> rows;
    for (const auto& mapping : again) {
        PELTO_FUZZ_CHECK(rows.insert(mapping.id).second);
    }
    return 0;
}
