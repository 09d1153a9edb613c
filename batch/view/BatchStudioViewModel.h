#pragma once

#include "ResultLineModel.h"
#include "batch/BatchDatasetContract.h"
#include "batch/BatchRecipe.h"
#include "batch/OutputFormat.h"
#include "batch/SQLDump.h"
#include "batch/SourceExample.h"
#include "engine/RegistryManager.h"
#include "engine/SettingsStore.h"
#include "intake/ClipboardParser.h"
#include "intake/FieldMapping.h"
#include "platform/ExportPanel.h"
#include "platform/Pasteboard.h"
#include "quickinject/AccessibilityPermissionService.h"
#include "quickinject/InjectionEngine.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pelto {

// The batch workspace's state and behaviour: the pasted source, its parsed schema and field
// mappings, the dataset contract, the row count, the output format, the generated output and
// one status line. Every edit ends in a fresh generation pass, so the output always matches the
// settings. Copies, injects and exports the output; saves and restores recipes. Every outcome is
// a status text, never an exception. Main thread only.
class BatchStudioViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The batch window creates its view model with the app's services.")

    Q_PROPERTY(QString sourceText READ sourceText WRITE setSourceText NOTIFY sourceTextChanged)
    // Blank source and no mappings: the source pane shows the examples instead of the editor.
    Q_PROPERTY(bool isSourceEmpty READ isSourceEmpty NOTIFY sourceStateChanged)
    // "Waiting for parseable fields" or "Parsed successfully · 6 fields".
    Q_PROPERTY(bool isSourceParsed READ isSourceParsed NOTIFY schemaChanged)
    Q_PROPERTY(QString sourceStatusText READ sourceStatusText NOTIFY schemaChanged)
    Q_PROPERTY(int fieldCount READ fieldCount NOTIFY schemaChanged)
    // The tables (or TypeScript types) of a source that declares several, in source order;
    // empty for a source of one. The picker shows them, the chosen one is read.
    Q_PROPERTY(QStringList tableNames READ tableNames NOTIFY schemaChanged)
    // The picker's entries: the tables, and "All tables" for an SQL source of several (SQL
    // output then holds every table, parents first); the entry chosen.
    Q_PROPERTY(QStringList tableChoices READ tableChoices NOTIFY schemaChanged)
    Q_PROPERTY(int selectedTableChoice READ selectedTableChoice NOTIFY schemaChanged)
    Q_PROPERTY(int selectedTable READ selectedTable NOTIFY schemaChanged)
    // A large source is being read on a worker thread.
    Q_PROPERTY(bool isReadingSource READ isReadingSource NOTIFY readingSourceChanged)

    // Written back with a change signal on every applyRowCountText, so the field shows the
    // cleaned value.
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount NOTIFY rowCountChanged)
    // Index into outputFormatNames ("JSON", "CSV", "SQL", "TypeScript").
    Q_PROPERTY(int outputFormat READ outputFormatIndex WRITE setOutputFormatIndex NOTIFY
                   outputFormatChanged)
    Q_PROPERTY(QString outputFormatName READ outputFormatName NOTIFY outputFormatChanged)
    Q_PROPERTY(QStringList outputFormatNames READ outputFormatNames CONSTANT)
    // Signals on every updateSeedText, so the field shows the cleaned text.
    Q_PROPERTY(QString seedText READ seedText NOTIFY seedTextChanged)

    // One map per mapping, in order: id, fieldName, subtitle (source type or kind), kindIndex,
    // providerIndex (0: none, else 1 + the provider's index in providerNames), match ("High",
    // "Med" or "None").
    Q_PROPERTY(QVariantList mappings READ mappingRows NOTIFY mappingsChanged)
    Q_PROPERTY(int mappingCount READ mappingCount NOTIFY mappingsChanged)
    Q_PROPERTY(QString mappingCountText READ mappingCountText NOTIFY mappingsChanged)
    Q_PROPERTY(QString qualitySummary READ qualitySummary NOTIFY mappingsChanged)
    // 0: Source (no mappings), 1: Mapping & Contract.
    Q_PROPERTY(int activeStage READ activeStage NOTIFY mappingsChanged)
    Q_PROPERTY(QString stageAccessibleName READ stageAccessibleName NOTIFY mappingsChanged)
    // "None", then the registry's providers by display name, in the registry's order.
    Q_PROPERTY(QStringList providerNames READ providerNames NOTIFY providerNamesChanged)
    Q_PROPERTY(QStringList kindNames READ kindNames CONSTANT)
    Q_PROPERTY(QStringList exampleNames READ exampleNames CONSTANT)

    // The mapping whose rules the contract controls edit (an empty id: none).
    Q_PROPERTY(QString selectedMappingId READ selectedMappingId NOTIFY selectionChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedFieldName READ selectedFieldName NOTIFY selectionChanged)
    // Whether the selected field has a rule (a field added by hand has none).
    Q_PROPERTY(bool selectedHasRule READ selectedHasRule NOTIFY selectionChanged)
    Q_PROPERTY(bool selectedIsUnique READ selectedIsUnique NOTIFY selectionChanged)
    Q_PROPERTY(bool selectedIsNullable READ selectedIsNullable NOTIFY selectionChanged)
    // The selected nullable field's share of null values, 0 to 100.
    Q_PROPERTY(int selectedNullPercent READ selectedNullPercent NOTIFY selectionChanged)
    // CSV without the formula guard, for loading into a database.
    Q_PROPERTY(bool csvPlain READ csvPlain WRITE setCsvPlain NOTIFY outputFormatChanged)
    // SQL output's dialect, an index into sqlDialectNames: the source's own until one is chosen.
    Q_PROPERTY(
        int sqlDialect READ sqlDialectIndex WRITE setSqlDialectIndex NOTIFY outputFormatChanged)
    Q_PROPERTY(QStringList sqlDialectNames READ sqlDialectNames CONSTANT)
    // What the contract cannot give, by name ("Email has 48 distinct values; …").
    Q_PROPERTY(QStringList contractNotes READ contractNotes NOTIFY validationChanged)
    Q_PROPERTY(QString contractNotesText READ contractNotesText NOTIFY validationChanged)

    Q_PROPERTY(QString outputText READ outputText NOTIFY outputChanged)
    Q_PROPERTY(bool hasOutput READ hasOutput NOTIFY outputChanged)
    Q_PROPERTY(QString outputGuarantee READ outputGuarantee NOTIFY outputChanged)
    // The output's lines (empty ones kept), for a list that makes rows only for what shows.
    Q_PROPERTY(ResultLineModel* outputLines READ outputLines CONSTANT)
    // The CSV output read back: the header row, and the data rows (each a list of cells).
    Q_PROPERTY(QStringList tableHeader READ tableHeader NOTIFY outputChanged)
    Q_PROPERTY(QVariantList tableRows READ tableRows NOTIFY outputChanged)
    // "Raw" or "Table": the result pane's choice for CSV, kept while other formats show.
    Q_PROPERTY(
        QString resultViewMode READ resultViewMode WRITE setResultViewMode NOTIFY resultViewChanged)
    Q_PROPERTY(bool showsViewPicker READ showsViewPicker NOTIFY resultViewChanged)
    Q_PROPERTY(bool showsTable READ showsTable NOTIFY resultViewChanged)

    Q_PROPERTY(bool validationPassed READ validationPassed NOTIFY validationChanged)
    Q_PROPERTY(QString validationTitle READ validationTitle NOTIFY validationChanged)
    Q_PROPERTY(QString validationSymbol READ validationSymbol NOTIFY validationChanged)
    Q_PROPERTY(QString requiredText READ requiredText NOTIFY validationChanged)
    Q_PROPERTY(QString uniqueText READ uniqueText NOTIFY validationChanged)
    Q_PROPERTY(QString typesText READ typesText NOTIFY validationChanged)

    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    // One map per recipe, newest first: id and name.
    Q_PROPERTY(QVariantList recipes READ recipeRows NOTIFY recipesChanged)
    Q_PROPERTY(QString exportFileName READ exportFileName NOTIFY outputFormatChanged)
    // The save dialog's filter, e.g. "CSV (*.csv)".
    Q_PROPERTY(QString exportFilter READ exportFilter NOTIFY outputFormatChanged)

