// Registry loads: the built-ins alone, and with 1,000 custom definitions of every type
// (budget: 20 ms for the whole load, file read to sorted list).
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/CustomMockDefinition.h"
#include "engine/LocalStorage.h"
#include "engine/RegistryLoader.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace pelto;

// The id depends on n alone and differs for each n, so a composite can refer to another definition
// by its index without looking it up.
Uuid customID(int n) {
    return Uuid::fromHalves(0xB000000000004000ULL,
                            0x8000000000000000ULL + static_cast<unsigned>(n));
}

// 1,000 definitions: static lists, templates, identifiers, number ranges and composites
// that use built-ins and earlier custom providers.
CustomMockFile thousandDefinitions() {
    // Ids of two built-ins that the composites refer to. Both names must be known to
    // stableProviderID, since the results are dereferenced directly.
    const Uuid firstName = *stableProviderID("firstName");
    const Uuid email = *stableProviderID("email");
    CustomMockFile file;
    file.version = 2;
    for (int i = 0; i < 1000; ++i) {
        CustomMockDefinition definition;
        definition.id = customID(i);
        // 7919 and 1000 share no factor, so the names use each number from 0 to 999 once but out
        // of order: i = 1 gives 919, i = 2 gives 838. That leaves the sort real work to do.
        definition.displayName = "Custom provider " + std::to_string((i * 7919) % 1000);
        definition.category = MockCategory::custom;
        definition.searchTokens = {"custom", "provider", std::to_string(i)};
        // The remainder deals the five generator types out evenly, 200 definitions each.
        switch (i % 5) {
        case 0:
            definition.generatorType = CustomGeneratorType::staticList;
            definition.values = std::vector<std::string>{};
            for (int v = 0; v < 20; ++v) {
                definition.values->push_back("value " + std::to_string(v));
            }
            break;
        case 1:
            definition.generatorType = CustomGeneratorType::template_;
            definition.templateText = "ORD-{{uuid}}";
            break;
        case 2:
            definition.generatorType = CustomGeneratorType::uuid;
            break;
        case 3:
            definition.generatorType = CustomGeneratorType::numberRange;
            // The first i here is 3, giving -3 to 3000, so the minimum is below the maximum in
            // each range.
            definition.minimum = -i;
            definition.maximum = i * 1000;
            break;
        case 4:
            definition.generatorType = CustomGeneratorType::composite;
            // Here i % 5 is 4, so i - 1 is a number range that was added just before: definition 4
            // refers to definition 3. No composite refers to itself or to another composite.
            definition.segments = {CompositeSegment::providerReference(firstName),
                                   CompositeSegment::literal("."),
                                   CompositeSegment::providerReference(customID(i - 1)),
                                   CompositeSegment::literal(" <"),
                                   CompositeSegment::providerReference(email),
                                   CompositeSegment::literal(">")};
            break;
        }
        file.mocks.push_back(std::move(definition));
    }
    return file;
}

// A throwaway data directory for one benchmark. It must outlive the loads that read from it,
// because its destructor deletes the whole tree.
class DataHome {
public:
    DataHome() {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("pelto-bench-" + std::to_string(random()));
        fs::create_directories(root_ / "Pelto");
    }
    ~DataHome() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which matters in a destructor.
        fs::remove_all(root_, ignored);
    }
    LocalStorage storage() const {
        // Stands in for the environment: XDG_DATA_HOME leads to the temporary root and other names
        // read as unset. The root is captured by copy, so the storage holds no reference to this
        // object.
        return LocalStorage([root = root_](const std::string& name) {
            return name == "XDG_DATA_HOME" ? std::optional<std::string>(root.string())
                                           : std::nullopt;
        });
    }
    // The benchmark writes here and the loader reads through storage(), so both must arrive at the
    // same file.
    fs::path customFile() const { return root_ / "Pelto" / "custom_mocks.json"; }

private:
    fs::path root_;
};

void loadBuiltInsOnly(benchmark::State& state) {
    DataHome home;
    RegistryLoader loader(home.storage());
    // Called once before timing, so the cost of a first call does not land in the first iteration.
    builtInProviders();
    for (auto _ : state) {
        benchmark::DoNotOptimize(loader.load());
    }
}
BENCHMARK(loadBuiltInsOnly)->Unit(benchmark::kMillisecond);

void loadWithThousandCustom(benchmark::State& state) {
    DataHome home;
    if (!writeCustomMockFile(home.customFile(), thousandDefinitions())) {
        state.SkipWithError("could not write the custom file");
        return;
    }
    RegistryLoader loader(home.storage());
    builtInProviders();
    std::size_t providers = 0;
    for (auto _ : state) {
        const auto result = loader.load();
        providers = result.providers.size();
        // A load that reports any message ends the benchmark as an error, so no time is published
        // for a load that had complaints.
        if (!result.messages.empty()) {
            state.SkipWithError(result.messages.front().c_str());
            return;
        }
    }
    state.counters["providers"] = static_cast<double>(providers);
}
BENCHMARK(loadWithThousandCustom)->Unit(benchmark::kMillisecond);

// The parts of that load: decoding and resolving, then the sort.
void decodeThousandCustom(benchmark::State& state) {
    // Encoded once up front, so the loop times decoding and resolving only.
    const std::string bytes = prettyPrintedJSON(encodeCustomMockFile(thousandDefinitions()));
    const auto& builtIns = builtInProviders();
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeCustomProviders(bytes, builtIns));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(decodeThousandCustom)->Unit(benchmark::kMillisecond);

void sortThousandProviders(benchmark::State& state) {
    const std::string bytes = prettyPrintedJSON(encodeCustomMockFile(thousandDefinitions()));
    auto providers = decodeCustomProviders(bytes, builtInProviders())->providers;
    for (auto _ : state) {
        // The sort works in place, so each iteration needs a fresh unsorted copy; without it,
        // later iterations would sort a list already in order. The copy is made with the timer
        // stopped.
        state.PauseTiming();
        auto copy = providers;
        state.ResumeTiming();
        sortProvidersByDisplayName(copy, "en_US.UTF-8");
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(sortThousandProviders)->Unit(benchmark::kMillisecond);

} // namespace
