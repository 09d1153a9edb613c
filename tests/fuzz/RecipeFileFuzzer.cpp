// The recipe file: decoding, and the write-back of every save reading as the same recipes.

#include "FuzzCheck.h"
#include "batch/BatchRecipe.h"
#include "engine/LocalStorage.h"

#include <nlohmann/json.hpp>

using namespace pelto;

// Decodes arbitrary bytes as a recipe file: a rejection must carry the fixed message prefix, and
// accepted recipes must come back equal after being encoded, printed and decoded again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto recipes = decodeRecipeFile(fuzz::bytes(data, size));
    if (!recipes) {
        PELTO_FUZZ_CHECK(
            recipes.error().description().starts_with("The recipe file could not be read: "));
        return 0;
    }
    const std::string written = prettyPrintedJSON(encodeRecipes(*recipes));
    const auto reread = decodeRecipeFile(written);
    PELTO_FUZZ_CHECK(reread);
    PELTO_FUZZ_CHECK(*reread == *recipes);
    for (const auto& recipe : *recipes) {
        PELTO_FUZZ_CHECK(parseISO8601(iso8601(recipe.updatedAt)) == recipe.updatedAt);
        // The suffix has to be there for every decoded name, an empty one included.
        PELTO_FUZZ_CHECK(recipeName(recipe.name, {}).ends_with("Dataset Contract"));
    }
    return 0;
}
