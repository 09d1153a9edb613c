/*
 * Turns pasted source text into generated records and keeps what the window shows in step with
 * them. An edit runs parse(), which reads the tables, directly or on a worker thread;
 * applyReading() then replaces schema and mappings, matches the contract's rules to them and calls
 * generate(). That makes the records in one pass and stores text, notes and validation through
 * setters that signal changes. Settings such as seed, format or provider skip the reading and call
 * generate() alone. It works from the mappings, rules and tables held at that moment, so they have
 * to be updated first.
 */
#include "BatchStudioViewModel.h"

#include "ResultText.h"
#include "batch/BatchOutput.h"
#include "batch/OutputExport.h"
#include "engine/GenerationContext.h"
#include "engine/Random.h"
#include "intake/DeclarationChoice.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <limits>

namespace pelto {

Q_LOGGING_CATEGORY(lcBatch, "pelto.batch")

namespace {

QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString idText(const Uuid& id) {
    return fromStd(id.uppercaseString());
}

std::optional<Uuid> parseId(const QString& text) {
    return Uuid::parse(text.toStdString());
}

// The whole text has to be one unsigned 64-bit decimal number: "", "12a", "-1" and
// 18446744073709551616, one past the largest, give nothing.
std::optional<std::uint64_t> parseSeed(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// 0.7 and above is High, anything else above 0 is Med, so 0.3 reads as Med. A cleared provider has
// confidence 0 and reads as None.
QString matchText(double confidence) {
    if (confidence >= 0.7) {
        return QStringLiteral("High");
    }
    return confidence > 0 ? QStringLiteral("Med") : QStringLiteral("None");
}

QString passedOfTotal(std::int64_t passed, std::int64_t total) {
    return QString::number(passed) + QLatin1Char('/') + QString::number(total);
}

// Appends to a buffer that keeps its capacity from one pass to the next, which spares growing
// (and copying) a text of a few hundred kilobytes on every keystroke.
class BufferSink final : public OutputSink {
public:
    // Making a sink starts a new text: what the buffer held from the previous pass is gone. The
    // buffer is kept by reference and must outlive the sink.
    explicit BufferSink(std::string& buffer)
        : buffer_(buffer) {
        buffer_.clear();
    }
    void write(std::string_view text) override { buffer_.append(text); }

private:
    std::string& buffer_;
};

// The two modes setResultViewMode accepts; other texts are ignored there.
const QString rawMode = QStringLiteral("Raw");
const QString tableMode = QStringLiteral("Table");
// Indexed by activeStage() without a check, so there must be a title for every stage it can
// return.
constexpr const char* stageTitles[] = {"Source", "Mapping & Contract", "Result"};

} // namespace

// The order of the steps matters. Seed, contract, row count and source are set directly, without
// signals. followProviders() comes before parse(), because applyReading() drops a mapping whose
// provider is not in the index it builds. initializing_ keeps the property setters from parsing or
// generating until the first reading is done.
BatchStudioViewModel::BatchStudioViewModel(RegistryManager& registryManager,
                                           InjectionEngine& injectionEngine,
                                           AccessibilityPermissionService& permissionService,
                                           Pasteboard& pasteboard, BatchRecipeStoring& recipeStore,
                                           const SettingsStore& settings, ExportPanel& exportPanel,
                                           int initialRowCount, QObject* parent)
    : QObject(parent)
    , registryManager_(registryManager)
    , injectionEngine_(injectionEngine)
    , permissionService_(permissionService)
    , pasteboard_(pasteboard)
    , recipeStore_(recipeStore)
    , settings_(settings)
    , exportPanel_(exportPanel)
    , outputLines_(new ResultLineModel(this)) {
    const std::uint64_t seed = defaultSeed();
    seedText_ = QString::number(seed);
    contract_ = BatchDatasetContract{seed, {}};
    rowCount_ = std::clamp(initialRowCount, 1, maximumRowCount);
    // A clipboard with nothing but white space counts as none, and the JSON example is shown
    // instead.
    const std::optional<QString> clipboard = pasteboard_.text();
    sourceText_ = clipboard && !clipboard->trimmed().isEmpty()
                      ? *clipboard
                      : fromStd(pelto::sourceText(SourceExample::json));
    followProviders();
    parse();
    // When the recipes cannot be loaded, the list stays as it was and the window opens without a
    // message about it.
    if (auto stored = recipeStore_.loadRecipes()) {
        recipes_ = std::move(*stored);
    }
    initializing_ = false;

    // Every change of the registry counts, not only a changed number of providers: a provider
    // can be replaced by another under the same count.
    connect(&registryManager_, &RegistryManager::providersChanged, this, [this] {
        followProviders();
        parse();
    });
    // Settings may be written from another thread; the change is followed on this one.
    settingsObserver_ = settings_.addObserver([this](std::string_view key) {
        if (key == generationLocaleKey) {
            // AutoConnection calls generate() at once when the setting is written on this object's
            // thread and queues it there otherwise. The locale is the one setting that needs new
            // records here.
            QMetaObject::invokeMethod(this, &BatchStudioViewModel::generate, Qt::AutoConnection);
        }
    });
}

BatchStudioViewModel::~BatchStudioViewModel() {
    // The observer holds a plain pointer to this object, and the settings store belongs to someone
    // else, so it could call into a destroyed view model if it stayed registered. The Qt
    // connections end by themselves.
    settings_.removeObserver(settingsObserver_);
}

// ---- properties

void BatchStudioViewModel::setSourceText(const QString& text) {
    // Equal text is no edit and starts no reading. Callers that need one anyway, such as
    // loadExample() and reloadClipboard(), call parse() themselves.
    if (text == sourceText_) {
        return;
    }
    sourceText_ = text;
    emit sourceTextChanged();
    emit sourceStateChanged();
    if (!initializing_) {
        parse();
    }
}

// Blank text alone is not enough: fields added by hand give mappings without any source.
bool BatchStudioViewModel::isSourceEmpty() const {
    return sourceText_.trimmed().isEmpty() && mappings_.empty();
}

QString BatchStudioViewModel::sourceStatusText() const {
    if (schema_.fields.empty()) {
        return QStringLiteral("Waiting for parseable fields");
    }
    return QStringLiteral("Parsed successfully · %1 fields").arg(schema_.fields.size());
}

void BatchStudioViewModel::setRowCount(int count) {
    if (count == rowCount_) {
        return;
    }
    // Stored as given, without a range check. A count of 0 is announced as 0, then generate() sets
    // it to 1 through this method again; isApplyingRowClamp_ is on during that second call and
    // keeps it from starting another generate().
    rowCount_ = count;
    emit rowCountChanged();
    if (!isApplyingRowClamp_ && !initializing_) {
        generate();
    }
}

void BatchStudioViewModel::applyRowCountText(const QString& text) {
    bool valid = false;
    const qlonglong count = text.trimmed().toLongLong(&valid, 10);
    if (valid) {
        // Clamped while still 64 bits wide, so 9999999999 becomes maximumRowCount instead of
        // wrapping in the conversion to int.
        setRowCount(int(std::clamp<qlonglong>(count, 1, maximumRowCount)));
    }
    // Sent even when the text is no number or the count stays the same, so that the field drops
    // what was typed and shows the count in force.
    emit rowCountChanged();
}

void BatchStudioViewModel::setOutputFormat(OutputFormat format) {
    if (format == outputFormat_) {
        return;
    }
    outputFormat_ = format;
    emit outputFormatChanged();
    // The table view exists for CSV alone, so a change of format can make it appear or go.
    emit resultViewChanged();
    if (!initializing_) {
        generate();
    }
}

void BatchStudioViewModel::setOutputFormatIndex(int index) {
    if (index >= 0 && index < int(allOutputFormats.size())) {
        setOutputFormat(allOutputFormats[std::size_t(index)]);
    }
}

QString BatchStudioViewModel::outputFormatName() const {
    return fromStd(rawValue(outputFormat_));
}

QStringList BatchStudioViewModel::outputFormatNames() const {
    QStringList names;
    for (OutputFormat format : allOutputFormats) {
        names.push_back(fromStd(rawValue(format)));
    }
    return names;
}

QString BatchStudioViewModel::mappingCountText() const {
    return QStringLiteral("%1 DETECTED").arg(mappings_.size());
}

QString BatchStudioViewModel::qualitySummary() const {
    return fromStd(pelto::qualitySummary(mappings_, std::int64_t(schema_.fields.size())));
}

QString BatchStudioViewModel::stageAccessibleName() const {
    return QStringLiteral("Batch progress. Current stage: ") +
           QString::fromLatin1(stageTitles[activeStage()]);
}

QStringList BatchStudioViewModel::kindNames() const {
    QStringList names;
    for (FieldValueKind kind : allFieldValueKinds) {
        names.push_back(fromStd(rawValue(kind)));
    }
    return names;
}

QStringList BatchStudioViewModel::exampleNames() const {
    QStringList names;
    for (SourceExample example : allSourceExamples) {
        names.push_back(fromStd(rawValue(example)));
    }
    return names;
}

// The pointer leads into mappings_ and holds until that vector is replaced or grows. Null means
// that nothing is selected or that the selected id is no longer in the list.
const FieldMapping* BatchStudioViewModel::selectedMapping() const {
    if (!selectedMappingId_) {
        return nullptr;
    }
    const auto found = std::find_if(mappings_.begin(), mappings_.end(),
                                    [this](const auto& m) { return m.id == *selectedMappingId_; });
    return found == mappings_.end() ? nullptr : &*found;
}

// Rules belong to a field by its name, not its id, so they survive a new reading that gives the
// rows new ids. With two rules of one name the first is taken.
const BatchFieldRule* BatchStudioViewModel::selectedRule() const {
    const FieldMapping* mapping = selectedMapping();
    if (!mapping) {
        return nullptr;
    }
    for (const BatchFieldRule& rule : contract_.fieldRules) {
        if (rule.fieldName == mapping->field.name) {
            return &rule;
        }
    }
    return nullptr;
}

QString BatchStudioViewModel::selectedMappingId() const {
    return selectedMappingId_ ? idText(*selectedMappingId_) : QString();
}

int BatchStudioViewModel::selectedIndex() const {
    const FieldMapping* mapping = selectedMapping();
    // The mapping is an element of the vector, so its distance from the first element is its row.
    return mapping ? int(mapping - mappings_.data()) : -1;
}

QString BatchStudioViewModel::selectedFieldName() const {
    const FieldMapping* mapping = selectedMapping();
    return mapping ? fromStd(mapping->field.name) : QString();
}

bool BatchStudioViewModel::selectedIsUnique() const {
    const BatchFieldRule* rule = selectedRule();
    return rule && rule->isUnique;
}

bool BatchStudioViewModel::selectedIsNullable() const {
    const BatchFieldRule* rule = selectedRule();
    return rule && rule->isNullable;
}

// The rule keeps its percentage while nullable is off; 0 is shown then, and the earlier figure
// returns when it is switched on again.
int BatchStudioViewModel::selectedNullPercent() const {
    const BatchFieldRule* rule = selectedRule();
    return rule && rule->isNullable ? rule->nullPercent : 0;
}

namespace {

// The dialect picker's order, with its names.
constexpr std::array<std::pair<SQLDialect, const char*>, 4> dialectChoices = {{
    {SQLDialect::postgresql, "PostgreSQL"},
    {SQLDialect::mysql, "MySQL"},
    {SQLDialect::sqlite, "SQLite"},
    {SQLDialect::ansi, "ANSI"},
}};

} // namespace

// The user's choice comes first, then the dialect the source was read as, then ANSI.
SQLDialect BatchStudioViewModel::sqlDialect() const {
    return chosenDialect_.value_or(schema_.sqlDialect.value_or(SQLDialect::ansi));
}

int BatchStudioViewModel::sqlDialectIndex() const {
    for (std::size_t i = 0; i < dialectChoices.size(); ++i) {
        if (dialectChoices[i].first == sqlDialect()) {
            return int(i);
        }
    }
    return 0;
}

void BatchStudioViewModel::setSqlDialectIndex(int index) {
    // Compared with the dialect in force, not with the stored choice. Picking the one the source
    // already gives records nothing, so a later source in another dialect still sets its own.
    if (index < 0 || index >= int(dialectChoices.size()) || index == sqlDialectIndex()) {
        return;
    }
    chosenDialect_ = dialectChoices[std::size_t(index)].first;
    emit outputFormatChanged();
    generate();
}

QStringList BatchStudioViewModel::sqlDialectNames() const {
    QStringList names;
    for (const auto& [dialect, name] : dialectChoices) {
        names.push_back(QString::fromLatin1(name));
    }
    return names;
}

void BatchStudioViewModel::setCsvPlain(bool plain) {
    if (plain == csvPlain_) {
        return;
    }
    // generate() passes the opposite of this flag on as csvFormulaGuard, so the text has to be
    // written anew.
    csvPlain_ = plain;
    emit outputFormatChanged();
    generate();
}

QString BatchStudioViewModel::outputGuarantee() const {
    // Only whether there is output matters, which spares converting the whole text.
    return fromStd(pelto::outputGuarantee(hasOutput() ? "output" : "", outputFormat_));
}

QStringList BatchStudioViewModel::tableHeader() const {
    // showsTable() is also what fills csvRows_, so it must be called before the rows are touched.
    if (!showsTable()) {
        return {};
    }
    return csvRows_->front();
}

QVariantList BatchStudioViewModel::tableRows() const {
    QVariantList rows;
    if (!showsTable()) {
        return rows;
    }
    // showsTable() has made sure of two rows at least, so taking off the header cannot go below
    // zero.
    rows.reserve(qsizetype(csvRows_->size() - 1));
    for (std::size_t i = 1; i < csvRows_->size(); ++i) {
        rows.push_back((*csvRows_)[i]);
    }
    return rows;
}

void BatchStudioViewModel::setResultViewMode(const QString& mode) {
    if ((mode != rawMode && mode != tableMode) || mode == resultViewMode_) {
        return;
    }
    resultViewMode_ = mode;
    emit resultViewChanged();
    emit outputChanged(); // the table rows appear or go
}

// Reads the CSV text on first use and keeps the rows until setOutput() resets them. The cheap
// tests come first, so other formats are not parsed as CSV. A header without records is not shown
// as a table, hence the two rows.
bool BatchStudioViewModel::showsTable() const {
    if (outputFormat_ != OutputFormat::csv || resultViewMode_ != tableMode || !hasOutput()) {
        return false;
    }
    if (!csvRows_) {
        csvRows_ = readCSVRows(outputText_);
    }
    return csvRows_->size() >= 2;
}

QString BatchStudioViewModel::validationTitle() const {
    return validation_.passes() ? QStringLiteral("Validation passed")
                                : QStringLiteral("Review contract failures");
}

QString BatchStudioViewModel::validationSymbol() const {
    return validation_.passes() ? QStringLiteral("checkmark.circle.fill")
                                : QStringLiteral("exclamationmark.triangle.fill");
}

QString BatchStudioViewModel::requiredText() const {
    return passedOfTotal(validation_.requiredPassed, validation_.requiredTotal);
}

QString BatchStudioViewModel::uniqueText() const {
    return passedOfTotal(validation_.uniquePassed, validation_.uniqueTotal);
}

QString BatchStudioViewModel::typesText() const {
    return passedOfTotal(validation_.typesPassed, validation_.typesTotal);
}

QVariantList BatchStudioViewModel::recipeRows() const {
    QVariantList rows;
    for (const BatchRecipe& recipe : recipes_) {
        rows.push_back(QVariantMap{{QStringLiteral("id"), idText(recipe.id)},
                                   {QStringLiteral("name"), fromStd(recipe.name)}});
    }
    return rows;
}

QString BatchStudioViewModel::exportFileName() const {
    return fromStd(pelto::exportFileName(outputFormat_));
}

QString BatchStudioViewModel::exportFilter() const {
    return QStringLiteral("%1 (*.%2)")
        .arg(outputFormatName(), fromStd(fileExtension(outputFormat_)));
}

// ---- actions

int BatchStudioViewModel::selectedTable() const {
    // -1 tells that there is nothing to choose between. With two or more tables a choice that is
    // not among the names, or no choice yet, falls back to the first.
    if (tableNames_.size() < 2) {
        return -1;
    }
    const int index = chosenTable_ ? int(tableNames_.indexOf(fromStd(*chosenTable_))) : 0;
    return index < 0 ? 0 : index;
}

QStringList BatchStudioViewModel::tableChoices() const {
    QStringList choices = tableNames_;
    if (sourceTables_.tables.size() > 1) {
        // Placed last, so its index equals tableNames_.size(); chooseTable() and
        // selectedTableChoice() count on that.
        choices.push_back(QStringLiteral("All tables"));
    }
    return choices;
}

int BatchStudioViewModel::selectedTableChoice() const {
    return allTables_ && sourceTables_.tables.size() > 1 ? int(tableNames_.size())
                                                         : selectedTable();
}

void BatchStudioViewModel::chooseTable(int index) {
    const bool all = sourceTables_.tables.size() > 1 && index == tableNames_.size();
    // Picking the current entry again does nothing. Going from all tables to the table shown
    // before is a change, since all differs from allTables_ even though the index matches.
    if (all == allTables_ && (all || index == selectedTable())) {
        return;
    }
    allTables_ = all;
    // No new reading is needed: sourceTables_ already holds the tables. The message is set after
    // generate(), which may set one of its own about the row limit.
    if (all) {
        emit schemaChanged();
        generate();
        setStatusMessage(QStringLiteral("SQL output holds every table."));
        return;
    }
    selectTable(index);
}

void BatchStudioViewModel::selectTable(int index) {
    if (index < 0 || index >= tableNames_.size()) {
        return;
    }
    // Kept by name rather than position, so the choice follows the table when an edit moves it
    // within the source.
    chosenTable_ = tableNames_[index].toStdString();
    parse();
    // Comes after parse(), whose own message it replaces.
    setStatusMessage(QStringLiteral("Reading ") + tableNames_[index] + QLatin1Char('.'));
}

namespace {

// Sources up to this size are read at once; larger ones on a worker thread, so that the window
// keeps answering while a large dump is read.
constexpr std::size_t backgroundReadSize = std::size_t{512} << 10;
// Larger sources are not read in the window at all: the command line streams them.
constexpr std::size_t largestWindowSource = std::size_t{32} << 20;

} // namespace

// Works from its arguments alone and touches no member of the view model, which is what lets
// parse() run it on a worker thread.
BatchStudioViewModel::SourceReading
BatchStudioViewModel::readSource(const std::string& source,
                                 const std::optional<std::string>& table) {
    SourceReading reading;
    const auto declarations = sourceDeclarations(source);
    // A single declaration leaves the names empty, so the picker has nothing to offer.
    if (declarations.size() > 1) {
        for (const auto& declaration : declarations) {
            reading.tableNames.push_back(fromStd(declaration.name));
        }
    }
    reading.schema = readChosenDeclaration(ClipboardParser(), source, declarations, table);
    // Takes the schema just read, so it has to follow the line above.
    reading.tables = sourceTables(declarations, reading.schema);
    return reading;
}

void BatchStudioViewModel::parse() {
    // Counted up for small and oversized sources as well, so a worker still busy with older text
    // is outdated too: it started as 4, the count is now 5, and its result is dropped.
    ++readGeneration_;
    std::string source = sourceText_.toStdString();
    if (source.size() > largestWindowSource) {
        setReadingSource(false);
        // An empty reading clears schema, mappings and output, so nothing of the previous source
        // stays on show. The message has to come after it, because applyReading() sets one of its
        // own.
        applyReading({});
        setStatusMessage(QStringLiteral("This source is too large for the window (%1 MB): run "
                                        "pelto batch on it from the command line.")
                             .arg(double(source.size()) / (1 << 20), 0, 'f', 1));
        return;
    }
    // Up to this size the new schema and mappings are in place when parse() returns. For larger
    // sources they arrive later, with the watcher's signal.
    if (source.size() <= backgroundReadSize) {
        setReadingSource(false);
        applyReading(readSource(source, chosenTable_));
        return;
    }
    // Only the newest edit's reading is applied; a stale one finishes unseen.
    setReadingSource(true);
    setStatusMessage(QStringLiteral("Reading the source…"));
    const std::uint64_t generation = readGeneration_;
    auto* watcher = new QFutureWatcher<SourceReading>(this);
    // Connected before the future is set, so a quick finish is not missed. With this object as
    // context and parent, the result is not delivered once the view model is gone.
    connect(watcher, &QFutureWatcher<SourceReading>::finished, this, [this, watcher, generation] {
        // Deleted later because the watcher is still in the middle of sending the signal.
        watcher->deleteLater();
        if (generation == readGeneration_) {
            // A stale reading leaves the flag alone: the newer parse() has set it to fit its own
            // work.
            setReadingSource(false);
            applyReading(watcher->result());
        }
    });
    // The text is moved and the table name copied into the task, so later edits of the members do
    // not reach the worker.
    watcher->setFuture(QtConcurrent::run(
        [source = std::move(source), table = chosenTable_] { return readSource(source, table); }));
}

void BatchStudioViewModel::setReadingSource(bool reading) {
    if (reading != isReadingSource_) {
        isReadingSource_ = reading;
        emit readingSourceChanged();
    }
}

// Expects to run on the view model's thread, as it replaces members and sends signals. The old
// mappings are handed to suggestMappings() before they are replaced. The rules are matched to the
// new mappings after that, and generate() comes last because it uses both.
void BatchStudioViewModel::applyReading(SourceReading reading) {
    tableNames_ = std::move(reading.tableNames);
    schema_ = std::move(reading.schema);
    sourceTables_ = std::move(reading.tables);
    std::vector<FieldMapping> mappings =
        suggestMappings(schema_.fields, mappings_, registryManager_.providers());
    // A provider chosen earlier may have left the registry since: the field reads as unmapped.
    for (FieldMapping& mapping : mappings) {
        if (mapping.providerID && !providerIndexById_.contains(*mapping.providerID)) {
            mapping.providerID.reset();
            mapping.providerDisplayName.reset();
            mapping.confidence = 0;
        }
    }
    emit schemaChanged();
    setMappings(std::move(mappings));
    syncFieldRules(contract_, mappings_);
    // setMappings() may already have signalled a selection, but before the rules were synced. Sent
    // again so that unique, nullable and null percent are read from the current rule.
    emit selectionChanged();
    if (schema_.fields.empty()) {
        setStatusMessage(
            QStringLiteral("Paste JSON or CREATE TABLE text to build a batch schema."));
    } else {
        setStatusMessage(QStringLiteral("%1 fields mapped from %2.")
                             .arg(schema_.fields.size())
                             .arg(fromStd(statusLabel(schema_.inputKind))));
    }
    generate();
}

// Single way to new output; it can be called at any time, as it brings the row count into range
// itself and clears the result when there are no mappings.
void BatchStudioViewModel::generate() {
    const int count = std::clamp(rowCount_, 1, maximumRowCount);
    // The message is for counts above the limit; a count below 1 is raised to 1 without one.
    if (count < rowCount_) {
        setStatusMessage(QStringLiteral("Batches are capped at %1 rows.").arg(maximumRowCount));
    }
    if (count != rowCount_) {
        // Keeps setRowCount() from calling generate() again while the corrected count is stored
        // and announced.
        isApplyingRowClamp_ = true;
        setRowCount(count);
        isApplyingRowClamp_ = false;
    }
    ++generationPasses_;
    if (mappings_.empty()) {
        setOutput(QString());
        setValidation({});
        return;
    }
    const SupportedLocale locale = defaultGenerationContext(settings_).locale;
    // Foreign keys take the keys of the source's other tables, as `pelto batch` makes them
    // (every table with this many rows); tables that cannot all be filled are made alone.
    std::optional<SQLDump> dump;
    if (!sourceTables_.tables.empty()) {
        auto made =
            SQLDump::make(dumpTables(sourceTables_, mappings_, contract_.fieldRules,
                                     registryManager_.providers(), contract_.seed,
                                     std::vector<std::int64_t>(sourceTables_.tables.size(), count)),
                          registryManager_.providers(), locale, contract_.seed, 0);
        if (made) {
            dump.emplace(std::move(*made));
        }
    }
    // Both ways start from the same mappings, rules, locale and seed; the dump's generator also
    // knows the other tables.
    const RecordGenerator generator =
        dump ? dump->generator(sourceTables_.chosen)
             : RecordGenerator(mappings_, registryManager_.providers(), locale, contract_.seed,
                               contract_.fieldRules);
    // One pass generates the records once for both the validation and the text; the result
    // is the same as validating and rendering separately.
    ContractValidator validator(mappings_, contract_.fieldRules);
    // Reuses the member buffer, which the sink empties first. Its text is turned into the output
    // at the end of this method.
    BufferSink sink(outputBuffer_);
    WriteOptions options;
    // The validator is filled while the records are written, so its result is read after
    // writeOutput().
    options.validator = &validator;
    options.sql = sqlWriteOptions(schema_);
    // sqlWriteOptions() gives the source's own dialect, which the user's choice has to replace.
    options.sql.dialect = sqlDialect();
    options.csvFormulaGuard = !csvPlain_;
    // "All tables" has an effect on SQL output alone; the other formats keep writing the chosen
    // table. It also needs a dump that could be made and holds more than one table.
    if (dump && allTables_ && outputFormat_ == OutputFormat::sql && dump->size() > 1) {
        // Every table, parents first, each as `pelto batch --all-tables` writes it; the
        // validation is the shown table's.
        for (const std::size_t t : dump->parentsFirst()) {
            WriteOptions table;
            table.validator = t == sourceTables_.chosen ? &validator : nullptr;
            // Each table brings its own schema and quoting of names, while the dialect is the same
            // for the whole script.
            table.sql = sqlWriteOptions(dump->table(t).schema);
            table.sql.dialect = sqlDialect();
            writeOutput(sink, outputFormat_, dump->table(t).schema.tableName, dump->generator(t),
                        count, table);
        }
    } else {
        writeOutput(sink, outputFormat_, schema_.tableName, generator, count, options);
    }
    QStringList notes;
    for (const auto& note : pelto::contractNotes(mappings_, contract_.fieldRules, count)) {
        notes.push_back(fromStd(note));
    }
    const bool notesChanged = notes != contractNotes_;
    contractNotes_ = std::move(notes);
    // Compared before setValidation() replaces the old result. Notes have no signal of their own
    // and share validationChanged: setValidation() sends it when the result differs, and the lines
    // below send it when the notes alone do, so one change gives one signal.
    const bool validationChanges = validator.result() != validation_;
    setValidation(validator.result());
    if (notesChanged && !validationChanges) {
        emit validationChanged();
    }
    setOutput(fromStd(outputBuffer_));
}

void BatchStudioViewModel::updateSeedText(const QString& text) {
    setSeedText(fromStd(normalizeSeedText(text.toStdString())));
    const auto seed = parseSeed(seedText_.toStdString());
    // A text that gives no seed leaves the contract's seed in force, and the same seed typed again
    // makes no new records.
    if (seed && *seed != contract_.seed) {
        contract_.seed = *seed;
        generate();
    }
}

void BatchStudioViewModel::setSeedText(QString text) {
    seedText_ = std::move(text);
    // Also when unchanged: the field shows the cleaned text instead of what was typed.
    emit seedTextChanged();
}

void BatchStudioViewModel::setKind(int kindIndex, const QString& mappingId) {
    const auto id = parseId(mappingId);
    // An id that cannot be read or an index outside the list is ignored.
    if (id && kindIndex >= 0 && kindIndex < int(allFieldValueKinds.size())) {
        setKind(allFieldValueKinds[std::size_t(kindIndex)], *id);
    }
}

void BatchStudioViewModel::setKind(FieldValueKind kind, const Uuid& mappingId) {
    auto mapping = std::find_if(mappings_.begin(), mappings_.end(),
                                [&](const FieldMapping& m) { return m.id == mappingId; });
    if (mapping == mappings_.end()) {
        return;
    }
    mapping->field.valueKind = kind;
    mapping->isUserOverridden = true;
    // The mapping holds its own copy of the field, so the schema's copy is changed too; otherwise
    // the two would disagree on the kind.
    for (ParsedField& field : schema_.fields) {
        if (field.id == mapping->field.id) {
            field.valueKind = kind;
        }
    }
    // The rows are rebuilt directly, not through setMappings(), because the ids stay the same and
    // the selection with them.
    rebuildMappingRows();
    generate();
}

void BatchStudioViewModel::setProvider(int providerIndex, const QString& mappingId) {
    const auto id = parseId(mappingId);
    if (!id) {
        return;
    }
    const auto& providers = registryManager_.providers();
    std::optional<Uuid> providerId;
    // Entry 0 of the list is "None", so entry 3 is the provider at position 2;
    // rebuildMappingRows() adds the same one in the other direction. An index outside the list
    // clears the provider as 0 does.
    if (providerIndex >= 1 && providerIndex <= int(providers.size())) {
        providerId = providers[std::size_t(providerIndex - 1)].id;
    }
    setProvider(providerId, *id);
}

void BatchStudioViewModel::setProvider(const std::optional<Uuid>& providerId,
                                       const Uuid& mappingId) {
    auto mapping = std::find_if(mappings_.begin(), mappings_.end(),
                                [&](const FieldMapping& m) { return m.id == mappingId; });
    if (mapping == mappings_.end()) {
        return;
    }
    // Stays null both when no provider was asked for and when the id is not in the registry;
    // either way the mapping is cleared below.
    const AnyMockProvider* provider = nullptr;
    if (providerId) {
        for (const AnyMockProvider& candidate : registryManager_.providers()) {
            if (candidate.id == *providerId) {
                provider = &candidate;
                break;
            }
        }
    }
    if (provider) {
        mapping->providerID = provider->id;
        mapping->providerDisplayName = provider->displayName;
        mapping->confidence = 1.0;
    } else {
        mapping->providerID.reset();
        mapping->providerDisplayName.reset();
        mapping->confidence = 0.0;
    }
    // Clearing a provider is the user's decision as well, so it is marked like a choice. The rule
    // of the mapping changes with it, and the row no longer reads "from declaration".
    mapping->isUserOverridden = true;
    mapping->rule = MappingRule::user;
    const QString name = fromStd(mapping->field.name);
    rebuildMappingRows();
    setStatusMessage((provider ? QStringLiteral("Provider overridden for ")
                               : QStringLiteral("Provider cleared for ")) +
                     name + QLatin1Char('.'));
    generate();
}

// Finds the rule by field name and changes the first match; a field without a rule is left as it
// is and nothing is generated.
void BatchStudioViewModel::setUnique(bool isUnique, const QString& fieldName) {
    const std::string name = fieldName.toStdString();
    for (BatchFieldRule& rule : contract_.fieldRules) {
        if (rule.fieldName == name) {
            rule.isUnique = isUnique;
            emit selectionChanged();
            generate();
            return;
        }
    }
}

void BatchStudioViewModel::setNullable(bool isNullable, const QString& fieldName) {
    const std::string name = fieldName.toStdString();
    for (BatchFieldRule& rule : contract_.fieldRules) {
        if (rule.fieldName == name) {
            // nullPercent is left untouched, so switching off and on again brings back the same
            // share of nulls.
            rule.isNullable = isNullable;
            emit selectionChanged();
            generate();
            return;
        }
    }
}

void BatchStudioViewModel::setNullPercent(int percent, const QString& fieldName) {
    const std::string name = fieldName.toStdString();
    for (BatchFieldRule& rule : contract_.fieldRules) {
        if (rule.fieldName == name) {
            // 150 is stored as 100 and -5 as 0.
            rule.nullPercent = std::clamp(percent, 0, 100);
            emit selectionChanged();
            generate();
            return;
        }
    }
}

void BatchStudioViewModel::addManualField(const QString& name, int kindIndex) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        setStatusMessage(QStringLiteral("Field name is required."));
        return;
    }
    for (const ParsedField& field : schema_.fields) {
        // Case is ignored: with "id" present, "ID" is refused.
        if (fromStd(field.name).compare(trimmed, Qt::CaseInsensitive) == 0) {
            setStatusMessage(QStringLiteral("Field already exists."));
            return;
        }
    }
    const FieldValueKind kind = kindIndex >= 0 && kindIndex < int(allFieldValueKinds.size())
                                    ? allFieldValueKinds[std::size_t(kindIndex)]
                                    : FieldValueKind::string;
    const ParsedField field =
        ParsedField::create(trimmed.toStdString(), kind, std::string("manual"), 1.0);
    // The field goes into the schema, not into the source text, so the next reading replaces the
    // schema without it.
    schema_.fields.push_back(field);
    emit schemaChanged();
    std::vector<FieldMapping> mappings = mappings_;
    // Asks for a mapping of the new field alone, so that the others keep their ids and the choices
    // made for them.
    for (FieldMapping& added :
         suggestMappings(std::span(&field, 1), {}, registryManager_.providers())) {
        mappings.push_back(std::move(added));
    }
    setMappings(std::move(mappings));
    setStatusMessage(QStringLiteral("%1 fields in manual schema.").arg(schema_.fields.size()));
    generate();
}

