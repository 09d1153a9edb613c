/*
 * Drives the batch workspace's view model without a window and checks its status texts, mappings,
 * rules, output and exported files. The fixture owns a fake desktop, a recipe store on a temporary
 * file and a fake save dialog; a test fills the clipboard, builds a model over them, acts through
 * the model's setters and reads its state back. The clipboard has to be filled first because a
 * model picks its source text while it is being built. Models made in one test share the desktop
 * and the store, which is how a recipe saved by one reaches the next. Other cases start the
 * command line program and demand the same bytes from it, and some destroy the model while an
 * injection or a dialog is still open.
 */
#include "batch/view/BatchStudioViewModel.h"

#include "batch/LocalBatchRecipeStore.h"
#include "batch/view/ResultText.h"
#include "engine/RegistryLoader.h"
#include "support/FakeDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace pelto;

namespace {

// The length is passed along because a string_view need not end in a NUL.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A missing file reads as an empty string, so comparing it with real output fails as it should.
std::string readFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records what the workspace asked of the save dialog; the test answers for the user.
class FakeExportPanel final : public ExportPanel {
public:
    // Only stores the request and its completion. Nothing runs until answer(), so a test can
    // change or destroy the model while the dialog counts as open.
    void open(const Request& request, Completion completion) override {
        requests.push_back(request);
        pending = std::move(completion);
    }
    // Takes the completion out of pending before running it, so a completion that opens the dialog
    // again does not overwrite the one being run. Each answer therefore needs an open() of its
    // own.
    void answer(std::optional<QString> path) {
        auto completion = std::move(pending);
        completion(std::move(path));
    }

    std::vector<Request> requests;
    Completion pending;
};

// The built-in catalogue (or fixed providers), the fake desktop, a recipe file in a temporary
// folder and a fake save dialog.
class BatchStudioTest : public ::testing::Test {
public:
    // The default argument lets TEST_F build the fixture without parameters. With false, the
    // desktop gets no loader from here and the test has to set the providers and load the registry
    // itself before it makes a model.
    explicit BatchStudioTest(bool builtInCatalogue = true)
        : desktop(std::chrono::milliseconds(20),
                  builtInCatalogue
                      ? std::shared_ptr<RegistryLoading>(std::make_shared<RegistryLoader>())
                      : nullptr) {
        // The path is given outright, so recipes land in the fixture's own folder under the name
        // recipes.json and not in the user's data folder.
        store = std::make_unique<LocalBatchRecipeStore>(
            LocalStorage(), std::filesystem::path(folder.filePath("recipes.json").toStdString()));
        if (builtInCatalogue) {
            EXPECT_TRUE(desktop.loadRegistry());
        }
    }

    // Each call builds a new model on the same registry, clipboard and store. The default of 10
    // rows is what several tests compare unchanged counts with.
    std::unique_ptr<BatchStudioViewModel> make(int rows = 10) {
        return std::make_unique<BatchStudioViewModel>(desktop.registry, desktop.engine,
                                                      desktop.permission, desktop.pasteboard,
                                                      *store, desktop.settings, panel, rows);
    }

    std::unique_ptr<BatchStudioViewModel> makeWithClipboard(const QString& text, int rows = 10) {
        // Must come before make(): a text set afterwards would not be the model's starting source.
        desktop.pasteboard.setText(text);
        return make(rows);
    }

    // Compares names exactly, case included, and gives null for an absent field, which tests use
    // to show that a field is gone. The pointer leads into the model's own list, so look the field
    // up again after anything that rebuilds the mappings.
    static const FieldMapping* mappingNamed(const BatchStudioViewModel& model,
                                            std::string_view name) {
        for (const auto& mapping : model.mappings()) {
            if (mapping.field.name == name) {
                return &mapping;
            }
        }
        return nullptr;
    }

    // Row ids travel as upper-case text, the form that setProvider() and selectMapping() are given
    // here.
    static QString idOf(const FieldMapping* mapping) {
        return mapping ? fromView(mapping->id.uppercaseString()) : QString();
    }

    // 1 + the provider's index in the registry, as the Provider picker counts.
    int providerIndex(std::string_view displayName) const {
        const auto& providers = desktop.registry.providers();
        for (std::size_t i = 0; i < providers.size(); ++i) {
            if (providers[i].displayName == displayName) {
                return int(i) + 1;
            }
        }
        // ADD_FAILURE lets the test run on, so a value must still be returned; 0 is the picker's
        // "None" entry.
        ADD_FAILURE() << "no provider " << displayName;
        return 0;
    }

