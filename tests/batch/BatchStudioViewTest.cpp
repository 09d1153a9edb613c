/*
 * Drives the batch studio window over a fake desktop and compares what its Qt Quick items show
 * with what the view model holds. Tests begin with openWith, which puts text on the fake
 * pasteboard, opens the controller and hands back its view model. They then change the model, type
 * into items or raise their signals, and read the result from both sides. Items are looked up by
 * object name, so renaming one in the view breaks the tests that use it. The controller works on
 * the services of the fixture's desktop, which therefore have to outlive it.
 */
#include "batch/SourceExample.h"
#include "batch/view/BatchStudioWindowController.h"
#include "engine/RegistryLoader.h"
#include "support/FakeDesktop.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pelto;

namespace {

// Drops the request and never calls the completion, so nothing here may wait for an export to
// finish.
class NoExportPanel final : public ExportPanel {
public:
    void open(const Request&, Completion) override {}
};

// Both calls return the whole list as a success, so the error path of a store is not reached
// through it. The recipes live as long as the object: a second store starts empty.
class MemoryRecipeStore final : public BatchRecipeStoring {
public:
    Expected<std::vector<BatchRecipe>, RecipeStoreError> loadRecipes() const override {
        return recipes;
    }
    Expected<std::vector<BatchRecipe>, RecipeStoreError>
    storeRecipe(const BatchRecipe& recipe) override {
        // The newest recipe comes first. Storing one recipe twice keeps it twice, as no earlier
        // entry is looked up.
        recipes.insert(recipes.begin(), recipe);
        return recipes;
    }
    std::vector<BatchRecipe> recipes;
};

// The window controller over the fake desktop and the built-in catalogue, on the offscreen
// platform; items are found by their object names.
class BatchStudioViewTest : public ::testing::Test {
protected:
    BatchStudioViewTest()
        : desktop(std::chrono::milliseconds(20), std::make_shared<RegistryLoader>()) {
        // The registry is loaded before the controller receives it. A constructor cannot use
        // ASSERT_TRUE, which returns from its function, so a failed load is recorded and set-up
        // goes on.
        EXPECT_TRUE(desktop.loadRegistry());
        controller = std::make_unique<BatchStudioWindowController>(
            desktop.registry, desktop.engine, desktop.permission, desktop.pasteboard,
            desktop.settings, desktop.activeWindow,
            [] { return std::make_unique<MemoryRecipeStore>(); },
            [](QWindow*) { return std::make_unique<NoExportPanel>(); });
    }

    // The pasteboard has to be filled before open, because the controller takes the source text
    // from it. The returned reference is the controller's own model, not a copy.
    BatchStudioViewModel& openWith(const QString& clipboard, int rows = 10) {
        desktop.pasteboard.clear();
        desktop.pasteboard.setText(clipboard);
        controller->open(rows);
        EXPECT_TRUE(controller->view()) << "the view loaded";
        // Key events and window grabs need a window that is really exposed, so the helper waits
        // for that before a test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        return *controller->viewModel();
    }

