/*
 * Keeps all recipes as one JSON list that is read and rewritten whole. A save finds the path,
 * prepares the data folder, takes the file lock, and only then reads, changes and writes the list.
 * Storage errors are passed on as their description.
 */
#include "LocalBatchRecipeStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pelto {

namespace {

RecipeStoreError storeError(const StorageError& error) {
    return {error.description()};
}

} // namespace

LocalBatchRecipeStore::LocalBatchRecipeStore(LocalStorage storage,
                                             std::optional<std::filesystem::path> urlOverride)
    : storage_(std::move(storage))
    , urlOverride_(std::move(urlOverride)) {}

Expected<std::filesystem::path, RecipeStoreError> LocalBatchRecipeStore::location() const {
    // The override names the file itself, not its folder.
    if (urlOverride_) {
        return *urlOverride_;
    }
    auto folder = storage_.appDataDirectory();
    if (!folder) {
        return unexpected(storeError(folder.error()));
    }
    return *folder / batchRecipesFileName;
}

Expected<std::vector<BatchRecipe>, RecipeStoreError> LocalBatchRecipeStore::loadRecipes() const {
    auto path = location();
    if (!path) {
        return unexpected(path.error());
    }
    std::error_code ignored;
    // No file yet means no recipes, which is not an error.
    if (!std::filesystem::exists(*path, ignored)) {
        return std::vector<BatchRecipe>{};
    }
    auto bytes = readFileContents(*path);
    if (!bytes) {
        return unexpected(storeError(bytes.error()));
    }
    return decodeRecipeFile(*bytes);
}

Expected<std::vector<BatchRecipe>, RecipeStoreError>
LocalBatchRecipeStore::storeRecipe(const BatchRecipe& recipe) {
    auto path = location();
    if (!path) {
        return unexpected(path.error());
    }
    if (auto prepared = storage_.prepareAppDataDirectory(); !prepared) {
        return unexpected(storeError(prepared.error()));
    }
    // Read under the lock, so a recipe another process stored meanwhile is kept.
    const auto lock = DataFileLock::acquire(*path);
    // The lock lasts until the function returns, so it covers both the read and the write.
    // `loadRecipes` takes no lock itself and can be called while it is held.
    if (!lock) {
        return unexpected(storeError(lock.error()));
    }
    auto recipes = loadRecipes();
    // A file that cannot be read or decoded ends the save here, before anything is overwritten.
    if (!recipes) {
        return unexpected(recipes.error());
    }
    // Replaces by id and puts the recipe first: storing b into a, b, c gives b, a, c.
    std::erase_if(*recipes,
                  [&recipe](const BatchRecipe& stored) { return stored.id == recipe.id; });
    recipes->insert(recipes->begin(), recipe);
    if (auto written = writeJSONAtomically(*path, encodeRecipes(*recipes)); !written) {
        return unexpected(storeError(written.error()));
    }
    return std::move(*recipes);
}

} // namespace pelto
