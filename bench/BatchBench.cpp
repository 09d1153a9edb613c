// Batch generation budgets: one window pass (1000 records x 10 fields, generate +
// validate + render) per format, and streaming a million records to /dev/null.
#include "batch/BatchDatasetContract.h"
#include "batch/BatchOutput.h"
#include "engine/BuiltInMockProviderLoader.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace pelto;

namespace {

// Builds the mappings by hand, so no schema parsing or field matching is needed. Each id serves
// twice: as the column name and as the source of the provider ID.
std::vector<FieldMapping> tenFields() {
    const std::pair<const char*, FieldValueKind> fields[] = {
        {"uuid", FieldValueKind::string},     {"fullName", FieldValueKind::string},
        {"email", FieldValueKind::string},    {"companyName", FieldValueKind::string},
        {"boolean", FieldValueKind::boolean}, {"dateISO", FieldValueKind::date},
        {"integer", FieldValueKind::integer}, {"price", FieldValueKind::decimal},
        {"city", FieldValueKind::string},     {"phoneNumber", FieldValueKind::string},
    };
    std::vector<FieldMapping> mappings;
    for (const auto& [id, kind] : fields) {
        FieldMapping mapping;
        mapping.field.name = id;
        mapping.field.valueKind = kind;
        mapping.providerID = stableProviderID(id);
        mapping.confidence = 0.9;
        mappings.push_back(mapping);
    }
    return mappings;
}

// The generator, validator and sink are made inside the loop, so their construction is timed and
// each pass starts with an empty sink and a validator that has seen no records. Mappings, rules
// and providers are set up once, outside the measured time.
void windowPass(benchmark::State& state, OutputFormat format) {
    const auto mappings = tenFields();
    BatchDatasetContract contract{20261214, {}};
    syncFieldRules(contract, mappings);
    const auto& providers = builtInProviders();
    for (auto _ : state) {
        const RecordGenerator generator(mappings, providers, SupportedLocale::englishUS,
                                        contract.seed);
        ContractValidator validator(mappings, contract.fieldRules);
        StringSink sink;
        WriteOptions options;
        options.validator = &validator;
        writeOutput(sink, format, std::string("users"), generator, 1000, options);
        // Using both results keeps the compiler from dropping work whose outcome is otherwise
        // unread.
        benchmark::DoNotOptimize(validator.result());
        benchmark::DoNotOptimize(sink.text().data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// Takes the record count from the first argument and the worker threads from the second. The
// generator is built once before the loop, so its setup isn't part of the time.
void stream(benchmark::State& state, OutputFormat format) {
    const auto mappings = tenFields();
    const int devNull = open("/dev/null", O_WRONLY);
    const RecordGenerator generator(mappings, builtInProviders(), SupportedLocale::englishUS, 7);
    for (auto _ : state) {
        FileDescriptorSink sink(devNull);
        WriteOptions options;
        options.workerThreads = static_cast<unsigned>(state.range(1));
        writeOutput(sink, format, std::string("users"), generator, state.range(0), options);
        // Flushed inside the loop so that writing out whatever the sink still holds is measured
        // too. The descriptor is shared by the sinks of all iterations and closed after the last.
        sink.flush();
    }
    close(devNull);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB. It is the peak of the whole process so far and never falls,
    // so a small run after a large one still shows the larger figure.
    state.counters["peakRSS_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

int main(int argc, char** argv) {
    for (auto format : allOutputFormats) {
        const std::string name(rawValue(format));
        benchmark::RegisterBenchmark(("window/" + name + "/1000x10").c_str(), windowPass, format)
            ->Unit(benchmark::kMillisecond);
    }
    for (auto format : allOutputFormats) {
        const std::string name(rawValue(format));
        // Each run writes its records once. Real time is used because the CPU time measured by
        // default is the main thread's and would leave out the workers.
        benchmark::RegisterBenchmark(("stream/" + name).c_str(), stream, format)
            ->ArgNames({"records", "workers"})
            ->Args({100'000, 0})
            ->Args({1'000'000, 0})
            ->Args({1'000'000, 2})
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