void BatchStudioViewModel::loadExample(int exampleIndex) {
    if (exampleIndex >= 0 && exampleIndex < int(allSourceExamples.size())) {
        loadExample(allSourceExamples[std::size_t(exampleIndex)]);
    }
}

void BatchStudioViewModel::loadExample(SourceExample example) {
    setSourceText(fromStd(pelto::sourceText(example)));
    // Reads the source even when the example's text is there already, as setSourceText() returns
    // early then.
    parse();
}

void BatchStudioViewModel::reloadClipboard() {
    // A clipboard without text empties the source.
    setSourceText(pasteboard_.text().value_or(QString()));
    parse();
}

void BatchStudioViewModel::copy() {
    if (outputText_.isEmpty()) {
        setStatusMessage(QStringLiteral("Generate output before copying."));
        return;
    }
    copyOutput(QStringLiteral("Output copied."));
}

// Shared by copy() and by the way out that inject() takes without a target window. The given
// message appears after the write succeeded; otherwise the error's text does.
void BatchStudioViewModel::copyOutput(const QString& doneMessage) {
    pasteboard_.clear();
    if (!pasteboard_.setText(outputText_)) {
        setStatusMessage(description(InjectionError::pasteboardWriteFailed));
        return;
    }
    setStatusMessage(doneMessage);
}

