#pragma once

#include "AnyMockProvider.h"

namespace pelto {

// A provider shipped with the application: fixed identity, always locked.
struct BuiltInMockProvider {
    Uuid id;
    std::string displayName;
    MockCategory category = MockCategory::custom;
    std::vector<std::string> searchTokens;
    bool isLocked = true;
    MockGenerator generator;

    std::string generate(const GenerationContext& context) const { return generator(context); }
};

static_assert(MockDataProvider<BuiltInMockProvider>);

} // namespace pelto
