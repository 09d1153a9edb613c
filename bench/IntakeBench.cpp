// Schema intake: reading and mapping the batch workspace's example sources, a 1 MB JSON
// array of 5,000 records, and the hostile pastes the tests use.
#include "engine/BuiltInMockProviderLoader.h"
#include "intake/ClipboardParser.h"
#include "intake/FieldMapping.h"
#include "tests/intake/HostileInputs.h"
#include "tests/intake/IntakeFixtures.h"

#include <benchmark/benchmark.h>

namespace {

// What the batch workspace does after every edit: detect and read, then propose providers.
void parseAndMap(benchmark::State& state, const std::string& text) {
    // Fetched outside the loop, so whatever the catalogue costs on first use is not timed.
    const auto& providers = pelto::builtInProviders();
    const pelto::ClipboardParser parser;
    std::size_t fields = 0;
    for (auto _ : state) {
        const auto schema = parser.parse(text);
        const auto mappings = pelto::suggestMappings(schema.fields, {}, providers);
        benchmark::DoNotOptimize(mappings.data());
        fields = mappings.size();
    }
    state.counters["fields"] = static_cast<double>(fields);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Reading without the mapping step: on the same text, the gap between this and parseAndMap is the
// cost of suggestMappings.
void parseOnly(benchmark::State& state, const std::string& text) {
    const pelto::ClipboardParser parser;
    std::size_t fields = 0;
    for (auto _ : state) {
        const auto schema = parser.parse(text);
        benchmark::DoNotOptimize(schema.fields.data());
        // Overwritten, not summed: the text is the same in each iteration, so the last count
        // stands for all of them.
        fields = schema.fields.size();
    }
    state.counters["fields"] = static_cast<double>(fields);
    state.counters["bytes"] = static_cast<double>(text.size());
}

// Each example is registered twice, with and without mapping, while the hostile inputs are only
// parsed.
void registerAll() {
    const std::pair<const char*, const std::string*> examples[] = {
        {"JSON", &examples::json}, {"SQL", &examples::sql}, {"TypeScript", &examples::typeScript}};
    for (const auto& [name, text] : examples) {
        benchmark::RegisterBenchmark((std::string("parseAndMap/example/") + name).c_str(),
                                     parseAndMap, *text)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("parse/example/") + name).c_str(), parseOnly,
                                     *text)
            ->Unit(benchmark::kMicrosecond);
    }
    static const std::string records = hostile::recordArray(5'000);
    benchmark::RegisterBenchmark("parseAndMap/1 MB JSON array of 5,000 records", parseAndMap,
                                 records)
        ->Unit(benchmark::kMillisecond);
    // The lambda keeps a copy of the make function, not the text. The input is built when the
    // benchmark function is called, before parseOnly enters its timed loop, so neither
    // registration nor the measurement pays for it.
    for (const auto& input : hostile::inputs()) {
        benchmark::RegisterBenchmark(
            (std::string("parse/hostile/") + input.name).c_str(),
            [make = input.make](benchmark::State& state) { parseOnly(state, make()); })
            ->Unit(benchmark::kMillisecond);
    }
}

// registerAll returns nothing, so the comma operator supplies the 0 that initialises this
// constant. Initialising it is what registers the benchmarks ahead of the run.
const int registered = (registerAll(), 0);

} // namespace
