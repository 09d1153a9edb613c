#pragma once

#include "BatchRecipe.h"
#include "engine/LocalStorage.h"

#include <filesystem>
#include <optional>

namespace pelto {

// Keeps the recipes in "batch_recipes.json" in the data folder (or at an override).
// The file is the only state: every call reads it afresh, so recipes written by
// another running copy survive a save.
class LocalBatchRecipeStore final : public BatchRecipeStoring {
public:
    explicit LocalBatchRecipeStore(LocalStorage storage = LocalStorage(),
                                   std::optional<std::filesystem::path> urlOverride = std::nullopt);

    Expected<std::vector<BatchRecipe>, RecipeStoreError> loadRecipes() const override;
    Expected<std::vector<BatchRecipe>, RecipeStoreError>
    storeRecipe(const BatchRecipe& recipe) override;

private:
    Expected<std::filesystem::path, RecipeStoreError> location() const;

    LocalStorage storage_;
    std::optional<std::filesystem::path> urlOverride_;
};

inline constexpr std::string_view batchRecipesFileName = "batch_recipes.json";

} // namespace pelto