void BatchStudioViewModel::inject() {
    if (outputText_.isEmpty()) {
        setStatusMessage(QStringLiteral("Generate output before injecting."));
        return;
    }
    if (!permissionService_.isTrusted()) {
        // Asks for the permission and stops: the output is not typed once it is granted, so the
        // user has to inject again.
        permissionService_.requestTrust();
        setStatusMessage(QStringLiteral("Accessibility permission is required for injection."));
        return;
    }
    // The callbacks below can run after this method has returned and the view model is gone; the
    // pointer is null then, and they do nothing.
    QPointer<BatchStudioViewModel> self(this);
    // Takes a copy of the text, so records generated while the paste is being prepared do not
    // change what is typed.
    auto paste = [self, text = outputText_] {
        if (!self) {
            return;
        }
        // Parented to the view model: should it go first, the result is never delivered.
        auto* watcher = new QFutureWatcher<InjectionResult>(self);
        connect(watcher, &QFutureWatcher<InjectionResult>::finished, self, [self, watcher] {
            watcher->deleteLater();
            // A future can finish without a result, for instance when it was cancelled, and
            // result() must not be asked then. That case is reported as a failed post.
            self->finishInjection(watcher->future().resultCount() > 0
                                      ? watcher->result()
                                      : InjectionResult(InjectionError::eventPostFailed));
        });
        watcher->setFuture(self->injectionEngine_.inject(text));
    };
    // With no preparation set, the text is injected at once. Otherwise the callback gets two
    // functions, one to paste and one for when there is no window to paste into, and decides which
    // to run.
    if (!onPreparePaste) {
        paste();
        return;
    }
    onPreparePaste(std::move(paste), [self] {
        // Nowhere to type it: the output goes to the clipboard instead.
        if (self) {
            self->copyOutput(QStringLiteral("No other window to inject into: output copied."));
        }
    });
}