public:
    static constexpr int maximumRowCount = 1000;

    // The services outlive the view model. `initialRowCount` is clamped to 1…1000.
    BatchStudioViewModel(RegistryManager& registryManager, InjectionEngine& injectionEngine,
                         AccessibilityPermissionService& permissionService, Pasteboard& pasteboard,
                         BatchRecipeStoring& recipeStore, const SettingsStore& settings,
                         ExportPanel& exportPanel, int initialRowCount, QObject* parent = nullptr);
    ~BatchStudioViewModel() override;

    // Set by the window: gives the keyboard back to the application that is to receive the
    // paste, then runs `paste`; runs `unreachable` instead when there is no such application or
    // it did not get the focus (a paste must never land in Pelto's own fields). Unset, the
    // paste runs at once.
    std::function<void(std::function<void()> paste, std::function<void()> unreachable)>
        onPreparePaste;

    QString sourceText() const { return sourceText_; }
    void setSourceText(const QString& text);
    bool isSourceEmpty() const;
    bool isSourceParsed() const { return !schema_.fields.empty(); }
    QString sourceStatusText() const;
    int fieldCount() const { return int(schema_.fields.size()); }

    int rowCount() const { return rowCount_; }
    void setRowCount(int count);
    OutputFormat outputFormat() const { return outputFormat_; }
    void setOutputFormat(OutputFormat format);
    int outputFormatIndex() const { return int(outputFormat_); }
    void setOutputFormatIndex(int index);
    QString outputFormatName() const;
    QStringList outputFormatNames() const;
    QString seedText() const { return seedText_; }

    const ParsedSchema& schema() const { return schema_; }
    const std::vector<FieldMapping>& mappings() const { return mappings_; }
    const BatchDatasetContract& contract() const { return contract_; }
    const BatchContractValidation& validation() const { return validation_; }
    const std::vector<BatchRecipe>& recipes() const { return recipes_; }

    QVariantList mappingRows() const { return mappingRows_; }
    int mappingCount() const { return int(mappings_.size()); }
    QString mappingCountText() const;
    QString qualitySummary() const;
    int activeStage() const { return mappings_.empty() ? 0 : 1; }
    QString stageAccessibleName() const;
    QStringList providerNames() const { return providerNames_; }
    QStringList kindNames() const;
    QStringList exampleNames() const;

    QString selectedMappingId() const;
    int selectedIndex() const;
    QString selectedFieldName() const;
    bool selectedHasRule() const { return selectedRule() != nullptr; }
    bool selectedIsUnique() const;
    bool selectedIsNullable() const;
    int selectedNullPercent() const;
    QStringList tableNames() const { return tableNames_; }
    QStringList tableChoices() const;
    int selectedTableChoice() const;
    bool allTables() const { return allTables_; }
    // An entry of tableChoices: a table (as selectTable), or "All tables".
    Q_INVOKABLE void chooseTable(int index);
    bool isReadingSource() const { return isReadingSource_; }
    int selectedTable() const;
    bool csvPlain() const { return csvPlain_; }
    int sqlDialectIndex() const;
    void setSqlDialectIndex(int index);
    QStringList sqlDialectNames() const;
    // The dialect SQL output is written in: the one chosen, else the source's.
    SQLDialect sqlDialect() const;
    void setCsvPlain(bool plain);
    QStringList contractNotes() const { return contractNotes_; }
    QString contractNotesText() const { return contractNotes_.join(QLatin1Char(' ')); }

    QString outputText() const { return outputText_; }
    bool hasOutput() const { return !outputText_.isEmpty(); }
    QString outputGuarantee() const;
    ResultLineModel* outputLines() const { return outputLines_; }
    QStringList tableHeader() const;
    QVariantList tableRows() const;
    QString resultViewMode() const { return resultViewMode_; }
    void setResultViewMode(const QString& mode);
    bool showsViewPicker() const { return hasOutput() && outputFormat_ == OutputFormat::csv; }
    bool showsTable() const;

    bool validationPassed() const { return validation_.passes(); }
    QString validationTitle() const;
    QString validationSymbol() const;
    QString requiredText() const;
    QString uniqueText() const;
    QString typesText() const;

    QString statusMessage() const { return statusMessage_; }
    QVariantList recipeRows() const;
    QString exportFileName() const;
    QString exportFilter() const;

    // How many generation passes ran (each generates, validates and renders once).
    int generationPasses() const { return generationPasses_; }

    // Reads the source text again: schema, mappings (earlier choices by hand survive), rules,
    // status, then generates.
    Q_INVOKABLE void parse();
    // Reads the table (or type) at `index` of tableNames.
    Q_INVOKABLE void selectTable(int index);
    // Generates the output and the validation from the current settings.
    Q_INVOKABLE void generate();
    // Keeps the text's digits (at most 20) as the seed text; a new readable seed regenerates.
    Q_INVOKABLE void updateSeedText(const QString& text);
    // The Records field: trimmed text that reads as a decimal integer is written to the row
    // count, clamped to 1…1000; anything else changes nothing. The field is told either way.
    Q_INVOKABLE void applyRowCountText(const QString& text);
    Q_INVOKABLE void setKind(int kindIndex, const QString& mappingId);
    void setKind(FieldValueKind kind, const Uuid& mappingId);
    // providerIndex 0 clears the provider; otherwise 1 + its index in the registry's list.
    Q_INVOKABLE void setProvider(int providerIndex, const QString& mappingId);
    void setProvider(const std::optional<Uuid>& providerId, const Uuid& mappingId);
    Q_INVOKABLE void setUnique(bool isUnique, const QString& fieldName);
    Q_INVOKABLE void setNullable(bool isNullable, const QString& fieldName);
    Q_INVOKABLE void setNullPercent(int percent, const QString& fieldName);
    Q_INVOKABLE void addManualField(const QString& name, int kindIndex);
    Q_INVOKABLE void loadExample(int exampleIndex);
    void loadExample(SourceExample example);
    Q_INVOKABLE void reloadClipboard();
    Q_INVOKABLE void copy();
    // Types the output into the application the user came from, when Pelto may type.
    Q_INVOKABLE void inject();
    // Writes the output to the chosen file (the format's extension added when it has none).
    Q_INVOKABLE void exportTo(const QString& location);
    // Shows the save dialog; a confirmed location goes to exportTo.
    Q_INVOKABLE void chooseExportLocation();
    Q_INVOKABLE void saveRecipe();
    Q_INVOKABLE void loadRecipe(const QString& recipeId);
    void loadRecipe(const Uuid& recipeId);

    // The selection of the mapping table; previous and next stop at the ends and select the
    // first row when nothing is selected.
    Q_INVOKABLE void selectMapping(const QString& mappingId);
    Q_INVOKABLE void selectPrevious();
    Q_INVOKABLE void selectNext();

