// The custom provider file: tolerant reading into providers beside the built-ins, strict
// reading with the builder's write-back, and the values the accepted providers generate.

#include "FuzzCheck.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/LocalStorage.h"
#include "engine/RegistryLoader.h"

#include <nlohmann/json.hpp>

#include <set>

using namespace pelto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::bytes(data, size);
    static const std::vector<AnyMockProvider> builtIns =
        loadBuiltInCatalog(PELTO_SOURCE_RESOURCE_DIR);

    const auto file = readRegistryCustomMockFile(bytes);
    auto decoded = decodeCustomProviders(bytes, builtIns);
    PELTO_FUZZ_CHECK(file.hasValue() == decoded.hasValue());
    const auto strict = decodeCustomMockFile(bytes);
    if (!decoded) {
        PELTO_FUZZ_CHECK(!decoded.error().description().empty());
        PELTO_FUZZ_CHECK(!strict);
        return 0;
    }

    // Every element of "mocks" ends as a provider or as exactly one message.
    PELTO_FUZZ_CHECK(decoded->providers.size() + decoded->messages.size() ==
                     file->mocks.size() + file->invalidEntries.size());
    std::set<Uuid> ids;
    for (const auto& provider : builtIns) {
        ids.insert(provider.id);
    }
    for (const auto& message : decoded->messages) {
        PELTO_FUZZ_CHECK(!message.empty());
    }
    GenerationContext context;
    context.seed = 20261214;
    context.recordIndex = 3;
    context.fieldIndex = 1;
    for (const auto& provider : decoded->providers) {
        PELTO_FUZZ_CHECK(ids.insert(provider.id).second);
        PELTO_FUZZ_CHECK(!provider.isLocked);
        // Seeded values are a function of the context.
        PELTO_FUZZ_CHECK(provider.generate(context) == provider.generate(context));
    }
    sortProvidersByDisplayName(decoded->providers, "C");

    // What the builder writes back reads as the same file.
    if (strict) {
        const std::string written = prettyPrintedJSON(encodeCustomMockFile(*strict));
        const auto reread = decodeCustomMockFile(written);
        PELTO_FUZZ_CHECK(reread);
        PELTO_FUZZ_CHECK(*reread == *strict);
    } else {
        PELTO_FUZZ_CHECK(!strict.error().description().empty());
    }
    return 0;
}
