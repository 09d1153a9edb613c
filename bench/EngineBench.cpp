// Seeded generation per built-in provider, one value per iteration.
#include "engine/BuiltInMockProviderLoader.h"

#include <benchmark/benchmark.h>

namespace {

// The provider is looked up by name before the loop, so the search is not timed. If two providers
// shared a display name, both benchmarks would measure the first.
void seededValue(benchmark::State& state, std::string displayName) {
    const auto& providers = pelto::builtInProviders();
    const auto found = std::find_if(providers.begin(), providers.end(),
                                    [&](const auto& p) { return p.displayName == displayName; });
    if (found == providers.end()) {
        state.SkipWithError("provider not in the catalogue");
        return;
    }
    pelto::GenerationContext context;
    // The seed stays fixed while recordIndex grows by one per iteration, so a run walks through
    // successive records.
    context.seed = 42;
    for (auto _ : state) {
        benchmark::DoNotOptimize(found->generate(context));
        ++context.recordIndex;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Registration must come before RunSpecifiedBenchmarks, which runs what is registered by then.
    for (const auto& provider : pelto::builtInProviders()) {
        benchmark::RegisterBenchmark(("seeded/" + provider.displayName).c_str(), seededValue,
                                     provider.displayName);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