// The result holds an error when it is set; an empty one means success.
void BatchStudioViewModel::finishInjection(InjectionResult result) {
    setStatusMessage(result ? description(*result) : QStringLiteral("Output injected."));
}

void BatchStudioViewModel::exportTo(const QString& location) {
    if (outputText_.isEmpty()) {
        setStatusMessage(QStringLiteral("Generate output before exporting."));
        return;
    }
    const QString path =
        location.startsWith(QLatin1String("file:")) ? QUrl(location).toLocalFile() : location;
    const std::filesystem::path target =
        exportLocation(std::filesystem::path(path.toStdString()), outputFormat_);
    const auto written = writeExport(target, outputText_.toStdString());
    if (!written) {
        setStatusMessage(QStringLiteral("Export failed: ") +
                         fromStd(written.error().description()));
        return;
    }
    // Names the file from target, the path actually written, not from the location asked for.
    setStatusMessage(QStringLiteral("Exported %1 to %2.")
                         .arg(outputFormatName(), fromStd(target.filename().string())));
}

void BatchStudioViewModel::chooseExportLocation() {
    if (outputText_.isEmpty()) {
        setStatusMessage(QStringLiteral("Generate output before exporting."));
        return;
    }
    QPointer<BatchStudioViewModel> self(this);
    exportPanel_.open({exportFileName(), exportFilter(), fromStd(fileExtension(outputFormat_))},
                      [self](std::optional<QString> path) {
                          // No path means that no location was chosen. exportTo() takes text and
                          // format as they are when the panel answers, which may differ from when
                          // it was opened.
                          if (self && path) {
                              self->exportTo(*path);
                          }
                      });
}

