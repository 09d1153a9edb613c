/*
 * Builds the provider list: the built-ins, then whatever in the user's custom JSON file survives
 * decoding, id checks and resolution, then an optional sort. The bytes go through
 * readRegistryCustomMockFile into decodeCustomProviders, which resolves the definitions against
 * one shared CustomResolution, and load() appends the outcome to a copy of the catalogue. A
 * whole-file problem travels as an Expected error, a single bad entry as a message beside the good
 * ones. load() turns the first kind into a message as well, so its caller gets a result either
 * way.
 */
#include "RegistryLoader.h"

#include "BuiltInMockProviderLoader.h"
#include "CustomMockProvider.h"
#include "NameCollation.h"
#include "Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <unordered_set>

namespace pelto {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

} // namespace

Expected<RegistryCustomMockFile, CustomMockFileError>
readRegistryCustomMockFile(std::string_view bytes) {
    auto json = parseCustomMockJSON(bytes);
    if (!json) {
        return unexpected(json.error());
    }
    // find() is asked only of an object; for any other JSON value end() stands for "absent", so
    // one check covers a wrong top-level type and a missing member alike.
    const auto version = json->is_object() ? json->find("version") : json->end();
    const auto mocks = json->is_object() ? json->find("mocks") : json->end();
    // The comparison with end() has to come before jsonInt64 dereferences the iterator. Any
    // integer version passes; its value is stored, not judged.
    if (version == json->end() || !jsonInt64(*version) || mocks == json->end() ||
        !mocks->is_array()) {
        return unexpected(CustomMockFileError{CustomMockFileError::Kind::invalidShape, {}});
    }
    RegistryCustomMockFile file;
    file.version = *jsonInt64(*version);
    file.mocks.reserve(mocks->size());
    // Counts every element, decoded or not, so that a message names the place in the file. With
    // [good, bad, good] the bad one is reported as position 1 and two definitions are kept.
    std::size_t position = 0;
    for (const auto& element : *mocks) {
        auto definition = decodeCustomMockDefinition(element);
        if (definition) {
            file.mocks.push_back(std::move(*definition));
        } else {
            file.invalidEntries.push_back(undecodableEntryMessage(position, definition.error()));
        }
        ++position;
    }
    return file;
}

Expected<DecodedCustomProviders, CustomMockFileError>
decodeCustomProviders(std::string_view bytes, const std::vector<AnyMockProvider>& builtIns) {
    auto file = readRegistryCustomMockFile(bytes);
    if (!file) {
        return unexpected(file.error());
    }
    // The candidates below hold pointers into this vector, so it must not grow, shrink or be moved
    // from before the function ends.
    const auto& definitions = file->mocks;
    DecodedCustomProviders decoded;
    decoded.messages = std::move(file->invalidEntries);

    CustomResolution resolution;
    resolution.providers = providerTable(builtIns);
    // Adds 8 for each decoded definition, so 10 definitions add 80.
    resolution.workPerResolution += 8 * static_cast<std::uint64_t>(definitions.size());
    std::unordered_set<Uuid> builtInIDs;
    for (const auto& provider : builtIns) {
        builtInIDs.insert(provider.id);
    }

    // From here on a definition's index counts decoded definitions only.
    std::vector<std::size_t> remaining;
    remaining.reserve(definitions.size());
    for (std::size_t index = 0; index < definitions.size(); ++index) {
        const auto& definition = definitions[index];
        // A built-in id wins before resolution starts: such a definition gets its message here and
        // becomes neither a candidate nor part of the reporting pass.
        if (builtInIDs.count(definition.id)) {
            decoded.messages.push_back("Custom mock at index " + std::to_string(index) +
                                       " uses built-in provider ID " +
                                       definition.id.uppercaseString() + " and was ignored.");
            continue;
        }
        remaining.push_back(index);
        // Definitions sharing an id gather in one list, in file order.
        resolution.candidates[definition.id].push_back({index, &definition});
    }

    // The return value can be dropped because the outcome is read from resolution.accepted and
    // resolution.failures. All ids are resolved before any reporting, since a message may have to
    // name an accepted index that comes later in the file.
    for (std::size_t index : remaining) {
        (void)resolveCustomProvider(definitions[index].id, {}, resolution);
    }

    for (std::size_t index : remaining) {
        const auto& definition = definitions[index];
        const auto accepted = resolution.accepted.find(definition.id);
        const auto failure = resolution.failures.find(index);
        // Suppose indices 0, 1 and 2 share an id, 0 fails and 1 is accepted: 0 reports its own
        // failure, 1 yields the provider, and 2 is reported as a duplicate of index 1.
        if (accepted != resolution.accepted.end()) {
            const std::size_t acceptedIndex = accepted->second.index;
            if (acceptedIndex == index) {
                decoded.providers.push_back(resolution.providers.at(definition.id).provider);
            } else if (failure != resolution.failures.end() && index < acceptedIndex) {
                decoded.messages.push_back(definition.displayName + ": " +
                                           failure->second.description());
            } else {
                decoded.messages.push_back("Custom mock at index " + std::to_string(index) +
                                           " with duplicate ID " + definition.id.uppercaseString() +
                                           " was ignored; index " + std::to_string(acceptedIndex) +
                                           " was accepted.");
            }
        } else if (failure != resolution.failures.end()) {
            // No definition with this id was accepted, so each one reports the failure recorded
            // under its own index.
            decoded.messages.push_back(definition.displayName + ": " +
                                       failure->second.description());
        }
    }
    return decoded;
}