    // When no item has the name, the failure is recorded with that name and null is returned, so
    // the log tells which lookup went wrong.
    QQuickItem* item(const char* name) const {
        QObject* root = controller->view();
        auto* found = root ? root->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Visible on screen: the item and every item above it.
    static bool shown(const QQuickItem* item) {
        // A null item skips the loop and counts as shown; the lookup through item() has recorded
        // the failure by then.
        for (; item; item = item->parentItem()) {
            if (!item->isVisible()) {
                return false;
            }
        }
        return true;
    }

    // Replaces the field's text as a user would: select all, delete, type, press Return. Without
    // the first two steps, typing 25 into a field that shows 10 could leave both numbers in it.
    // Return commits the text, and the event pass lets the changes that follow arrive.
    void typeInto(QQuickItem* field, const QString& text) {
        field->forceActiveFocus();
        QMetaObject::invokeMethod(field, "selectAll");
        QTest::keyClick(controller->window(), Qt::Key_Delete);
        for (const QChar c : text) {
            // A character outside Latin-1 turns into 0 here, so only Latin-1 text can be typed.
            QTest::keyClick(controller->window(), c.toLatin1());
        }
        QTest::keyClick(controller->window(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    void screenshot(const QString& name) {
        const QString folder = QString::fromUtf8(qgetenv("PELTO_TEST_ARTIFACTS"));
        // With the variable unset or empty nothing is grabbed or written, so an ordinary run
        // leaves no pictures behind.
        if (folder.isEmpty()) {
            return;
        }
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        EXPECT_TRUE(controller->window()->grabWindow().save(folder + QLatin1Char('/') + name));
    }

    // Declared before the controller, because members are destroyed in reverse order: the
    // controller goes first, while the services it was given still exist.
    FakeDesktop desktop;
    std::unique_ptr<BatchStudioWindowController> controller;
};

QString example(SourceExample which) {
    const std::string_view text = sourceText(which);
    // A string_view need not end in a NUL, so its length is passed along.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

TEST_F(BatchStudioViewTest, TheRecordsFieldCleansWhatIsTyped) {
    BatchStudioViewModel& model = openWith(example(SourceExample::sql), 10);
    QQuickItem* records = item("recordsField");
    ASSERT_TRUE(records);
    EXPECT_EQ(records->property("text").toString(), QStringLiteral("10"));
    struct Case {
        const char* typed;
        int expected;
    };
    // The cases share one field and run in this order. The text abc holds no number and leaves the
    // count alone, so it expects the 1000 that 5000 was limited to just before; moving it would
    // change its expected value.
    for (const Case c :
         {Case{"0", 1}, Case{"-3", 1}, Case{"5000", 1000}, Case{"abc", 1000}, Case{" 25 ", 25}}) {
        SCOPED_TRACE(c.typed);
        typeInto(records, QString::fromLatin1(c.typed));
        // Model, text and stepper must agree after each entry: 5000 is not only limited to 1000 in
        // the model, the field is rewritten to show 1000 too.
        EXPECT_EQ(model.rowCount(), c.expected);
        EXPECT_EQ(records->property("text").toString(), QString::number(c.expected));
        EXPECT_EQ(item("rowsStepper")->property("value").toInt(), c.expected);
    }
}

TEST_F(BatchStudioViewTest, LoadingTheViewChoosesNothingForTheUser) {
    BatchStudioViewModel& model = openWith(example(SourceExample::sql));
    // A change signal sent late by an item would arrive through the event loop; checking at once
    // would miss it.
    QTest::qWait(50);
    EXPECT_EQ(model.generationPasses(), 1) << "building the view wrote nothing back";
    EXPECT_EQ(model.statusMessage(), QStringLiteral("6 fields mapped from SQL schema."));
    for (const FieldMapping& mapping : model.mappings()) {
        EXPECT_FALSE(mapping.isUserOverridden) << mapping.field.name;
    }
    auto* table = qobject_cast<QQuickItem*>(item("mappingTable"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->property("count").toInt(), 6);
    EXPECT_EQ(model.selectedFieldName(), QStringLiteral("id"));
    // Compares addresses: the indicator has to be bound to this very model object.
    EXPECT_EQ(item("stageIndicator")->property("viewModel").value<QObject*>(), &model);
    screenshot(QStringLiteral("batch-sql.png"));
}

// An SQL dump: the table picker ends with "All tables", and SQL output has a dialect picker
// that shows the source's dialect.
TEST_F(BatchStudioViewTest, ADumpOffersAllTablesAndTheSQLDialect) {
    BatchStudioViewModel& model = openWith(
        QStringLiteral("CREATE TABLE team (team_id serial PRIMARY KEY, name text NOT NULL);\n"
                       "CREATE TABLE player (player_id serial PRIMARY KEY,\n"
                       "  team_id integer NOT NULL REFERENCES team (team_id), name text);\n"));
    model.setOutputFormat(OutputFormat::json);
    QTest::qWait(50);
    EXPECT_FALSE(item("dialectPicker")->isVisible());
    model.setOutputFormat(OutputFormat::sql);
    // The two tables have the indexes 0 and 1, so 2 is the entry after them.
    model.chooseTable(2);
    QTest::qWait(50);
    QQuickItem* tables = item("tablePicker");
    EXPECT_TRUE(tables->isVisible());
    EXPECT_EQ(tables->property("currentText").toString(), QStringLiteral("All tables"));
    QQuickItem* dialect = item("dialectPicker");
    EXPECT_TRUE(dialect->isVisible());
    // The test never picks a dialect, so this name can only come from the source.
    EXPECT_EQ(dialect->property("currentText").toString(), QStringLiteral("PostgreSQL"));
    screenshot(QStringLiteral("batch-sql-dump.png"));
}

TEST_F(BatchStudioViewTest, OutputActionsAreDisabledWithoutOutput) {
    // Text without any fields, then no text, then a readable example: each state has its own
    // empty-state item or none.
    BatchStudioViewModel& model = openWith(QStringLiteral("nothing to read here"));
    for (const char* name : {"copyButton", "injectButton", "exportButton"}) {
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    }
    // Generating stays possible without output; only the actions that need a result are switched
    // off.
    EXPECT_TRUE(item("generateButton")->isEnabled());
    EXPECT_TRUE(shown(item("resultEmptyState")));
    EXPECT_TRUE(shown(item("mappingEmptyState")));

    model.setSourceText(QString());
    EXPECT_TRUE(shown(item("sourceEmptyState")));
    screenshot(QStringLiteral("batch-empty.png"));

    model.loadExample(SourceExample::typescript);
    for (const char* name : {"copyButton", "injectButton", "exportButton"}) {
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(shown(item("sourceEmptyState")));
    EXPECT_TRUE(shown(item("rawOutput")));
}

TEST_F(BatchStudioViewTest, TheViewPickerShowsForCSVOnlyAndKeepsItsChoice) {
    BatchStudioViewModel& model = openWith(example(SourceExample::sql), 25);
    QQuickItem* pickerRow = item("viewPickerRow");
    EXPECT_FALSE(shown(pickerRow));
    model.setOutputFormat(OutputFormat::csv);
    EXPECT_TRUE(shown(pickerRow));
    EXPECT_TRUE(shown(item("rawOutput")));
    // Raises the picker's signal with the index of Table, so the choice passes through the view's
    // handler instead of the model's setter.
    QMetaObject::invokeMethod(item("viewPicker"), "activated", Q_ARG(int, 1));
    EXPECT_EQ(model.resultViewMode(), QStringLiteral("Table"));
    EXPECT_TRUE(shown(item("csvTable")));
    EXPECT_FALSE(shown(item("rawOutput")));
    screenshot(QStringLiteral("batch-csv-table.png"));

    model.setOutputFormat(OutputFormat::json);
    EXPECT_FALSE(shown(pickerRow));
    EXPECT_TRUE(shown(item("rawOutput")));
    // Coming back to CSV has to restore the table and index 1, which shows that the detour through
    // JSON hid the choice without resetting it.
    model.setOutputFormat(OutputFormat::csv);
    EXPECT_TRUE(shown(item("csvTable")));
    EXPECT_EQ(item("viewPicker")->property("currentIndex").toInt(), 1);
}

TEST_F(BatchStudioViewTest, ARequestWhileOpenKeepsTheWorkspaceAndTakesTheRowCount) {
    BatchStudioViewModel& model = openWith(example(SourceExample::json), 25);
    EXPECT_EQ(model.rowCount(), 25);
    // SQL serves as a mark: it survives the second open while the window is up, and JSON after the
    // close shows that the workspace began anew.
    model.setOutputFormat(OutputFormat::sql);
    controller->open(40);
    EXPECT_EQ(controller->viewModel(), &model);
    EXPECT_EQ(model.rowCount(), 40);
    EXPECT_EQ(model.outputFormat(), OutputFormat::sql);

    controller->close();
    EXPECT_FALSE(controller->isVisible());
    desktop.pasteboard.setText(example(SourceExample::sql));
    controller->open(5);
    // The controller is asked for its model again from here on, since the earlier reference need
    // not be the current one after a close.
    EXPECT_EQ(controller->viewModel()->outputFormat(), OutputFormat::json) << "a fresh start";
    EXPECT_EQ(controller->viewModel()->sourceText(), example(SourceExample::sql));
    EXPECT_EQ(controller->viewModel()->rowCount(), 5);
}

TEST_F(BatchStudioViewTest, InjectGivesTheFocusBackToTheApplicationTheUserCameFrom) {
    // Window 77 has to be active before the studio opens, as that is when it can be noted as the
    // place to return to.
    desktop.activeWindow.window =
        WindowIdentity{77, QStringLiteral("zenity"), QStringLiteral("Zenity")};
    BatchStudioViewModel& model = openWith(example(SourceExample::sql), 3);
    // Now the studio's own window is the active one, as it is while a user works in it. The
    // activation request must still name 77.
    desktop.activeWindow.window = WindowIdentity{controller->window()->winId(), {}, {}};
    model.inject();
    // Injection ends some time after the call returns, so the test runs the event loop for up to
    // five seconds until the status tells of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.statusMessage() == "Output injected."; }, 5000))
        << model.statusMessage().toStdString();
    EXPECT_EQ(desktop.activeWindow.activationRequests, std::vector<std::uint64_t>{77});
    EXPECT_EQ(desktop.keystrokes.posted.size(), 1u);
}

TEST_F(BatchStudioViewTest, InjectWithNoOtherWindowCopiesInstead) {
    // With no window active at opening there is no target to go back to. The status is final as
    // soon as inject returns, so no wait is needed.
    desktop.activeWindow.window.reset();
    BatchStudioViewModel& model = openWith(example(SourceExample::sql), 3);
    model.inject();
    EXPECT_EQ(model.statusMessage(),
              QStringLiteral("No other window to inject into: output copied."));
    EXPECT_EQ(desktop.pasteboard.text(), model.outputText());
    EXPECT_TRUE(desktop.keystrokes.posted.empty());
}

TEST_F(BatchStudioViewTest, TheRecipesMenuAppearsOnceARecipeIsSaved) {
    BatchStudioViewModel& model = openWith(example(SourceExample::sql));
    QQuickItem* recipes = item("recipesMenuButton");
    EXPECT_FALSE(shown(recipes));
    model.saveRecipe();
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Saved Users Dataset Contract."));
    EXPECT_TRUE(shown(recipes));
    QMetaObject::invokeMethod(recipes, "clicked");
    QCoreApplication::processEvents();
    bool found = false;
    // An open Qt Quick menu is shown in the window's overlay, so the search starts at the window's
    // content item and not at the view's root.
    for (QObject* object : controller->window()->contentItem()->findChildren<QObject*>()) {
        // The class name is checked as well, because a label inside the entry can carry the same
        // text. It is matched in part, since QML adds suffixes to class names.
        if (object->property("text").toString() == QStringLiteral("Users Dataset Contract") &&
            QString::fromLatin1(object->metaObject()->className()).contains("MenuItem")) {
            found = true;
            QMetaObject::invokeMethod(object, "triggered");
        }
    }
    EXPECT_TRUE(found) << "the menu lists the recipe";
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Loaded Users Dataset Contract."));
}

// Every icon the view shows is one the app ships, and no text names a macOS-only thing, in each
// state of the workspace.
TEST_F(BatchStudioViewTest, EveryIconShipsAndNoTextIsMacOnly) {
    BatchStudioViewModel& model = openWith(QString());
    const auto check = [&](const char* state) {
        SCOPED_TRACE(state);
        QCoreApplication::processEvents();
        int icons = 0;
        // The items are collected anew for each state, as a change of state can create or remove
        // some.
        for (QQuickItem* child : controller->view()->findChildren<QQuickItem*>()) {
            if (QString::fromLatin1(child->metaObject()->className()).startsWith("Icon")) {
                const QString name = child->property("name").toString();
                if (!name.isEmpty()) {
                    ++icons;
                    EXPECT_FALSE(child->property("source").toUrl().isEmpty()) << name.toStdString();
                }
            }
            const QString text = child->property("text").toString();
            for (const char* macOnly : {"macOS", "Cmd", "⌘", "Command-", "System Settings"}) {
                EXPECT_FALSE(text.contains(QString::fromUtf8(macOnly))) << text.toStdString();
            }
        }
        // Keeps the test from passing on nothing: if the class names stopped starting with Icon,
        // the loop would check no icon at all.
        EXPECT_GT(icons, 10);
    };
    check("empty");
    model.loadExample(SourceExample::sql);
    check("parsed");
    // Demanding distinct values of active over the ten rows brings about the failing contract of
    // the last state.
    model.setUnique(true, QStringLiteral("active"));
    model.setOutputFormat(OutputFormat::csv);
    model.setResultViewMode(QStringLiteral("Table"));
    check("failing contract, CSV table");
}

} // namespace