void BatchStudioViewModel::saveRecipe() {
    if (mappings_.empty()) {
        setStatusMessage(QStringLiteral("Parse a schema before saving a recipe."));
        return;
    }
    BatchRecipe recipe;
    recipe.id = randomUUID(GenerationContext{}, {});
    recipe.name = recipeName(schema_.tableName, mappings_);
    recipe.updatedAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    recipe.sourceText = sourceText_.toStdString();
    // The table is stored only when there is a choice between several. std::max guards the index,
    // since selectedTable() can return -1.
    if (tableNames_.size() > 1) {
        recipe.tableName = tableNames_[std::max(selectedTable(), 0)].toStdString();
    }
    recipe.allTables = allTables_ && sourceTables_.tables.size() > 1;
    // Without a choice nothing is stored, so the loaded recipe follows its source's dialect.
    if (chosenDialect_) {
        recipe.sqlDialect = std::string(rawValue(*chosenDialect_));
    }
    recipe.rowCount = rowCount_;
    recipe.outputFormat = std::string(rawValue(outputFormat_));
    recipe.contract = contract_;
    for (const FieldMapping& mapping : mappings_) {
        if (mapping.providerID) {
            // Providers are stored by field name, because ids change with each reading; of two
            // fields with one name the first counts. Fields without a provider get no entry.
            recipe.providerIDsByField.try_emplace(mapping.field.name, *mapping.providerID);
        }
    }
    auto stored = recipeStore_.storeRecipe(recipe);
    if (!stored) {
        setStatusMessage(QStringLiteral("Recipe save failed: ") +
                         fromStd(stored.error().description()));
        return;
    }
    // The store returns the list as it stands after saving, which replaces the one shown.
    recipes_ = std::move(*stored);
    emit recipesChanged();
    setStatusMessage(QStringLiteral("Saved ") + fromStd(recipe.name) + QLatin1Char('.'));
}

