// The batch workspace: one keystroke in the source editor with 1000 records of 10 fields, per
// output format: parse, map, generate, validate and render, then find the text's lines and cut
// out the ones the result pane shows (and, for CSV, read the table back). Budget: well under one 60
// Hz frame. For comparison, the same records made the straightforward way: generated once for the
// validation and once more inside the renderer.
#include "batch/BatchOutput.h"
#include "batch/view/BatchStudioViewModel.h"
#include "engine/RegistryLoader.h"
#include "support/FakeDesktop.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace pelto;

const QString tenFields = QStringLiteral(
    "CREATE TABLE customers (\n  id UUID PRIMARY KEY,\n  full_name TEXT,\n  email VARCHAR(255),\n"
    "  company VARCHAR(255),\n  active BOOLEAN,\n  created_at TIMESTAMP,\n  age INTEGER,\n"
    "  balance DECIMAL(10,2),\n  city TEXT,\n  phone TEXT\n);");

// Stands in for the save dialog: a request is dropped and its completion is never called.
class NoExportPanel final : public ExportPanel {
public:
    void open(const Request&, Completion) override {}
};

// A recipe store without a disk: loading gives an empty list and storing reports an error.
class NoRecipes final : public BatchRecipeStoring {
public:
    Expected<std::vector<BatchRecipe>, RecipeStoreError> loadRecipes() const override {
        return std::vector<BatchRecipe>{};
    }
    Expected<std::vector<BatchRecipe>, RecipeStoreError> storeRecipe(const BatchRecipe&) override {
        return unexpected(RecipeStoreError{"not here"});
    }
};

// The registry is loaded and the clipboard filled before the model is made, because a new
// workspace takes its source from the clipboard. The model is declared last, so it is destroyed
// first, while the services it was given still exist.
struct Workspace {
    Workspace() {
        desktop.loadRegistry();
        desktop.pasteboard.setText(tenFields);
        model = std::make_unique<BatchStudioViewModel>(desktop.registry, desktop.engine,
                                                       desktop.permission, desktop.pasteboard,
                                                       recipes, desktop.settings, panel, 1000);
    }
    FakeDesktop desktop{InjectionEngine::defaultRestoreDelay, std::make_shared<RegistryLoader>()};
    NoRecipes recipes;
    NoExportPanel panel;
    std::unique_ptr<BatchStudioViewModel> model;
};

// Made on the first call, which comes after main() has created the application, and then shared by
// both benchmarks. Format and source text set by one run are therefore still there in the next.
Workspace& workspace() {
    static Workspace instance;
    return instance;
}

// The argument is an index into allOutputFormats. Format and view mode are set before the loop, so
// switching them isn't timed.
void sourceKeystroke(benchmark::State& state) {
    BatchStudioViewModel& model = *workspace().model;
    const auto format = allOutputFormats[std::size_t(state.range(0))];
    model.setOutputFormat(format);
    model.setResultViewMode(QStringLiteral("Table"));
    bool typed = false;
    for (auto _ : state) {
        // A space typed and taken back: each edit re-parses and regenerates everything.
        typed = !typed;
        // Alternating the two texts makes each call in the loop differ from the one before it.
        // After an odd number of iterations the extra space stays in the shared model.
        model.setSourceText(typed ? tenFields + QLatin1Char(' ') : tenFields);
        // The raw view asks for the rows on screen, about forty lines.
        const ResultLineModel& lines = *model.outputLines();
        // Asking for the text role is what cuts a line out, so this adds the cost of the visible
        // rows. The smaller of 40 and the row count keeps short outputs within range.
        for (int row = 0; row < std::min(40, lines.rowCount()); ++row) {
            benchmark::DoNotOptimize(lines.data(lines.index(row), ResultLineModel::lineRole));
        }
        if (format == OutputFormat::csv) {
            benchmark::DoNotOptimize(model.tableRows().size());
        }
    }
    // Read from the model after the loop, so the label shows the record, field and character
    // counts actually reached.
    state.SetLabel(std::string(rawValue(format)) + ", " + std::to_string(model.rowCount()) +
                   " records x " + std::to_string(model.mappings().size()) + " fields, " +
                   std::to_string(model.outputText().size()) + " characters");
}
// Both ends are included: four runs, with indexes 0 to 3.
BENCHMARK(sourceKeystroke)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The baseline takes mappings, schema, rules and seed from the shared model, so it works from the
// same inputs as the keystroke benchmark. The model isn't edited here, which keeps the references
// usable throughout the loop.
void generateTwice(benchmark::State& state) {
    BatchStudioViewModel& model = *workspace().model;
    const auto format = allOutputFormats[std::size_t(state.range(0))];
    const auto& mappings = model.mappings();
    const auto& providers = workspace().desktop.registry.providers();
    const auto& schema = model.schema();
    const std::uint64_t seed = model.contract().seed;
    for (auto _ : state) {
        std::vector<GeneratedRecord> records;
        {
            const RecordGenerator generator(mappings, providers, SupportedLocale::englishUS, seed);
            // One buffer serves all 1000 records, so its values are copied into each record before
            // the next generate() call.
            RecordValues values;
            for (std::int64_t r = 0; r < 1000; ++r) {
                generator.generate(r, values);
                GeneratedRecord record;
                for (std::size_t c = 0; c < values.size(); ++c) {
                    // try_emplace keeps the first value if two columns have the same name.
                    record.values.try_emplace(generator.columnName(c), values[c]);
                }
                records.push_back(std::move(record));
            }
        }
        benchmark::DoNotOptimize(validateContract(records, mappings, model.contract().fieldRules));
        std::string text;
        // The renderers get the mappings and the seed, not the records made above, so they have to
        // generate the values again.
        switch (format) {
        case OutputFormat::json:
            text = renderJSON(mappings, providers, 1000, SupportedLocale::englishUS, seed);
            break;
        case OutputFormat::csv:
            text = renderCSV(mappings, providers, 1000, SupportedLocale::englishUS, seed);
            break;
        case OutputFormat::sql:
            text = renderSQL(schema.tableName, mappings, providers, 1000,
                             SupportedLocale::englishUS, seed);
            break;
        case OutputFormat::typescript:
            text = renderTypeScript(schema.tableName, mappings, providers, 1000,
                                    SupportedLocale::englishUS, seed);
            break;
        case OutputFormat::jsonLines: // not one of the window's formats
            break;
        }
        benchmark::DoNotOptimize(text.size());
    }
    state.SetLabel(std::string(rawValue(format)) + ", records generated twice, no view work");
}
BENCHMARK(generateTwice)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the application is constructed, since Qt chooses its platform plugin there;
    // the offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
