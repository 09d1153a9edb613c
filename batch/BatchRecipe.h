#pragma once

#include "BatchDatasetContract.h"
#include "engine/Expected.h"
#include "engine/Uuid.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// One remembered batch set-up.
struct BatchRecipe {
    Uuid id;
    std::string name;
    std::chrono::sys_seconds updatedAt{};
    std::string sourceText;
    // The table or type of a source that declares several, as the window's picker chose it;
    // absent: the first.
    std::optional<std::string> tableName;
    // SQL: every table of the source in one output, parents before children (the mapping pane
    // shows `tableName`).
    bool allTables = false;
    // SQL: the dialect chosen in the window (a raw value: "postgresql", "mysql", "sqlite",
    // "ansi"); absent: the source's own.
    std::optional<std::string> sqlDialect;
    std::int64_t rowCount = 0;
    // The output format's raw value; anything else restores as JSON.
    std::string outputFormat;
    BatchDatasetContract contract;
    // Field name -> provider, only for fields that had a provider.
    std::map<std::string, Uuid> providerIDsByField;

    friend bool operator==(const BatchRecipe&, const BatchRecipe&) = default;
};

// Why the recipe file could not be read or written; the description is the message.
struct RecipeStoreError {
    std::string message;
    const std::string& description() const { return message; }
};

class BatchRecipeStoring {
public:
    virtual ~BatchRecipeStoring() = default;
    // The stored recipes, newest first; an empty list when there is no file.
    virtual Expected<std::vector<BatchRecipe>, RecipeStoreError> loadRecipes() const = 0;
    // Puts the recipe first (replacing one with the same id) and returns the list as
    // written. A file that cannot be read is never overwritten: its error comes back.
    virtual Expected<std::vector<BatchRecipe>, RecipeStoreError>
    storeRecipe(const BatchRecipe& recipe) = 0;
};

// Restoring a recipe's providers: each mapping whose field name the recipe lists, with a
// provider the registry still holds, takes that provider (confidence 1, chosen by the user);
// the other mappings stay as they are.
void applyRecipeProviders(const BatchRecipe& recipe, std::vector<FieldMapping>& mappings,
                          const std::vector<AnyMockProvider>& providers);

// "Users Dataset Contract" from the table name, else from the first field's name,
// else "Dataset Contract".
std::string recipeName(const std::optional<std::string>& tableName,
                       const std::vector<FieldMapping>& mappings);

// "2026-12-13T09:30:00Z" and back; reading accepts exactly that form.
std::string iso8601(std::chrono::sys_seconds time);
std::optional<std::chrono::sys_seconds> parseISO8601(std::string_view text);

// The recipe file's JSON form: an array of recipe objects.
nlohmann::json encodeRecipes(const std::vector<BatchRecipe>& recipes);
Expected<std::vector<BatchRecipe>, RecipeStoreError> decodeRecipes(const nlohmann::json& json);

// The recipe file's bytes parsed and decoded. Never throws: text that is not JSON, or JSON
// that is not a list of recipes, is an error whose description is the message.
Expected<std::vector<BatchRecipe>, RecipeStoreError> decodeRecipeFile(std::string_view bytes);

} // namespace pelto
