// The built-in catalogue's manifest and dataset files. An input starting with "D" is served
// (without the "D") as every dataset file beside the shipped manifest; any other input is
// the manifest, with the shipped datasets beside it.

#include "FuzzCheck.h"
#include "engine/BuiltInMockProviderLoader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

using namespace pelto;

namespace {

// Reads the resource folder on the first call and keeps the bytes for later runs, so an input
// costs no disk access after that. The transparent comparator lets the reader look files up by
// string_view.
const std::map<std::string, std::string, std::less<>>& shippedFiles() {
    static const auto files = [] {
        std::map<std::string, std::string, std::less<>> result;
        const std::filesystem::path folder =
            std::filesystem::path(PELTO_SOURCE_RESOURCE_DIR) / "MockData";
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream stream(entry.path(), std::ios::binary);
            result[entry.path().filename().string()] = std::string(
                std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        }
        return result;
    }();
    return files;
}

constexpr std::string_view manifestName = "providers.manifest.json";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::bytes(data, size);
    const bool datasets = input.starts_with('D');
    if (datasets) {
        // The marker is removed before the reader captures input by reference, so the loader sees
        // only the bytes after it.
        input.remove_prefix(1);
    }
    const auto& shipped = shippedFiles();
    // Stands in for the resource folder and decides by name what the loader gets, so one fuzzed
    // input can take the place of the manifest or of the datasets.
    const ResourceReader reader =
        [&](std::string_view name) -> Expected<std::string, BuiltInMockProviderLoaderError> {
        if (name == manifestName) {
            // The shipped manifest is dereferenced without a test, so the resource folder has to
            // contain it.
            return datasets ? shipped.find(manifestName)->second : std::string(input);
        }
        if (datasets) {
            // Whatever dataset name the manifest asks for, the same fuzzed bytes are returned.
            return std::string(input);
        }
        if (const auto found = shipped.find(name); found != shipped.end()) {
            return found->second;
        }
        // A fuzzed manifest can name a dataset that is not shipped. That must reach the loader as
        // an ordinary error, which the message checks below then cover.
        return unexpected(BuiltInMockProviderLoaderError{
            BuiltInMockProviderLoaderError::Kind::resourceNotFound, std::string(name), {}});
    };

    const auto loaded = loadBuiltInProviders(reader);
    if (!loaded) {
        const std::string message = loaded.error().description();
        PELTO_FUZZ_CHECK(message.starts_with("Built-in "));
        PELTO_FUZZ_CHECK(message.ends_with("."));
        return 0;
    }
    std::set<Uuid> ids;
    GenerationContext context;
    context.seed = 99;
    context.recordIndex = 5;
    for (const auto& provider : *loaded) {
        // Inserting fails on an id seen before, so a manifest that repeats a provider id must have
        // been refused by the loader.
        PELTO_FUZZ_CHECK(ids.insert(provider.id).second);
        PELTO_FUZZ_CHECK(provider.isLocked);
        // Generates twice from one context to show that the value depends on the context and not
        // on hidden state.
        PELTO_FUZZ_CHECK(provider.generate(context) == provider.generate(context));
    }
    return 0;
}