void sortProvidersByDisplayName(std::vector<AnyMockProvider>& providers,
                                std::string_view localeName) {
    const NameCollation& collation = NameCollation::forLocale(localeName);
    // One sort key per provider, computed up front, so that comparisons don't run the collation
    // again.
    std::vector<std::string> keys;
    keys.reserve(providers.size());
    for (const auto& provider : providers) {
        keys.push_back(collation.sortKey(provider.displayName));
    }
    // Indices are sorted instead of the providers, which keeps keys[i] matched to providers[i]
    // throughout. Keys b, a, a give the order 1, 2, 0.
    std::vector<std::size_t> order(providers.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<AnyMockProvider> sorted;
    sorted.reserve(providers.size());
    for (std::size_t index : order) {
        // The order is a permutation, so each provider is moved from exactly once.
        sorted.push_back(std::move(providers[index]));
    }
    providers = std::move(sorted);
}

RegistryLoader::RegistryLoader(LocalStorage storage)
    : storage(std::move(storage)) {}

RegistryLoadResult RegistryLoader::load() const {
    // Held for the whole load, file access included.
    std::lock_guard lock(serial_.mutex);
    const auto& catalogue = builtIns ? builtIns() : builtInProviders();
    RegistryLoadResult result;
    // A copy, because decoding still needs the catalogue unchanged and the sort moves elements
    // around.
    result.providers = catalogue;

    const auto fail = [&result](std::string message) {
        result.messages.push_back(std::move(message));
    };
    // Called on the spot, so that an early return leaves only the custom file's part: the
    // built-ins are already in the result and the sort below still runs.
    [&] {
        fs::path location;
        if (customMocksURLOverride) {
            location = *customMocksURLOverride;
        } else {
            auto resolved = storage.customMocksFile();
            if (!resolved) {
                return fail(resolved.error().description());
            }
            location = std::move(*resolved);
            if (auto prepared = storage.prepareAppDataDirectory(); !prepared) {
                return fail(prepared.error().description());
            }
        }
        // With an error code the status query doesn't throw. An error other than a missing file is
        // not not_found, so it falls through to the read, which reports it.
        std::error_code code;
        // A link whose target is gone is not "no file": reading it says what is wrong.
        if (fs::symlink_status(location, code).type() == fs::file_type::not_found) {
            return; // no custom file: normal and silent
        }
        auto bytes = readFileContents(location);
        if (!bytes) {
            return fail(bytes.error().description());
        }
        auto decoded = decodeCustomProviders(*bytes, catalogue);
        if (!decoded) {
            return fail(decoded.error().description());
        }
        result.providers.insert(result.providers.end(),
                                std::make_move_iterator(decoded->providers.begin()),
                                std::make_move_iterator(decoded->providers.end()));
        // Plain assignment loses nothing: each call of fail leaves the lambda, so the messages are
        // still empty here.
        result.messages = std::move(decoded->messages);
    }();
    if (sortByDisplayName) {
        sortProvidersByDisplayName(result.providers, collationLocale);
    }
    return result;
}

void RegistryLoader::loadRegistry(RegistryLoadCompletion completion) {
    // load() has released the lock by the time the completion runs, so a completion may start
    // another load on this loader.
    completion(load());
}

} // namespace pelto
