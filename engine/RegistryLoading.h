#pragma once

#include "AnyMockProvider.h"

#include <functional>
#include <string>
#include <vector>

namespace pelto {

// What one registry load produced: the providers, sorted by display name, and one
// message per problem with the user's custom file.
struct RegistryLoadResult {
    std::vector<AnyMockProvider> providers;
    std::vector<std::string> messages;
};

using RegistryLoadCompletion = std::function<void(RegistryLoadResult)>;

// How the registry manager reaches a loader, so that another loader can stand in.
class RegistryLoading {
public:
    virtual ~RegistryLoading() = default;

    // Loads the registry and calls `completion` exactly once with the result, on any
    // thread, before returning or later. A load never fails: problems come back as
    // messages beside the built-in providers.
    virtual void loadRegistry(RegistryLoadCompletion completion) = 0;
};

} // namespace pelto