    // Declared first, so it exists before the store asks for a path in it and is removed after all
    // the other members are gone.
    QTemporaryDir folder;
    FakeDesktop desktop;
    std::unique_ptr<LocalBatchRecipeStore> store;
    FakeExportPanel panel;
};

const QString jsonExample = fromView(sourceText(SourceExample::json));
const QString sqlExample = fromView(sourceText(SourceExample::sql));
const QString typeScriptExample = fromView(sourceText(SourceExample::typescript));

TEST_F(BatchStudioTest, StartsFromTheClipboardOrTheJSONExampleAndParsesEachSourceKind) {
    struct Case {
        const char* name;
        std::optional<QString> clipboard;
        QString expectedSource;
        QString expectedStatus;
    };
    // The object also has two top-level keys, so the count of 2 alone proves little; the words
    // "JSON schema" in the status show that "a" and "n" were read from its properties.
    const QString schemaLike =
        QStringLiteral(R"({"type": "object", "properties": {"a": {"type": "string"}, )"
                       R"("n": {"type": "integer"}}})");
    // Blank text counts as no clipboard at all and brings up the JSON example, while text with any
    // content is kept with its outer spaces. The status does not bend its wording for a single
    // field, hence "1 fields".
    const Case cases[] = {
        {"empty clipboard", std::nullopt, jsonExample, "5 fields mapped from JSON template."},
        {"whitespace only", QStringLiteral(" \n\t "), jsonExample,
         "5 fields mapped from JSON template."},
        {"SQL", sqlExample, sqlExample, "6 fields mapped from SQL schema."},
        {"TypeScript", typeScriptExample, typeScriptExample, "6 fields mapped from TypeScript."},
        {"schema-like JSON", schemaLike, schemaLike, "2 fields mapped from JSON schema."},
        {"kept untrimmed", QStringLiteral("  {\"a\": 1}\n"), QStringLiteral("  {\"a\": 1}\n"),
         "1 fields mapped from JSON template."},
        {"plain text", QStringLiteral("hello there"), QStringLiteral("hello there"),
         "Paste JSON or CREATE TABLE text to build a batch schema."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The desktop is shared by all cases of the loop, so the previous case's text would
        // otherwise still be there for a case without a clipboard.
        desktop.pasteboard.clear();
        if (c.clipboard) {
            desktop.pasteboard.setText(*c.clipboard);
        }
        auto model = make();
        EXPECT_EQ(model->sourceText(), c.expectedSource);
        EXPECT_EQ(model->statusMessage(), c.expectedStatus);
        // Building a model generates exactly once; later tests count passes relative to this.
        EXPECT_EQ(model->generationPasses(), 1);
        EXPECT_EQ(model->hasOutput(), !model->mappings().empty());
        // Every parsed field gets a rule in the contract. Fields added by hand do not, as a later
        // test shows.
        EXPECT_EQ(model->contract().fieldRules.size(), model->mappings().size());
    }
}

TEST_F(BatchStudioTest, NoMappingsMeansNoOutputAndNoValidationInEveryFormat) {
    auto model = makeWithClipboard(QStringLiteral("nothing to read"));
    // Without fields each format must give truly empty text: no bare brackets from JSON and no
    // empty header from CSV.
    for (OutputFormat format : allOutputFormats) {
        model->setOutputFormat(format);
        EXPECT_TRUE(model->outputText().isEmpty());
        EXPECT_EQ(model->validation(), BatchContractValidation{});
        EXPECT_EQ(model->outputGuarantee(), QStringLiteral("No output"));
        EXPECT_EQ(model->qualitySummary(), QStringLiteral("Waiting for schema"));
        EXPECT_EQ(model->activeStage(), 0);
    }
}

TEST_F(BatchStudioTest, RowCountsAreClampedInOnePassAndOnlyTooManyRowsSayItIsCapped) {
    struct Case {
        int written;
        int expected;
        bool capped;
    };
    // None of these counts is the starting 10, so each write is a real change and has to cost one
    // pass. Too low a count is raised to 1 without a word; 1000 is the limit itself and brings no
    // message either.
    for (const Case c : {Case{5000, 1000, true}, Case{1001, 1000, true}, Case{0, 1, false},
                         Case{-3, 1, false}, Case{25, 25, false}, Case{1000, 1000, false}}) {
        SCOPED_TRACE(c.written);
        auto model = make(10);
        QSignalSpy rowCountChanges(model.get(), &BatchStudioViewModel::rowCountChanged);
        const int passes = model->generationPasses();
        model->setRowCount(c.written);
        EXPECT_EQ(model->rowCount(), c.expected);
        EXPECT_EQ(model->generationPasses(), passes + 1) << "one pass, also when clamped";
        EXPECT_EQ(model->statusMessage() == QStringLiteral("Batches are capped at 1000 rows."),
                  c.capped);
        // For 25 rows this is 7 * 25 + 2 = 177 lines, and for the capped 1000 rows 7002.
        EXPECT_EQ(model->outputLines()->rowCount(), 7 * c.expected + 2)
            << "the JSON example: 5 fields, 7 lines a record, plus the brackets";
        // At least one notification is enough: the count may be announced more than once while it
        // is being clamped.
        EXPECT_GE(rowCountChanges.count(), 1);
    }
    // Writing the same count again changes nothing.
    auto model = make(10);
    const int passes = model->generationPasses();
    model->setRowCount(10);
    EXPECT_EQ(model->generationPasses(), passes);
    // The requested count is clamped too, silently.
    EXPECT_EQ(make(5000)->rowCount(), 1000);
    EXPECT_EQ(make(-3)->rowCount(), 1);
}

TEST_F(BatchStudioTest, TheRecordsFieldTakesDecimalIntegersOnly) {
    struct Case {
        const char* typed;
        int expected;
    };
    // Text that is no decimal integer leaves the 10 in place, and outer spaces are ignored. The
    // last number does not fit in an int, yet it must still end at the cap of 1000 and not count
    // as unreadable.
    for (const Case c :
         {Case{"0", 1}, Case{"-3", 1}, Case{"5000", 1000}, Case{"abc", 10}, Case{" 25 ", 25},
          Case{"", 10}, Case{"2.5", 10}, Case{"99999999999999", 1000}}) {
        SCOPED_TRACE(c.typed);
        auto model = make(10);
        // Watches the signal also for input that changes nothing: after "abc" the count is still
        // 10, but the field shows "abc" until it is told to refresh.
        QSignalSpy told(model.get(), &BatchStudioViewModel::rowCountChanged);
        model->applyRowCountText(QString::fromLatin1(c.typed));
        EXPECT_EQ(model->rowCount(), c.expected);
        EXPECT_GE(told.count(), 1) << "the field shows the cleaned count even when unchanged";
    }
}

TEST_F(BatchStudioTest, SeedTextKeepsDigitsAndOnlyAReadableNewSeedRegenerates) {
    struct Case {
        const char* typed;
        const char* seedText;
        std::optional<std::uint64_t> seed; // nothing: the seed stays
    };
    // Non-digits are dropped first, then the text is cut to 20 characters: the 25 digits become
    // 12345678901234567890, which still fits in 64 bits. Twenty nines exceed 18446744073709551615,
    // so that text is shown but the old seed stays in use.
    const Case cases[] = {
        {"12a34", "1234", 1234},
        {"", "", std::nullopt},
        {"1234567890123456789012345", "12345678901234567890", 12345678901234567890ull},
        {"99999999999999999999", "99999999999999999999", std::nullopt},
        {"seed", "", std::nullopt},
        {"٤٢", "٤٢", std::nullopt}, // Arabic-Indic digits are numbers, but no decimal seed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto model = make();
        const std::uint64_t before = model->contract().seed;
        const QString output = model->outputText();
        const int passes = model->generationPasses();
        model->updateSeedText(QString::fromUtf8(c.typed));
        EXPECT_EQ(model->seedText(), QString::fromUtf8(c.seedText));
        EXPECT_EQ(model->contract().seed, c.seed.value_or(before));
        // A text that gives no new seed must not even cause a pass, let alone other output.
        EXPECT_EQ(model->generationPasses(), passes + (c.seed ? 1 : 0));
        if (!c.seed) {
            EXPECT_EQ(model->outputText(), output);
        }
    }
}

TEST_F(BatchStudioTest, GenerateWithoutChangeReproducesTheOutput) {
    auto model = make();
    const QString output = model->outputText();
    model->generate();
    EXPECT_EQ(model->outputText(), output);
    // Generating again keeps the seed in place; it does not draw a new one, which is why the
    // output repeats.
    EXPECT_EQ(model->seedText(), QString::number(defaultSeed()));
}

TEST_F(BatchStudioTest, EveryStatusText) {
    const QString folderPath = folder.path();
    struct Case {
        const char* name;
        QString source;
        // The fixture is handed in so that a step can make the fake desktop refuse something
        // before it calls the model.
        std::function<void(BatchStudioTest&, BatchStudioViewModel&)> act;
        QString expected;
    };
    // Looked up at the time of use, because the row ids belong to the model that each case builds
    // for itself.
    const auto emailId = [](BatchStudioViewModel& m) { return idOf(mappingNamed(m, "email")); };
    const Case cases[] = {
        {"provider overridden", jsonExample,
         [&](BatchStudioTest& t, BatchStudioViewModel& m) {
             m.setProvider(t.providerIndex("Full Name"), emailId(m));
         },
         "Provider overridden for email."},
        {"provider cleared", jsonExample,
         [&](BatchStudioTest&, BatchStudioViewModel& m) { m.setProvider(0, emailId(m)); },
         "Provider cleared for email."},
        {"manual field without name", jsonExample,
         [](BatchStudioTest&, BatchStudioViewModel& m) {
             // A name of nothing but spaces and line breaks counts as missing.
             m.addManualField(QStringLiteral(" \n "), 0);
         },
         "Field name is required."},
        {"manual field taken", jsonExample,
         [](BatchStudioTest&, BatchStudioViewModel& m) {
             // A clash ignores case: "Email" is refused because "email" is there, although rules
             // are later matched by exact name.
             m.addManualField(QStringLiteral("Email"), 0);
         },
         "Field already exists."},
        {"manual field added", jsonExample,
         [](BatchStudioTest&, BatchStudioViewModel& m) {
             // The JSON example's 5 fields plus this one make the 6 in the status.
             m.addManualField(QStringLiteral(" notes "), 1);
         },
         "6 fields in manual schema."},
        {"copy without output", QStringLiteral("no fields"),
         [](BatchStudioTest&, BatchStudioViewModel& m) { m.copy(); },
         "Generate output before copying."},
        {"copy", jsonExample, [](BatchStudioTest&, BatchStudioViewModel& m) { m.copy(); },
         "Output copied."},
        {"copy refused by the clipboard", jsonExample,
         [](BatchStudioTest& t, BatchStudioViewModel& m) {
             // Makes the fake clipboard refuse the write, so copy() has to report the failure and
             // not claim success.
             t.desktop.pasteboard.failNextWrite = true;
             m.copy();
         },
         "Unable to write generated text to the clipboard."},
        {"inject without output", QStringLiteral("no fields"),
         [](BatchStudioTest&, BatchStudioViewModel& m) { m.inject(); },
         "Generate output before injecting."},
        {"inject without permission", jsonExample,
         [](BatchStudioTest& t, BatchStudioViewModel& m) {
             t.desktop.trust.trusted = false;
             m.inject();
         },
         "Accessibility permission is required for injection."},
        {"inject", jsonExample,
         [](BatchStudioTest&, BatchStudioViewModel& m) {
             m.inject();
             // The injection ends later, from the event loop. The starting status is "5 fields
             // mapped from JSON template.", so the wait lasts until "mapped" is gone from it, for
             // five seconds at most.
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] { return !m.statusMessage().contains(QLatin1String("mapped")); }, 5000));
         },
         "Output injected."},
        {"inject failed", jsonExample,
         [](BatchStudioTest& t, BatchStudioViewModel& m) {
             // The failure too arrives after inject() has returned, so this case waits in the same
             // way.
             t.desktop.keystrokes.fails = true;
             m.inject();
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] { return !m.statusMessage().contains(QLatin1String("mapped")); }, 5000));
         },
         "Unable to create the paste keyboard event."},
        {"inject with no other window", jsonExample,
         [](BatchStudioTest&, BatchStudioViewModel& m) {
             // The hook gets two callbacks, and calling the second one reports that there is no
             // window to paste into. It runs inside inject(), so the status is final without a
             // wait.
             m.onPreparePaste = [](std::function<void()>, std::function<void()> unreachable) {
                 unreachable();
             };
             m.inject();
         },
         "No other window to inject into: output copied."},
        {"export without output", QStringLiteral("no fields"),
         [&](BatchStudioTest&, BatchStudioViewModel& m) {
             m.exportTo(folderPath + QStringLiteral("/a"));
         },
         "Generate output before exporting."},
        {"export", jsonExample,
         [&](BatchStudioTest&, BatchStudioViewModel& m) {
             m.setOutputFormat(OutputFormat::csv);
             // No suffix is given, so the current format adds its own and the status names the
             // resulting name.csv.
             m.exportTo(folderPath + QStringLiteral("/name"));
         },
         "Exported CSV to name.csv."},
        {"export into a missing folder", jsonExample,
         [&](BatchStudioTest&, BatchStudioViewModel& m) {
             // A missing folder is reported and not created, and the message names both the file
             // and the folder.
             m.exportTo(folderPath + QStringLiteral("/missing/out.json"));
         },
         "Export failed: Unable to write " + folderPath + "/missing/out.json: the folder " +
             folderPath + "/missing does not exist."},
        {"export onto a device", jsonExample,
         [&](BatchStudioTest&, BatchStudioViewModel& m) {
             // The link itself is fine but leads to a character device. The refusal names the
             // link's path, the one that the user chose.
             std::filesystem::create_symlink(
                 "/dev/null", (folderPath + QStringLiteral("/device.json")).toStdString());
             m.exportTo(folderPath + QStringLiteral("/device.json"));
         },
         "Export failed: Unable to write " + folderPath +
             "/device.json: it is not a regular file."},
        {"save without mappings", QStringLiteral("no fields"),
         [](BatchStudioTest&, BatchStudioViewModel& m) { m.saveRecipe(); },
         "Parse a schema before saving a recipe."},
        {"save", sqlExample, [](BatchStudioTest&, BatchStudioViewModel& m) { m.saveRecipe(); },
         "Saved Users Dataset Contract."},
        {"save into an unreadable file", jsonExample,
         [&](BatchStudioTest&, BatchStudioViewModel& m) {
             // Damages the store's file after the model has been built, so it is the save that
             // meets the bad content. It must fail and leave the text "not json" alone.
             QFile file(folderPath + QStringLiteral("/recipes.json"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not json");
             file.close();
             m.saveRecipe();
             EXPECT_EQ(readFile(folderPath + QStringLiteral("/recipes.json")), "not json");
             // The store outlives this case, so the damaged file has to go before another model
             // reads it.
             QFile::remove(folderPath + QStringLiteral("/recipes.json"));
         },
         "Recipe save failed: "},
        {"row count capped", jsonExample,
         [](BatchStudioTest&, BatchStudioViewModel& m) { m.setRowCount(5000); },
         "Batches are capped at 1000 rows."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These two switches stay set on the shared desktop, so a refusal from an earlier case
        // would otherwise reach the next one.
        desktop.trust.trusted = true;
        desktop.keystrokes.fails = false;
        // The source goes through the clipboard; "no fields" is plain text that gives no mappings
        // and so leads to the cases without output.
        auto model = makeWithClipboard(c.source);
        c.act(*this, *model);
        // An expected text ending in ": " is only a prefix, because a detail from the store
        // follows it. All other texts must match in full.
        if (c.expected.endsWith(QLatin1String(": "))) {
            EXPECT_TRUE(model->statusMessage().startsWith(c.expected))
                << model->statusMessage().toStdString();
        } else {
            EXPECT_EQ(model->statusMessage(), c.expected);
        }
    }
    QFile::remove(folderPath + QStringLiteral("/recipes.json"));
}

TEST_F(BatchStudioTest, ClearingAProviderMakesTheFieldUnmappedAndEmpty) {
    auto model = make(3);
    model->setOutputFormat(OutputFormat::csv);
    model->setProvider(0, idOf(mappingNamed(*model, "email")));
    const FieldMapping* email = mappingNamed(*model, "email");
    ASSERT_TRUE(email);
    EXPECT_FALSE(email->providerID);
    // Choosing "None" is no half-match: the provider goes and the confidence drops to zero with
    // it.
    EXPECT_EQ(email->confidence, 0.0);
    EXPECT_TRUE(model->qualitySummary().endsWith(QLatin1String("| 1 unmapped")))
        << model->qualitySummary().toStdString();
    for (int line = 1; line < model->outputLines()->rowCount(); ++line) {
        EXPECT_EQ(model->outputLines()->line(line).split(QLatin1Char(','))[2],
                  QStringLiteral("\"\""))
            << line;
    }
    // An unmapped field is enough to fail the whole validation, even though output is still
    // produced.
    EXPECT_FALSE(model->validationPassed());
}

// The null share and the CSV guard switch steer the shown output as the command line's
// --nulls and --csv-plain do.
TEST_F(BatchStudioTest, NullSharesAndThePlainCSVSwitchChangeTheOutput) {
    auto model = makeWithClipboard(QStringLiteral("[{\"note\": \"-x\", \"n\": 1}]"), 40);
    model->setOutputFormat(OutputFormat::csv);
    model->setProvider(0, idOf(mappingNamed(*model, "note"))); // no provider: "" in every row
    model->setNullable(true, QStringLiteral("note"));
    // A share of 100 makes every row null, so the result does not depend on the seed.
    model->setNullPercent(100, QStringLiteral("note"));
    // Fields in name order: n, note.
    ASSERT_EQ(model->outputLines()->line(0), QStringLiteral("n,note"));
    for (int line = 1; line < model->outputLines()->rowCount(); ++line) {
        // A null is written as nothing at all, so the line ends right after the comma, as in "5,".
        // An empty string is written as a pair of quotes, and the next check tells the two apart.
        EXPECT_TRUE(model->outputLines()->line(line).endsWith(QLatin1Char(',')))
            << model->outputLines()->line(line).toStdString();
    }
    // With the share back at 0 the field is still nullable, but its cells are empty strings again.
    model->setNullPercent(0, QStringLiteral("note"));
    EXPECT_TRUE(model->outputLines()->line(1).endsWith(QStringLiteral(",\"\"")));
    EXPECT_FALSE(model->csvPlain());
    model->setCsvPlain(true);
    EXPECT_TRUE(model->csvPlain());
    EXPECT_TRUE(model->contractNotes().isEmpty());
}

TEST_F(BatchStudioTest, InjectingWithoutTrustAsksEveryTimeAndPostsNothing) {
    desktop.trust.trusted = false;
    auto model = make();
    // Two attempts show that a first refusal is not remembered: the permission is asked for again
    // each time.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        model->inject();
        EXPECT_EQ(desktop.trust.requests, attempt);
    }
    // Lets the event loop run for a while, so a keystroke queued by mistake would have time to
    // appear.
    QTest::qWait(50);
    EXPECT_TRUE(desktop.keystrokes.posted.empty());
    // The clipboard must not have received the output either. Other writes may exist, so only the
    // last one is compared.
    EXPECT_TRUE(desktop.pasteboard.writes.empty() ||
                desktop.pasteboard.writes.back().text() != model->outputText());
}