void BatchStudioViewModel::loadRecipe(const QString& recipeId) {
    if (const auto id = parseId(recipeId)) {
        loadRecipe(*id);
    }
}

void BatchStudioViewModel::loadRecipe(const Uuid& recipeId) {
    const auto found = std::find_if(recipes_.begin(), recipes_.end(),
                                    [&](const BatchRecipe& r) { return r.id == recipeId; });
    if (found == recipes_.end()) {
        return;
    }
    const BatchRecipe recipe = *found; // the list may change below
    // Table, all-tables flag and dialect are set before the source is read, because parse() reads
    // chosenTable_ and the generate() it leads to uses the other two.
    chosenTable_ = recipe.tableName;
    allTables_ = recipe.allTables;
    chosenDialect_ = recipe.sqlDialect ? sqlDialectFromRawValue(*recipe.sqlDialect) : std::nullopt;
    // setSourceText() does nothing for equal text, so the reading is started here; for other text
    // the call below starts it.
    if (fromStd(recipe.sourceText) == sourceText_) {
        parse(); // the same text: the table may be another
    }
    setSourceText(fromStd(recipe.sourceText));
    // Put in place after the reading, which matches rules on the contract held until then, and
    // matched to the mappings again. The recipe's seed comes with it.
    contract_ = recipe.contract;
    syncFieldRules(contract_, mappings_);
    std::vector<FieldMapping> mappings = mappings_;
    for (FieldMapping& mapping : mappings) {
        const auto stored = recipe.providerIDsByField.find(mapping.field.name);
        // Fields the recipe has no provider for keep the mapping the reading suggested, and so do
        // those whose stored provider is no longer registered.
        if (stored == recipe.providerIDsByField.end()) {
            continue;
        }
        for (const AnyMockProvider& provider : registryManager_.providers()) {
            if (provider.id == stored->second) {
                mapping.providerID = provider.id;
                mapping.providerDisplayName = provider.displayName;
                mapping.confidence = 1.0;
                mapping.isUserOverridden = true;
                mapping.rule = MappingRule::user;
                break;
            }
        }
    }
    setMappings(std::move(mappings));
    emit selectionChanged();
    setSeedText(QString::number(contract_.seed));
    // Brought into the range of int first, so that the conversion keeps its sign and size;
    // generate() then limits it to 1 up to maximumRowCount.
    setRowCount(int(std::clamp<std::int64_t>(recipe.rowCount, std::numeric_limits<int>::min(),
                                             std::numeric_limits<int>::max())));
    setOutputFormat(outputFormatFromRawValue(recipe.outputFormat).value_or(OutputFormat::json));
    // The setters above generate only when their value changes, so this call is needed for the
    // restored contract and providers to show in the output.
    generate();
    setStatusMessage(QStringLiteral("Loaded ") + fromStd(recipe.name) + QLatin1Char('.'));
}

