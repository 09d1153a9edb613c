#include "engine/BuiltInMockProviderLoader.h"
#include "engine/GenerationContext.h"
#include "engine/SettingsStore.h"

#include <iostream>

// Prints one sample of every built-in provider: display name, then value.
int main() {
    const pelto::MemorySettingsStore settings;
    const auto context = pelto::defaultGenerationContext(settings);
    for (const auto& provider : pelto::builtInProviders()) {
        std::cout << provider.displayName << '\t' << provider.generate(context) << '\n';
    }
    return 0;
}