TEST_F(BatchStudioTest, AnInjectionThatOutlivesTheViewModelEndsQuietly) {
    auto model = make();
    model->inject();
    // The engine belongs to the desktop and carries on with the injection, so its ending has to
    // cope with a model that no longer exists.
    model.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.engine.pendingInjections() == 0; }, 5000));
    // Losing the model does not cancel the paste: the keystroke is still sent, exactly once.
    EXPECT_EQ(desktop.keystrokes.posted.size(), 1u);
}

TEST_F(BatchStudioTest, ManualFieldsHaveNoRulesAndGoWithTheNextEdit) {
    auto model = make();
    model->addManualField(QStringLiteral("notes"), int(FieldValueKind::integer));
    const FieldMapping* notes = mappingNamed(*model, "notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->field.sourceType, std::optional<std::string>("manual"));
    EXPECT_EQ(notes->field.valueKind, FieldValueKind::integer);
    // The field joins the schema, 5 + 1, although the contract below gains no rule for it.
    EXPECT_EQ(model->schema().fields.size(), 6u);
    // Both are copied here, after the field was added, to show that the two rule changes below
    // have no effect.
    const BatchDatasetContract contract = model->contract();
    const BatchContractValidation validation = model->validation();
    EXPECT_EQ(validation.requiredTotal, 5) << "the manual field counts as required";
    // There is no rule for this name to change, so the call must neither create one nor alter the
    // validation.
    model->setUnique(true, QStringLiteral("notes"));
    model->setNullable(true, QStringLiteral("notes"));
    EXPECT_EQ(model->contract(), contract);
    EXPECT_EQ(model->validation(), validation);
    // A field without a rule can still be selected; selectedHasRule() is what tells the two kinds
    // apart.
    model->selectMapping(idOf(notes));
    EXPECT_EQ(model->selectedFieldName(), QStringLiteral("notes"));
    EXPECT_FALSE(model->selectedHasRule());

    // One added space is an edit like any other: the source is parsed again and the list is
    // rebuilt from it alone, back to 5 fields.
    model->setSourceText(model->sourceText() + QLatin1Char(' '));
    EXPECT_FALSE(mappingNamed(*model, "notes"));
    EXPECT_EQ(model->mappings().size(), 5u);
}

TEST_F(BatchStudioTest, RulesFollowTheSelectionAndChangeTheValidation) {
    auto model = makeWithClipboard(sqlExample, 5);
    EXPECT_EQ(model->selectedFieldName(), QStringLiteral("id")) << "id is selected first";
    EXPECT_TRUE(model->selectedIsUnique());
    // Three steps down from id reach company, the fourth column of the SQL example.
    model->selectNext();
    model->selectNext();
    model->selectNext();
    EXPECT_EQ(model->selectedFieldName(), QStringLiteral("company"));
    EXPECT_TRUE(model->selectedIsNullable());
    const auto before = model->validation();
    // With two possible values, five rows must repeat one, whatever the seed. The number of unique
    // rules therefore rises by one while the number that pass stays the same.
    model->setUnique(true, QStringLiteral("active")); // five booleans cannot all differ
    EXPECT_EQ(model->validation().uniqueTotal, before.uniqueTotal + 1);
    EXPECT_EQ(model->validation().uniquePassed, before.uniquePassed);
    EXPECT_FALSE(model->validationPassed());
    EXPECT_EQ(model->validationTitle(), QStringLiteral("Review contract failures"));
    // The total stays at one above the start: a name that differs in case matches no rule and adds
    // none.
    model->setUnique(true, QStringLiteral("Active")); // exact names only
    EXPECT_EQ(model->validation().uniqueTotal, before.uniqueTotal + 1);
    // Ten steps are more than the six fields, so this would show a selection that wraps around or
    // runs off the end.
    for (int i = 0; i < 10; ++i) {
        model->selectNext();
    }
    EXPECT_EQ(model->selectedFieldName(), QStringLiteral("created_at")) << "stops at the last";
    // An edit gives every row a new id; the selected field stays selected.
    model->setSourceText(model->sourceText() + QLatin1Char('\n'));
    EXPECT_EQ(model->selectedFieldName(), QStringLiteral("created_at"));

    // Without a column named exactly id, the first field is selected; a name that merely ends in
    // ID has no claim.
    auto upper = makeWithClipboard(QStringLiteral("CREATE TABLE t (name TEXT, USER_ID INT);"));
    EXPECT_EQ(upper->selectedFieldName(), QStringLiteral("name")) << "USER_ID is not id";
}

TEST_F(BatchStudioTest, ARecipeRestoresSourceContractProvidersSeedRowsAndFormatInOrder) {
    // Each setting here differs from what the second model starts with (source, 25 rows against
    // 10, provider, null rule, seed and format), so each one that is restored can be seen.
    auto saving = makeWithClipboard(sqlExample, 25);
    saving->setProvider(providerIndex("Full Name"), idOf(mappingNamed(*saving, "email")));
    saving->setNullable(true, QStringLiteral("email"));
    saving->updateSeedText(QStringLiteral("42"));
    saving->setOutputFormat(OutputFormat::csv);
    saving->saveRecipe();
    ASSERT_EQ(saving->recipes().size(), 1u);
    const QString expectedOutput = saving->outputText();
    const Uuid recipeId = saving->recipes().front().id;

    // Built after the save, as this model reads the recipes while it is being constructed.
    auto model = makeWithClipboard(jsonExample, 10);
    ASSERT_EQ(model->recipeRows().size(), 1u) << "recipes are read at start";
    QStringList order;
    // Builds one slot per signal. The slot keeps its own copy of the label pointer and adds to the
    // shared list, so the list shows the order in which the signals came.
    const auto record = [&](const char* what) {
        return [&order, what] { order.push_back(QString::fromLatin1(what)); };
    };
    QObject::connect(model.get(), &BatchStudioViewModel::sourceTextChanged, record("source"));
    QObject::connect(model.get(), &BatchStudioViewModel::seedTextChanged, record("seed"));
    QObject::connect(model.get(), &BatchStudioViewModel::rowCountChanged, record("rows"));
    QObject::connect(model.get(), &BatchStudioViewModel::outputFormatChanged, record("format"));
    QObject::connect(model.get(), &BatchStudioViewModel::statusMessageChanged,
                     [&] { order.push_back(model->statusMessage()); });
    model->loadRecipe(recipeId);
    // The source has to come first: parsing rebuilds the fields and their rules, so anything
    // applied earlier would be lost. The "Loaded" text comes last and so replaces the one from
    // parsing.
    EXPECT_EQ(order, (QStringList{"source", "6 fields mapped from SQL schema.", "seed", "rows",
                                  "format", "Loaded Users Dataset Contract."}));
    EXPECT_EQ(model->sourceText(), sqlExample);
    EXPECT_EQ(model->contract().seed, 42u);
    EXPECT_EQ(model->seedText(), QStringLiteral("42"));
    EXPECT_EQ(model->rowCount(), 25);
    EXPECT_EQ(model->outputFormat(), OutputFormat::csv);
    const FieldMapping* email = mappingNamed(*model, "email");
    ASSERT_TRUE(email);
    EXPECT_EQ(email->providerDisplayName, std::optional<std::string>("Full Name"));
    // A provider from a recipe counts as chosen by hand: full confidence and the overridden mark,
    // as setProvider() would give.
    EXPECT_EQ(email->confidence, 1.0);
    EXPECT_TRUE(email->isUserOverridden);
    // Equal text covers what the single checks leave out: the same source, seed, rows, rules and
    // providers give the same output.
    EXPECT_EQ(model->outputText(), expectedOutput);
    model->selectMapping(idOf(email));
    EXPECT_TRUE(model->selectedIsNullable());

    // The same source again is not parsed again (row ids stay); the rest is still applied.
    const QString emailRow = idOf(mappingNamed(*model, "full_name"));
    // Moves the format away from CSV, so that the second load has something to put back.
    model->setOutputFormat(OutputFormat::sql);
    model->loadRecipe(recipeId);
    EXPECT_EQ(idOf(mappingNamed(*model, "full_name")), emailRow);
    EXPECT_EQ(model->outputFormat(), OutputFormat::csv);
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Loaded Users Dataset Contract."));

    const int passes = model->generationPasses();
    model->loadRecipe(QStringLiteral("00000000-0000-4000-8000-000000000000"));
    EXPECT_EQ(model->generationPasses(), passes) << "an unknown recipe does nothing";
}

TEST_F(BatchStudioTest, ARecipeAppliesOnlyProvidersStillRegisteredUnderTheExactFieldName) {
    const auto& providers = desktop.registry.providers();
    // Takes off the 1 that providerIndex() adds for the "None" entry.
    const AnyMockProvider& fullName = providers[std::size_t(providerIndex("Full Name") - 1)];
    BatchRecipe recipe;
    recipe.id = Uuid::parse("11111111-2222-4333-8444-555555555555").value();
    recipe.name = "Users Dataset Contract";
    recipe.sourceText = sqlExample.toStdString();
    recipe.rowCount = 3;
    recipe.outputFormat = "json"; // not a raw value: JSON
    // A seed but no rules at all, so the rules found after loading can only come from the parsed
    // fields.
    recipe.contract = {7, {}};
    // Of the three entries only full_name can be applied. The other two must be skipped without
    // stopping the load.
    recipe.providerIDsByField = {
        {"EMAIL", fullName.id},                                                   // wrong case
        {"company", Uuid::parse("99999999-2222-4333-8444-555555555555").value()}, // gone
        {"full_name", fullName.id},
    };
    ASSERT_TRUE(store->storeRecipe(recipe));
    auto model = makeWithClipboard(jsonExample);
    // Starts from SQL so that ending in JSON can only come from the recipe's unknown format name.
    model->setOutputFormat(OutputFormat::sql);
    model->loadRecipe(recipe.id);
    EXPECT_EQ(model->outputFormat(), OutputFormat::json);
    // The email field may still have a provider matched automatically, so the test only rules out
    // the one listed under "EMAIL".
    EXPECT_NE(mappingNamed(*model, "email")->providerDisplayName,
              std::optional<std::string>("Full Name"));
    EXPECT_FALSE(mappingNamed(*model, "company")->isUserOverridden);
    EXPECT_TRUE(mappingNamed(*model, "full_name")->isUserOverridden);
    EXPECT_EQ(model->contract().fieldRules.size(), 6u) << "rules synced to the mappings";
}

TEST_F(BatchStudioTest, ExportNamesFilesFollowsLinksAndRefusesWhatIsNoRegularFile) {
    auto model = make(2);
    model->setOutputFormat(OutputFormat::csv);
    const std::string expected = model->outputText().toStdString();
    const QString dir = folder.path();

    // A suffix is added only where the name has none: "name" becomes name.csv, while name.txt
    // below keeps its own and still gets CSV.
    model->exportTo(dir + QStringLiteral("/name"));
    EXPECT_EQ(readFile(dir + QStringLiteral("/name.csv")), expected);
    model->exportTo(dir + QStringLiteral("/name.txt"));
    EXPECT_EQ(readFile(dir + QStringLiteral("/name.txt")), expected);
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Exported CSV to name.txt."));
    // The path may also come as a file URL in text form.
    model->exportTo(QUrl::fromLocalFile(dir + QStringLiteral("/url.csv")).toString());
    EXPECT_EQ(readFile(dir + QStringLiteral("/url.csv")), expected);

    // A link stays a link; the file it names gets the output.
    std::filesystem::create_symlink("name.txt", (dir + QStringLiteral("/link.csv")).toStdString());
    // Switches the format so that the new bytes differ from the CSV that name.txt already holds;
    // otherwise a write that never reached it would go unnoticed.
    model->setOutputFormat(OutputFormat::json);
    const std::string json = model->outputText().toStdString();
    model->exportTo(dir + QStringLiteral("/link.csv"));
    EXPECT_TRUE(std::filesystem::is_symlink((dir + QStringLiteral("/link.csv")).toStdString()));
    EXPECT_EQ(readFile(dir + QStringLiteral("/name.txt")), json);

    const QString fifo = dir + QStringLiteral("/fifo.json");
    // Opening a FIFO for writing waits until someone reads from it, so the export has to look at
    // the kind of file before opening it or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    model->exportTo(fifo);
    EXPECT_EQ(model->statusMessage(),
              "Export failed: Unable to write " + fifo + ": it is not a regular file.");
    const QString folderNamedLikeAFile = dir + QStringLiteral("/folder.json");
    ASSERT_TRUE(QDir().mkpath(folderNamedLikeAFile));
    model->exportTo(folderNamedLikeAFile);
    EXPECT_EQ(model->statusMessage(),
              "Export failed: Unable to write " + folderNamedLikeAFile + ": it is a folder.");
    struct stat status {};
    // lstat looks at the path itself: the FIFO must still be there and not have been replaced by a
    // regular file.
    ASSERT_EQ(::lstat(fifo.toLocal8Bit().constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(BatchStudioTest, TheSaveDialogIsAskedWithTheFormatsNameAndFilter) {
    auto model = make(2);
    model->setOutputFormat(OutputFormat::typescript);
    model->chooseExportLocation();
    ASSERT_EQ(panel.requests.size(), 1u);
    EXPECT_EQ(panel.requests[0].suggestedName, QStringLiteral("pelto-output.ts"));
    EXPECT_EQ(panel.requests[0].filter, QStringLiteral("TypeScript (*.ts)"));
    EXPECT_EQ(panel.requests[0].defaultSuffix, QStringLiteral("ts"));
    const QString status = model->statusMessage();
    // No path means that the user cancelled, which must leave even the status text alone.
    panel.answer(std::nullopt);
    EXPECT_EQ(model->statusMessage(), status) << "cancelling does nothing";

    model->chooseExportLocation();
    // The fake hands the name back without a suffix, so the .ts comes from the export and not from
    // the dialog.
    panel.answer(folder.filePath(QStringLiteral("chosen")));
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Exported TypeScript to chosen.ts."));
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("chosen.ts"))),
              model->outputText().toStdString());

    model->chooseExportLocation();
    // The panel still holds the completion of the destroyed model, and answering it must be
    // harmless.
    model.reset();
    panel.answer(folder.filePath(QStringLiteral("late"))); // the workspace is gone: nothing
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("late.ts"))));
}