// ---- selection

void BatchStudioViewModel::selectMapping(const QString& mappingId) {
    const auto id = parseId(mappingId);
    if (!id) {
        return;
    }
    for (std::size_t i = 0; i < mappings_.size(); ++i) {
        if (mappings_[i].id == *id) {
            selectIndex(int(i));
            return;
        }
    }
}

// Without a selection, this and selectNext() both start at the first row. At the ends they stay
// where they are and do not wrap around.
void BatchStudioViewModel::selectPrevious() {
    const int current = selectedIndex();
    if (!mappings_.empty()) {
        selectIndex(current < 0 ? 0 : std::max(current - 1, 0));
    }
}

void BatchStudioViewModel::selectNext() {
    const int current = selectedIndex();
    if (!mappings_.empty()) {
        selectIndex(current < 0 ? 0 : std::min(current + 1, int(mappings_.size()) - 1));
    }
}

void BatchStudioViewModel::selectIndex(int index) {
    if (index < 0 || index >= int(mappings_.size())) {
        // Reached with -1 when keepSelection() finds no mappings. Id and name are cleared
        // together, and otherwise set together, as keepSelection() looks for the name when the id
        // is gone.
        selectedMappingId_.reset();
        selectedFieldName_.clear();
    } else {
        selectedMappingId_ = mappings_[std::size_t(index)].id;
        selectedFieldName_ = fromStd(mappings_[std::size_t(index)].field.name);
    }
    emit selectionChanged();
}

