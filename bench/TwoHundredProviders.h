#pragma once

#include "engine/BuiltInMockProviderLoader.h"
#include "engine/RegistryLoading.h"

#include <string>

// The built-in catalogue plus copies of it under other names and ids, 200 providers in all, so
// every word list and generator is a real one.
class TwoHundredProviders final : public pelto::RegistryLoading {
public:
    void loadRegistry(pelto::RegistryLoadCompletion completion) override {
        const auto& builtIns = pelto::builtInProviders();
        pelto::RegistryLoadResult result;
        for (std::size_t i = 0; result.providers.size() < 200; ++i) {
            pelto::AnyMockProvider provider = builtIns[i % builtIns.size()];
            if (i >= builtIns.size()) {
                provider.id =
                    pelto::Uuid::fromHalves(0xC000000000004000ULL, 0x8000000000000000ULL + i);
                provider.displayName += " " + std::to_string(i / builtIns.size());
                provider.isLocked = false;
            }
            result.providers.push_back(std::move(provider));
        }
        completion(std::move(result));
    }
};