signals:
    void sourceTextChanged();
    void sourceStateChanged();
    void schemaChanged();
    void readingSourceChanged();
    void rowCountChanged();
    void outputFormatChanged();
    void seedTextChanged();
    void mappingsChanged();
    void providerNamesChanged();
    void selectionChanged();
    void outputChanged();
    void resultViewChanged();
    void validationChanged();
    void statusMessageChanged();
    void recipesChanged();

private:
    void setMappings(std::vector<FieldMapping> mappings);
    void setStatusMessage(const QString& message);
    void setOutput(QString text);
    void setValidation(const BatchContractValidation& validation);
    void setSeedText(QString text);
    void followProviders();
    void rebuildMappingRows();
    void keepSelection();
    void selectIndex(int index);
    const BatchFieldRule* selectedRule() const;
    const FieldMapping* selectedMapping() const;
    FieldMapping* mappingWithId(const QString& mappingId);
    void finishInjection(InjectionResult result);
    void copyOutput(const QString& doneMessage);

    RegistryManager& registryManager_;
    InjectionEngine& injectionEngine_;
    AccessibilityPermissionService& permissionService_;
    Pasteboard& pasteboard_;
    BatchRecipeStoring& recipeStore_;
    const SettingsStore& settings_;
    ExportPanel& exportPanel_;
    int settingsObserver_ = 0;

    bool initializing_ = true;
    bool isApplyingRowClamp_ = false;
    bool csvPlain_ = false;
    QStringList tableNames_;
    bool isReadingSource_ = false;
    // Counts readings, so that only the newest edit's result is applied.
    std::uint64_t readGeneration_ = 0;

    // What reading a source gives: its schema and the names of its tables or types.
    struct SourceReading {
        ParsedSchema schema;
        QStringList tableNames;
        // An SQL source's tables: the chosen one's foreign keys take keys of the others.
        SourceTables tables;
    };
    // Pure, and safe on any thread.
    static SourceReading readSource(const std::string& source,
                                    const std::optional<std::string>& table);
    void applyReading(SourceReading reading);
    void setReadingSource(bool reading);
    // The table chosen in the picker, by name, so that edits of the source keep it.
    std::optional<std::string> chosenTable_;
    SourceTables sourceTables_;
    bool allTables_ = false;
    std::optional<SQLDialect> chosenDialect_;
    QStringList contractNotes_;
    QString sourceText_;
    int rowCount_ = 1;
    OutputFormat outputFormat_ = OutputFormat::json;
    QString seedText_;
    ParsedSchema schema_;
    std::vector<FieldMapping> mappings_;
    QString outputText_;
    std::string outputBuffer_;
    QString statusMessage_;
    BatchDatasetContract contract_;
    BatchContractValidation validation_;
    std::vector<BatchRecipe> recipes_;

    std::optional<Uuid> selectedMappingId_;
    // The selected field's name, to find it again after a parse gave every row a new id.
    QString selectedFieldName_;
    QString resultViewMode_ = QStringLiteral("Raw");
    QStringList providerNames_;
    std::unordered_map<Uuid, int> providerIndexById_;
    QVariantList mappingRows_;
    int generationPasses_ = 0;
    ResultLineModel* outputLines_;
    // Read from the CSV output on first use after each change.
    mutable std::optional<std::vector<QStringList>> csvRows_;
};

} // namespace pelto
