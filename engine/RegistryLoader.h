#pragma once

#include "AnyMockProvider.h"
#include "CustomMockDefinition.h"
#include "Expected.h"
#include "LocalStorage.h"
#include "RegistryLoading.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// The tolerant reading of a custom provider file: the definitions that decoded, in file
// order, and one message for every element of "mocks" that did not.
struct RegistryCustomMockFile {
    std::int64_t version = 0;
    std::vector<CustomMockDefinition> mocks;
    std::vector<std::string> invalidEntries;
};

// Fails only when the file is not a JSON object with an integer "version" and an array
// "mocks"; a damaged element is skipped with "Custom mock at index <position> could not
// be decoded: <why>".
Expected<RegistryCustomMockFile, CustomMockFileError>
readRegistryCustomMockFile(std::string_view bytes);

struct DecodedCustomProviders {
    std::vector<AnyMockProvider> providers; // accepted definitions, in file order
    std::vector<std::string> messages;      // one per dropped entry
};

// Turns the custom file's bytes into providers beside `builtIns` (whose ids are unique).
// Definitions reusing a built-in id, duplicates of an accepted id and definitions that
// fail validation are dropped, each with exactly one message.
Expected<DecodedCustomProviders, CustomMockFileError>
decodeCustomProviders(std::string_view bytes, const std::vector<AnyMockProvider>& builtIns);

// Sorts by display name, case-insensitively, with the collation of `localeName` (an ICU
// or POSIX locale name such as "de_DE.UTF-8"; empty: the user's locale from LC_ALL,
// LC_COLLATE or LANG; "C" and "POSIX" collate by the root order). Stable: equal names
// keep their order.
void sortProvidersByDisplayName(std::vector<AnyMockProvider>& providers,
                                std::string_view localeName = {});

// Assembles the registry: the built-ins plus the custom providers of "custom_mocks.json",
// sorted by display name unless told otherwise. Serial: one load at a time per loader.
class RegistryLoader final : public RegistryLoading {
public:
    RegistryLoader() = default;
    explicit RegistryLoader(LocalStorage storage);

    LocalStorage storage;
    // When set, the custom file is read from here and the data folder is neither resolved
    // nor prepared. The application leaves it empty.
    std::optional<std::filesystem::path> customMocksURLOverride;
    // Where the built-ins come from; the process-wide catalogue unless a test sets it.
    std::function<const std::vector<AnyMockProvider>&()> builtIns;
    // Collation locale for the sort; empty: the user's.
    std::string collationLocale;
    // Without the sort the providers stay in load order: the built-ins, then the custom
    // providers in file order. Sorting that list later gives the sorted load's order.
    bool sortByDisplayName = true;

    // Loads on the calling thread. Never fails: a whole-file problem leaves the built-ins
    // and exactly one message.
    RegistryLoadResult load() const;

    // Loads on the calling thread and completes before returning.
    void loadRegistry(RegistryLoadCompletion completion) override;

private:
    // One load at a time; a copied loader gets a lock of its own.
    struct SerialLock {
        std::mutex mutex;
        SerialLock() = default;
        SerialLock(const SerialLock&) {}
        SerialLock& operator=(const SerialLock&) { return *this; }
    };
    mutable SerialLock serial_;
};

} // namespace pelto
