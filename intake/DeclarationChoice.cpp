/*
 * Picks one declaration of a source by name and reads it into a schema. readChosenDeclaration
 * joins the other two: it looks the name up, falls back to the first declaration or the whole
 * text, and hands the source on as context.
 */
#include "DeclarationChoice.h"

#include "engine/Text.h"

namespace pelto {

const SourceDeclaration* findDeclaration(const std::vector<SourceDeclaration>& declarations,
                                         std::string_view name) {
    const std::string wanted = caseFolded(name);
    // Two full passes let an exact name win over an earlier qualified one: with public.orders
    // listed before orders, "orders" finds the second. Only declared names are shortened, so
    // "public.orders" does not find a bare "orders".
    for (const bool unqualified : {false, true}) {
        for (const auto& declaration : declarations) {
            std::string_view declared = declaration.name;
            if (unqualified && declared.find('.') != std::string_view::npos) {
                declared.remove_prefix(declared.rfind('.') + 1);
            }
            if (caseFolded(declared) == wanted) {
                return &declaration;
            }
        }
    }
    return nullptr;
}

ParsedSchema readDeclaration(const ClipboardParser& parser, const SourceDeclaration& declaration,
                             std::string_view source) {
    return declaration.schema ? *declaration.schema : parser.parse(declaration.text, source);
}

ParsedSchema readChosenDeclaration(const ClipboardParser& parser, std::string_view source,
                                   const std::vector<SourceDeclaration>& declarations,
                                   const std::optional<std::string>& table) {
    const SourceDeclaration* chosen = table ? findDeclaration(declarations, *table) : nullptr;
    if (chosen == nullptr && declarations.size() > 1) {
        chosen = &declarations.front();
    }
    return chosen ? readDeclaration(parser, *chosen, source) : parser.parse(source);
}

} // namespace pelto