TEST_F(BatchStudioTest, TheResultReadsCSVBackAndRemembersTheViewChoice) {
    auto model = make(3);
    EXPECT_FALSE(model->showsViewPicker());
    model->setOutputFormat(OutputFormat::csv);
    EXPECT_TRUE(model->showsViewPicker());
    EXPECT_FALSE(model->showsTable());
    // The choice applies to CSV alone. It is kept while SQL is shown, which has no table view, and
    // takes effect again once CSV is back.
    model->setResultViewMode(QStringLiteral("Table"));
    EXPECT_TRUE(model->showsTable());
    EXPECT_EQ(model->tableHeader(),
              (QStringList{"company", "created_at", "email", "full_name", "id"}))
        << "a JSON sample's fields sorted by name";
    // The header is handed out separately and not counted, so 3 generated rows give 3.
    EXPECT_EQ(model->tableRows().size(), 3);
    model->setOutputFormat(OutputFormat::sql);
    EXPECT_FALSE(model->showsViewPicker());
    EXPECT_FALSE(model->showsTable());
    model->setOutputFormat(OutputFormat::csv);
    EXPECT_TRUE(model->showsTable()) << "the Table choice came back";
}

TEST(ResultText, LinesAndCSVCells) {
    EXPECT_EQ(splitResultLines(QStringLiteral("a\n\nb")), (QStringList{"a", "", "b"}));
    // CR LF is one break and not two; the CR, vertical tab, form feed and three Unicode separators
    // each make one more, so seven breaks give eight lines.
    EXPECT_EQ(splitResultLines(QString::fromUtf8("a\r\nb\rc\vd\fe\u0085f\u2028g\u2029h")),
              (QStringList{"a", "b", "c", "d", "e", "f", "g", "h"}));
    // Outputs end with a line feed: no empty line is shown after it.
    EXPECT_EQ(splitResultLines(QStringLiteral("x\n")), (QStringList{"x"}));
    // Only the final line feed is dropped. The one before it still ends an empty line, which is
    // shown.
    EXPECT_EQ(splitResultLines(QStringLiteral("x\n\n")), (QStringList{"x", ""}));

    struct Case {
        const char* name;
        QString text;
        std::vector<QStringList> rows;
    };
    // A break inside quotes stays in its cell but becomes a plain line feed. An empty cell is kept
    // at the start or in the middle of a row but not at its end, so "1," gives one cell. The
    // apostrophe in front of a formula is part of the text and is shown.
    const Case cases[] = {
        {"header only", QStringLiteral("a,b"), {{"a", "b"}}},
        {"quoted comma and quote", QStringLiteral("a\n\"x,\"\"y\"\"\""), {{"a"}, {"x,\"y\""}}},
        {"quoted line break is one cell",
         QStringLiteral("a,b\n\"1\r\n2\",3"),
         {{"a", "b"}, {"1\n2", "3"}}},
        {"empty cells", QStringLiteral("a,,b\n,x"), {{"a", "", "b"}, {"", "x"}}},
        {"trailing empty cell is not kept", QStringLiteral("a,b\n1,"), {{"a", "b"}, {"1"}}},
        {"unicode line separator", QString::fromUtf8("a\u2028b"), {{"a"}, {"b"}}},
        {"guarded formula", QStringLiteral("\"'=1,2\""), {{"'=1,2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readCSVRows(c.text), c.rows);
    }
}

// The workspace and the command line give the same bytes for the same settings.
TEST_F(BatchStudioTest, OutputIsByteIdenticalToTheCommandLine) {
    QTemporaryDir sources;
    const std::uint64_t seed = 20260902;
    const int rows = 7;
    for (SourceExample example : allSourceExamples) {
        const QString file = sources.filePath(fromView(rawValue(example)) + QStringLiteral(".txt"));
        {
            // The inner block closes the stream, so the whole file is on disk before the command
            // line program opens it.
            std::ofstream out(file.toStdString(), std::ios::binary);
            out << sourceText(example);
        }
        auto model = makeWithClipboard(fromView(sourceText(example)), rows);
        // The seed is set on both sides, as the same bytes can only be expected from the same seed
        // and row count.
        model->updateSeedText(QString::number(seed));
        for (OutputFormat format : allOutputFormats) {
            SCOPED_TRACE(std::string(rawValue(example)) + " as " + std::string(rawValue(format)));
            model->setOutputFormat(format);
            // The command line is given the file extension as the format's name, except for
            // TypeScript, whose extension is ts but which is passed in full.
            const std::string name = format == OutputFormat::typescript
                                         ? "typescript"
                                         : std::string(fileExtension(format));
            QProcess cli;
            cli.start(QStringLiteral(PELTO_CLI_PATH),
                      {QStringLiteral("batch"), file, QStringLiteral("--rows"),
                       QString::number(rows), QStringLiteral("--seed"), QString::number(seed),
                       QStringLiteral("--format"), QString::fromStdString(name)});
            // This is also false when the program could not be started, so a wrong path stops the
            // test here.
            ASSERT_TRUE(cli.waitForFinished(30000));
            ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
            QByteArray printed = cli.readAllStandardOutput();
            // The command line ends its text with a line feed on a terminal-friendly stdout.
            const QByteArray shown = model->outputText().toUtf8();
            // Drops a line feed only when it is the sole difference in length. Any other
            // difference stays in the text and fails the comparison.
            if (printed.size() == shown.size() + 1 && printed.endsWith('\n')) {
                printed.chop(1);
            }
            EXPECT_EQ(printed.toStdString(), shown.toStdString());
        }
    }
}

// A dump of several tables: the picker names them, the chosen one is read, and a recipe keeps
// the choice for the window and for `pelto batch --recipe` alike.
TEST_F(BatchStudioTest, ATablePickedFromADumpIsReadSavedAndRunHeadless) {
    // Both tables carry a schema prefix, and their column names do not overlap, so a single field
    // name shows which table was read.
    const QString dump = QStringLiteral(
        "CREATE TABLE public.authors (author_id SERIAL PRIMARY KEY, name TEXT NOT NULL);\n"
        "CREATE TABLE public.books (book_id INTEGER PRIMARY KEY, title VARCHAR(8) NOT NULL,\n"
        "  pages SMALLINT CHECK (pages BETWEEN 1 AND 900));\n");
    auto model = makeWithClipboard(dump, 6);
    EXPECT_EQ(model->tableNames(),
              (QStringList{QStringLiteral("public.authors"), QStringLiteral("public.books")}));
    // The first table of a dump is read until another one is picked.
    EXPECT_EQ(model->selectedTable(), 0);
    EXPECT_TRUE(mappingNamed(*model, "author_id"));
    model->selectTable(1);
    EXPECT_EQ(model->selectedTable(), 1);
    ASSERT_TRUE(mappingNamed(*model, "pages"));
    EXPECT_FALSE(mappingNamed(*model, "author_id"));
    // Editing the source keeps the choice.
    model->setSourceText(dump + QStringLiteral("-- edited\n"));
    EXPECT_EQ(model->selectedTable(), 1);
    model->setOutputFormat(OutputFormat::csv);
    model->saveRecipe();
    ASSERT_FALSE(model->recipeRows().isEmpty());

    // The command line reads recipes where the app keeps them.
    QTemporaryDir data;
    // The program looks for Pelto/batch_recipes.json below its data folder, while the fixture's
    // store uses recipes.json, so the file is copied under the expected name.
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("Pelto")));
    ASSERT_TRUE(QFile::copy(folder.filePath(QStringLiteral("recipes.json")),
                            data.filePath(QStringLiteral("Pelto/batch_recipes.json"))));
    QProcess cli;
    // Starts from the real environment so the program keeps what it needs to run; only the data
    // folder is redirected.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    cli.setProcessEnvironment(environment);
    // No rows, seed, format or table are passed: all of them have to come from the recipe.
    cli.start(QStringLiteral(PELTO_CLI_PATH),
              {QStringLiteral("batch"), QStringLiteral("--recipe"),
               model->recipeRows().front().toMap()[QStringLiteral("id")].toString()});
    ASSERT_TRUE(cli.waitForFinished(30000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(cli.readAllStandardOutput().toStdString(), model->outputText().toStdString());

    // Goes back to the first table, so that ending on the second shows what loading the recipe
    // did.
    model->selectTable(0);
    model->loadRecipe(model->recipeRows().front().toMap()[QStringLiteral("id")].toString());
    EXPECT_EQ(model->selectedTable(), 1);
}

// A child table's foreign keys take the keys its parents get, in the window as in
// `pelto batch --table`: the same bytes, and every reference is a parent's key.
TEST_F(BatchStudioTest, ForeignKeysOfAPickedTableMatchTheCommandLine) {
    // player refers to team and also to itself, through captain_id, which covers both a parent
    // table and a reference to rows of the same table.
    const std::string dump =
        "CREATE TABLE team (team_id integer PRIMARY KEY, name text NOT NULL);\n"
        "CREATE TABLE player (player_id serial PRIMARY KEY, team_id integer NOT NULL\n"
        "  REFERENCES team (team_id), captain_id integer REFERENCES player (player_id));\n";
    QTemporaryDir sources;
    const QString file = sources.filePath(QStringLiteral("league.sql"));
    {
        std::ofstream out(file.toStdString(), std::ios::binary);
        out << dump;
    }
    const int rows = 9;
    auto model = makeWithClipboard(QString::fromStdString(dump), rows);
    model->updateSeedText(QStringLiteral("77"));
    model->selectTable(1);
    model->setOutputFormat(OutputFormat::sql);
    QProcess cli;
    cli.start(QStringLiteral(PELTO_CLI_PATH),
              {QStringLiteral("batch"), file, QStringLiteral("--table"), QStringLiteral("player"),
               QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--seed"),
               QStringLiteral("77"), QStringLiteral("--format"), QStringLiteral("sql")});
    ASSERT_TRUE(cli.waitForFinished(30000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const std::string shown = model->outputText().toStdString();
    EXPECT_EQ(cli.readAllStandardOutput().toStdString(), shown);
    // Teams are numbered 1 to 9; the first player's captain is nobody (the column may be NULL).
    EXPECT_NE(shown.find("(1, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(", NULL)"), std::string::npos) << shown;
    // Each row starts on its own line with "(", so the search steps from row to row. In a row such
    // as "(1, 7, NULL)" the number after the first comma is team_id; stoi stops at the next comma
    // and gives 7, which must be one of the 9 team keys.
    for (std::size_t at = shown.find("\n("); at != std::string::npos;
         at = shown.find("\n(", at + 1)) {
        const std::size_t comma = shown.find(", ", at);
        const int team = std::stoi(shown.substr(comma + 2));
        EXPECT_GE(team, 1);
        EXPECT_LE(team, rows);
    }

    // "All tables": every table, parents first, as `pelto batch --all-tables` writes them, and
    // a recipe that keeps the choice runs the same headless.
    ASSERT_EQ(model->tableChoices().size(), 3);
    EXPECT_EQ(model->tableChoices().back(), QStringLiteral("All tables"));
    model->chooseTable(2);
    EXPECT_EQ(model->selectedTableChoice(), 2);
    QProcess all;
    all.start(QStringLiteral(PELTO_CLI_PATH),
              {QStringLiteral("batch"), file, QStringLiteral("--all-tables"),
               QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--seed"),
               QStringLiteral("77"), QStringLiteral("--format"), QStringLiteral("sql")});
    ASSERT_TRUE(all.waitForFinished(30000));
    ASSERT_EQ(all.exitCode(), 0) << all.readAllStandardError().toStdString();
    const std::string every = model->outputText().toStdString();
    EXPECT_EQ(all.readAllStandardOutput().toStdString(), every);
    // The team rows must come first, or the references of the player rows would point to rows not
    // yet inserted.
    EXPECT_LT(every.find("INSERT INTO team"), every.find("INSERT INTO player"));
    model->saveRecipe();
    ASSERT_FALSE(model->recipeRows().isEmpty());
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("Pelto")));
    ASSERT_TRUE(QFile::copy(folder.filePath(QStringLiteral("recipes.json")),
                            data.filePath(QStringLiteral("Pelto/batch_recipes.json"))));
    QProcess recipe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    recipe.setProcessEnvironment(environment);
    // The table choice is not passed as an option here: the recipe alone must bring back all
    // tables.
    recipe.start(QStringLiteral(PELTO_CLI_PATH),
                 {QStringLiteral("batch"), QStringLiteral("--recipe"),
                  model->recipeRows().front().toMap()[QStringLiteral("id")].toString()});
    ASSERT_TRUE(recipe.waitForFinished(30000));
    ASSERT_EQ(recipe.exitCode(), 0) << recipe.readAllStandardError().toStdString();
    EXPECT_EQ(recipe.readAllStandardOutput().toStdString(), every);

    // The dialect: the source's (SERIAL: PostgreSQL, with its setval) until one is chosen; a
    // recipe keeps the choice.
    EXPECT_EQ(model->sqlDialectNames()[model->sqlDialectIndex()], QStringLiteral("PostgreSQL"));
    // setval moves a PostgreSQL sequence past the inserted keys. It has no place in the MySQL
    // output, so its presence tells the two dialects apart below.
    EXPECT_NE(every.find("setval"), std::string::npos);
    // Found by name, so the test does not depend on the order of the list.
    model->setSqlDialectIndex(int(model->sqlDialectNames().indexOf(QStringLiteral("MySQL"))));
    const std::string mysql = model->outputText().toStdString();
    EXPECT_EQ(mysql.find("setval"), std::string::npos) << mysql;
    model->saveRecipe();
    // QFile::copy does not overwrite, so the earlier copy has to go first.
    QFile::remove(data.filePath(QStringLiteral("Pelto/batch_recipes.json")));
    ASSERT_TRUE(QFile::copy(folder.filePath(QStringLiteral("recipes.json")),
                            data.filePath(QStringLiteral("Pelto/batch_recipes.json"))));
    // The store now holds two recipes. The id of the first was the last argument of the earlier
    // run, so the other one is the recipe with the MySQL choice.
    QString newest;
    for (const QVariant& row : model->recipeRows()) {
        if (row.toMap()[QStringLiteral("id")].toString() != recipe.arguments().back()) {
            newest = row.toMap()[QStringLiteral("id")].toString();
        }
    }
    QProcess again;
    again.setProcessEnvironment(environment);
    again.start(QStringLiteral(PELTO_CLI_PATH),
                {QStringLiteral("batch"), QStringLiteral("--recipe"), newest});
    ASSERT_TRUE(again.waitForFinished(30000));
    ASSERT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
    EXPECT_EQ(again.readAllStandardOutput().toStdString(), mysql);
}

// A large source is read on a worker thread: setting it returns before it is read, only the
// newest edit's reading is applied, and one too large for the window says where to go.
TEST_F(BatchStudioTest, LargeSourcesAreReadAwayFromTheWindowsThread) {
    auto model = make(3);
    // Builds 40000 columns in the loop and one more after it, the 40001 fields expected below, in
    // a text of more than 2^20 characters.
    QString big = QStringLiteral("CREATE TABLE wide (\n");
    for (int i = 0; i < 40000; ++i) {
        big += QStringLiteral("  column_%1 VARCHAR(20) NOT NULL,\n").arg(i);
    }
    big += QStringLiteral("  last_one INTEGER\n);\n");
    ASSERT_GT(big.size(), 1 << 20);
    model->setSourceText(big);
    // True right after the call: the result is taken over through the event loop, which has not
    // run since.
    EXPECT_TRUE(model->isReadingSource());
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Reading the source…"));
    // A newer, small edit wins over the reading still under way.
    model->setSourceText(QStringLiteral("{\"email\": \"a@b.c\"}"));
    // A small source is read on the spot, so its single field is there without a wait and the
    // reading still under way no longer counts.
    EXPECT_FALSE(model->isReadingSource());
    EXPECT_EQ(model->fieldCount(), 1);
    model->setSourceText(big);
    // Attached after the start of the reading has been announced, so the first signal it sees is
    // the end.
    QSignalSpy done(model.get(), &BatchStudioViewModel::readingSourceChanged);
    ASSERT_TRUE(done.wait(60000));
    EXPECT_FALSE(model->isReadingSource());
    EXPECT_EQ(model->fieldCount(), 40001);
    QCoreApplication::processEvents(); // the stale reading finishes unseen
    EXPECT_EQ(model->fieldCount(), 40001);

    // 33 << 20 characters are 33 times 1048576, which the message shows as 33.0 MB. The source is
    // turned away at once, without a reading, and leaves no fields.
    model->setSourceText(QString(33 << 20, QLatin1Char('x')));
    EXPECT_EQ(model->fieldCount(), 0);
    EXPECT_TRUE(model->statusMessage().startsWith(
        QStringLiteral("This source is too large for the window (33.0 MB)")))
        << model->statusMessage().toStdString();
}

// A registry of fixed providers that the test replaces.
class BatchStudioRegistryTest : public BatchStudioTest {
protected:
    // Passes false, so the registry stays empty until the test has set its providers and loaded
    // them.
    BatchStudioRegistryTest()
        : BatchStudioTest(false) {}
};

TEST_F(BatchStudioRegistryTest, RegistryChangesAreFollowedEvenWhenTheCountStaysTheSame) {
    // Two providers now and two after the exchange, so a model that only compared the count would
    // miss the change.
    desktop.loader->set({fixedProvider(1, "Email", "mail-"), fixedProvider(2, "UUID", "id-")});
    ASSERT_TRUE(desktop.loadRegistry());
    auto model = make(2);
    const QString emailRow = idOf(mappingNamed(*model, "email"));
    model->setProvider(1, emailRow); // "Email", chosen by hand
    ASSERT_EQ(mappingNamed(*model, "email")->providerDisplayName,
              std::optional<std::string>("Email"));
    EXPECT_EQ(model->providerNames(), (QStringList{"None", "Email", "UUID"}));

    desktop.loader->set({fixedProvider(3, "Company", "co-"), fixedProvider(2, "UUID", "id-")});
    // The model is told nothing by the test: it has to notice the reload by itself and bring its
    // mappings in line.
    ASSERT_TRUE(desktop.loadRegistry());
    const FieldMapping* email = mappingNamed(*model, "email");
    ASSERT_TRUE(email);
    EXPECT_FALSE(email->providerID) << "its provider is gone: unmapped";
    EXPECT_EQ(model->providerNames(), (QStringList{"None", "Company", "UUID"}));
    // Row 2 is email in name order. Its index must fall to 0, "None"; had it stayed at 1, the
    // picker would now show "Company", which nobody chose.
    EXPECT_EQ(model->mappingRows()[2].toMap().value(QStringLiteral("providerIndex")).toInt(), 0);
    EXPECT_TRUE(model->qualitySummary().contains(QLatin1String("unmapped")));
}

} // namespace
