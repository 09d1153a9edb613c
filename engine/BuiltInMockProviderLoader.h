#pragma once

#include "AnyMockProvider.h"
#include "BuiltInMockProvider.h"
#include "Expected.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelto {

// Why the built-in catalogue could not be loaded. The description is the message,
// the value and a full stop, e.g. "Built-in provider has no dataset file: companyName."
struct BuiltInMockProviderLoaderError {
    enum class Kind {
        resourceNotFound,
        missingStableID,
        missingDataset,
        emptyDataset,
        missingTemplate,
        unsupportedGeneratedProvider,
        // Reading and decoding failures of a resource file (value: the file name).
        unreadableResource,
        invalidJSON,
        invalidResource,
        duplicateID,
    };

    Kind kind;
    std::string value;
    // Where the file or decoding failure happened; empty for the other kinds.
    std::string detail;

    std::string description() const;
    friend bool operator==(const BuiltInMockProviderLoaderError&,
                           const BuiltInMockProviderLoaderError&) = default;
};

// The fixed identities of the built-in providers, keyed by text id, in table order.
std::span<const std::pair<std::string_view, Uuid>> stableProviderIDs();
std::optional<Uuid> stableProviderID(std::string_view textID);

// Finds a resource file in <folder>/MockData, <folder>/Resources/MockData, then <folder>.
Expected<std::filesystem::path, BuiltInMockProviderLoaderError>
resolveResource(const std::filesystem::path& resourceFolder, std::string_view fileName);

// The bytes of one resource file by name, or resourceNotFound / unreadableResource.
using ResourceReader =
    std::function<Expected<std::string, BuiltInMockProviderLoaderError>(std::string_view fileName)>;

// Reads "providers.manifest.json" and its datasets into providers, in manifest order.
// The first problem aborts the whole load. Never throws, whatever the files hold.
Expected<std::vector<BuiltInMockProvider>, BuiltInMockProviderLoaderError>
loadBuiltInProviders(const std::filesystem::path& resourceFolder);

// The same load with every file, the manifest included, served by `readResource`.
Expected<std::vector<BuiltInMockProvider>, BuiltInMockProviderLoaderError>
loadBuiltInProviders(const ResourceReader& readResource);

// The 22 demo providers used when the catalogue cannot be loaded. Their generators
// ignore the context: fixed texts, or fresh random values even when seeded.
std::vector<AnyMockProvider> fallbackProviders();

// Loads the catalogue from the folder; on any error logs one line and returns the fallback list.
std::vector<AnyMockProvider> loadBuiltInCatalog(const std::filesystem::path& resourceFolder);

// The application's resource folder: $PELTO_RESOURCE_DIR, else next to the binary
// (../share/pelto, ../../share/pelto for libexec/pelto, or ./resources), else the source tree
// the binary was built from.
std::filesystem::path resourceDirectory();

// The built-in catalogue of this process: computed once on first use (concurrent
// first uses wait for the one computation), then shared read-only.
const std::vector<AnyMockProvider>& builtInProviders();

} // namespace pelto