// Picks the row to show after the mappings changed: the selected one if its id still exists, then
// the field with the same name, then a field called "id" in any case, then the first row.
void BatchStudioViewModel::keepSelection() {
    if (selectedMapping()) {
        return;
    }
    // A parse gives unchanged fields new row ids; the field of the same name stays selected.
    int index = -1;
    for (std::size_t i = 0; i < mappings_.size() && !selectedFieldName_.isEmpty(); ++i) {
        if (fromStd(mappings_[i].field.name) == selectedFieldName_) {
            index = int(i);
            break;
        }
    }
    for (std::size_t i = 0; i < mappings_.size() && index < 0; ++i) {
        if (fromStd(mappings_[i].field.name).toLower() == QLatin1String("id")) {
            index = int(i);
        }
    }
    if (index < 0 && !mappings_.empty()) {
        index = 0;
    }
    selectIndex(index);
}

// ---- state upkeep

void BatchStudioViewModel::setMappings(std::vector<FieldMapping> mappings) {
    // The new list must be in place before the rows are built from it and before keepSelection()
    // looks for the selected id in it.
    mappings_ = std::move(mappings);
    rebuildMappingRows();
    keepSelection();
    emit sourceStateChanged();
}

void BatchStudioViewModel::rebuildMappingRows() {
    QVariantList rows;
    rows.reserve(qsizetype(mappings_.size()));
    for (const FieldMapping& mapping : mappings_) {
        // 0 is "None" in the provider list, which is why a found position is shifted by one.
        int providerIndex = 0;
        if (mapping.providerID) {
            if (const auto found = providerIndexById_.find(*mapping.providerID);
                found != providerIndexById_.end()) {
                providerIndex = found->second + 1;
            }
        }
        QString subtitle = mapping.field.sourceType ? fromStd(*mapping.field.sourceType)
                                                    : fromStd(rawValue(mapping.field.valueKind));
        // No provider, yet values: they are made from what the source declares.
        if (!mapping.providerID && mapping.rule == MappingRule::declaration) {
            subtitle += QStringLiteral(" · from declaration");
        }
        // kindIndex is the enumerator's own number, while setKind() reads an index as a position
        // in allFieldValueKinds, so the two orders have to agree.
        rows.push_back(QVariantMap{
            {QStringLiteral("id"), idText(mapping.id)},
            {QStringLiteral("fieldName"), fromStd(mapping.field.name)},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("kindIndex"), int(mapping.field.valueKind)},
            {QStringLiteral("providerIndex"), providerIndex},
            {QStringLiteral("match"), matchText(mapping.confidence)},
        });
    }
    mappingRows_ = std::move(rows);
    emit mappingsChanged();
}

// Builds the picker's names and the index by id in the same pass, so position i in the index is
// entry i + 1 of the names. Run before parse() when the registry changes, because applyReading()
// and rebuildMappingRows() look providers up in this index.
void BatchStudioViewModel::followProviders() {
    const auto& providers = registryManager_.providers();
    QStringList names{QStringLiteral("None")};
    providerIndexById_.clear();
    for (std::size_t i = 0; i < providers.size(); ++i) {
        names.push_back(fromStd(providers[i].displayName));
        providerIndexById_.try_emplace(providers[i].id, int(i));
    }
    providerNames_ = std::move(names);
    emit providerNamesChanged();
}

void BatchStudioViewModel::setStatusMessage(const QString& message) {
    if (message == statusMessage_) {
        return;
    }
    statusMessage_ = message;
    emit statusMessageChanged();
}

void BatchStudioViewModel::setOutput(QString text) {
    // Equal text sends no signals, and rows already read from it stay valid.
    if (text == outputText_) {
        return;
    }
    outputText_ = std::move(text);
    outputLines_->setText(outputText_);
    // Dropped before the signals go out; listeners that ask for the table would otherwise get the
    // rows of the former text.
    csvRows_.reset();
    emit outputChanged();
    emit resultViewChanged();
}

void BatchStudioViewModel::setValidation(const BatchContractValidation& validation) {
    if (validation == validation_) {
        return;
    }
    validation_ = validation;
    emit validationChanged();
}

} // namespace pelto
