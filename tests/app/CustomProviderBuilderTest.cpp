/*
 * Fills in the form for a custom provider, saves it, and checks the status text, the form fields
 * and what reached the store. A Builder loads a small fake registry and then sets the model over
 * it, because the picker, the chip labels and the preview look providers up there. Tests of the
 * form's behaviour mostly use an in-memory store whose errors can be set, while tests of the file
 * use a LocalCustomMockStore over a data folder and decode the bytes it left. A successful save
 * calls onSaved, which the Builder counts without reloading anything.
 */
#include "SettingsFixture.h"
#include "app/settings/CustomProviderBuilderViewModel.h"
#include "engine/LocalCustomMockStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

using namespace pelto;
using namespace settings_fixture;
using Kind = CustomProviderBuilderViewModel::Kind;

namespace {

// The search word "given" is not part of the display name, so a match on it proves that the picker
// looks at search words too.
const AnyMockProvider firstName =
    provider(1, "First Name", "Ada", MockCategory::identity, true, {"first", "given"});
const AnyMockProvider lastName = provider(2, "Last Name", "Lovelace", MockCategory::identity);
const AnyMockProvider iban = provider(3, "IBAN", "DE89", MockCategory::finance, true, {"bank"});

// Holds the fake desktop and the model for one test. The store belongs to the test and is declared
// before the Builder, so it outlives the model that saves to it.
struct Builder {
    explicit Builder(CustomMockStoring& store,
                     std::vector<AnyMockProvider> providers = {firstName, lastName, iban}) {
        desktop.loader->set(std::move(providers));
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(desktop.loadRegistry());
        model = std::make_unique<CustomProviderBuilderViewModel>(store, desktop.registry,
                                                                 desktop.settings);
        // The callback captures this, so a Builder has to stay at the address where it was
        // constructed.
        model->onSaved = [this] { ++saved; };
    }

    // The form's fields, to check that a failed save leaves them as they were.
    std::tuple<QString, QString, QString, Kind, std::vector<CompositeSegment>, QString, QString>
    form() const {
        // The status text is left out because a failed save does change it. The tuple compares
        // field by field, so one EXPECT_EQ covers the whole form.
        return {model->name(),     model->values(),  model->category(),      model->kind(),
                model->segments(), model->literal(), model->providerSearch()};
    }

    // Declared before the model so that it is destroyed after it: the model is built over this
    // desktop's registry and settings.
    FakeDesktop desktop;
    std::unique_ptr<CustomProviderBuilderViewModel> model;
    int saved = 0;
};

// Upper case is the form in which selectedProviderID() returns an id, so the two can be compared
// as text.
std::string id(const AnyMockProvider& p) {
    return p.id.uppercaseString();
}

} // namespace

TEST(CustomProviderBuilder, ValuesSplitAtCommasAndEveryLineBreak) {
    // Pieces are trimmed and the empty ones dropped, so " , ,\n \t ," gives no values at all and a
    // CRLF pair leaves no blank value between its lines. Trimming covers the no-break space
    // U+00A0, while spaces inside a value such as "dark roast" survive.
    const struct {
        const char* name;
        QString text;
        std::vector<std::string> expected;
    } rows[] = {
        {"comma and line feed", "red, green\nblue", {"red", "green", "blue"}},
        {"trailing comma", "red, green,", {"red", "green"}},
        {"blank lines", "\n\nred\n\n\ngreen\n", {"red", "green"}},
        {"duplicates stay", "a, a", {"a", "a"}},
        {"CRLF", "one\r\ntwo\r\n", {"one", "two"}},
        {"lone CR", "one\rtwo", {"one", "two"}},
        {"vertical tab and form feed", "one\vtwo\fthree", {"one", "two", "three"}},
        {"next line U+0085", QString::fromUtf8("one\u0085two"), {"one", "two"}},
        {"line separator U+2028", QString::fromUtf8("one\u2028two"), {"one", "two"}},
        {"paragraph separator U+2029", QString::fromUtf8("one\u2029two"), {"one", "two"}},
        {"pieces trimmed, inner spaces kept",
         "  dark roast \t,\u00A0light\u00A0",
         {"dark roast", "light"}},
        {"only separators and spaces", " , ,\n \t ,", {}},
        {"empty", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CustomProviderBuilderViewModel::parseValues(row.text), row.expected);
    }
}

TEST(CustomProviderBuilder, NamesGiveTrimmedLowerCaseSearchWords) {
    // Words split at Unicode white space, here the em space U+2003, and lower-casing goes beyond
    // ASCII: "Çay" becomes "çay". A blank name gives an empty list, not one empty word.
    const struct {
        QString name;
        std::vector<std::string> tokens;
    } rows[] = {
        {"  Coffee  ", {"coffee"}},
        {"Coffee Blend Names", {"coffee", "blend", "names"}},
        {"\tÇay\u2003Türü\n", {"çay", "türü"}},
        {"   ", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(CustomProviderBuilderViewModel::searchTokens(row.name), row.tokens);
    }

    // The same rule is checked through a real save: the name loses its outer spaces but keeps its
    // capital in displayName, and just the search word is lower-cased.
    DataFolder data;
    LocalCustomMockStore store(data.storage);
    Builder builder(store);
    builder.model->setName("  Coffee  ");
    builder.model->setValues("Latte");
    builder.model->save();
    EXPECT_EQ(builder.model->statusText(), "Added Coffee.");
    const auto file = decodeCustomMockFile(*data.read());
    ASSERT_TRUE(file);
    ASSERT_EQ(file->mocks.size(), 1u);
    EXPECT_EQ(file->mocks[0].displayName, "Coffee");
    EXPECT_EQ(file->mocks[0].searchTokens, std::vector<std::string>{"coffee"});
}

TEST(CustomProviderBuilder, SegmentsLiteralsTokensRemovalAndClearing) {
    MemoryCustomMockStore store;
    Builder builder(store);
    auto& model = *builder.model;
    // Connected before the first call, so the total of 4 further down also proves that the two
    // ignored additions sent no signal.
    QSignalSpy segments(&model, &CustomProviderBuilderViewModel::segmentsChanged);

    model.setLiteral("");
    model.addLiteral();
    EXPECT_TRUE(model.segments().empty()) << "an empty literal is ignored";
    model.addProviderToken();
    EXPECT_TRUE(model.segments().empty()) << "nothing selected";

    model.setProviderSearch("first");
    ASSERT_EQ(model.pickerProviders().size(), 1);
    // Entry 0 of the picker stands for no selection, so entry 1 is the first provider that the
    // search leaves.
    model.choosePickerEntry(1);
    EXPECT_EQ(model.selectedProviderID().toStdString(), id(firstName));
    model.addProviderToken();
    model.addProviderToken();
    EXPECT_EQ(model.selectedProviderID().toStdString(), id(firstName)) << "selection stays";
    // A single space is a valid literal, for instance between two names, so literals must not be
    // trimmed or treated as blank.
    model.setLiteral(" ");
    model.addLiteral();
    // Adding a literal empties its field, whereas adding a provider token keeps the selection so
    // that it can be added again.
    EXPECT_TRUE(model.literal().isEmpty());
    model.setLiteral(".");
    model.addLiteral();
    EXPECT_EQ(model.segments(),
              (std::vector<CompositeSegment>{CompositeSegment::providerReference(firstName.id),
                                             CompositeSegment::providerReference(firstName.id),
                                             CompositeSegment::literal(" "),
                                             CompositeSegment::literal(".")}));
    // Two provider tokens and two literals, with one signal for each.
    EXPECT_EQ(segments.count(), 4);

    // Removal goes by position, not by value: of the two equal First Name tokens one remains,
    // followed by " " and ".".
    model.removeSegment(1);
    model.removeSegment(7); // out of range: nothing
    model.removeSegment(-1);
    EXPECT_EQ(model.segments().size(), 3u);
    EXPECT_EQ(model.segmentRows().at(0).toMap().value("label").toString(), "{First Name}");
    // The label puts the literal in quotes, with a zero-width space ahead of the blank, so it is
    // not the literal's exact text.
    EXPECT_EQ(model.segmentRows().at(1).toMap().value("label").toString(),
              QString::fromUtf8("\"\u200B \""));
    // The identity is built from the segment's kind and its plain text, without the quotes that
    // the label adds.
    EXPECT_EQ(model.segmentRows().at(2).toMap().value("identity").toString(), "literal:.");

    model.clearSegments();
    EXPECT_TRUE(model.segments().empty());
    EXPECT_TRUE(model.preview().isEmpty());
}

TEST(CustomProviderBuilder, PickerFiltersOnNameAndSearchWords) {
    MemoryCustomMockStore store;
    Builder builder(store);
    auto& model = *builder.model;
    // Filters again on each call, so the result follows whatever search text was set last.
    const auto names = [&] {
        std::vector<std::string> list;
        for (const auto& p : model.filteredProviders(builder.desktop.registry.providers())) {
            list.push_back(p.displayName);
        }
        return list;
    };
    // The search is trimmed, ignores case and matches any part of a name or search word. " given "
    // finds First Name by its search word alone, and a search of white space hides nothing.
    const struct {
        QString search;
        std::vector<std::string> expected;
    } rows[] = {
        {"", {"First Name", "Last Name", "IBAN"}},
        {"  \n", {"First Name", "Last Name", "IBAN"}},
        {"NAME", {"First Name", "Last Name"}},
        {" given ", {"First Name"}},
        {"BAN", {"IBAN"}},
        {"zebra", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.search.toStdString());
        model.setProviderSearch(row.search);
        EXPECT_EQ(names(), row.expected);
    }
    // A selection the search hides is dropped, so "Add Token" cannot add it unseen.
    model.setProviderSearch("");
    // The search was cleared first so that all three providers are listed. IBAN is the third,
    // which is picker index 3 because index 0 means none.
    model.setSelectedProviderID(QString::fromStdString(id(iban)));
    EXPECT_EQ(model.pickerIndex(), 3);
    // IBAN has "name" neither in its display name nor in its search word "bank", so this search
    // hides the selected provider.
    model.setProviderSearch("name");
    EXPECT_TRUE(model.selectedProviderID().isEmpty());
    EXPECT_EQ(model.pickerIndex(), 0);
}

TEST(CustomProviderBuilder, PreviewJoinsSamplesAndShowsMissingProviders) {
    MemoryCustomMockStore store;
    Builder builder(store);
    auto& model = *builder.model;
    model.setKind(Kind::composite);
    model.setSelectedProviderID(QString::fromStdString(id(firstName)));
    model.addProviderToken();
    model.setLiteral(".");
    model.addLiteral();
    model.setSelectedProviderID(QString::fromStdString(id(lastName)));
    model.addProviderToken();
    // The preview joins each provider's sample with the literals in segment order: "Ada", "." and
    // "Lovelace".
    EXPECT_EQ(model.preview(), "Ada.Lovelace");

    // The first-name provider leaves the registry: its chip and its part of the preview say so.
    builder.desktop.loader->set({lastName, iban});
    ASSERT_TRUE(builder.desktop.loadRegistry());
    // A segment holds the provider's id and not its name, so the label is looked up again after
    // the registry changes and finds nothing.
    EXPECT_EQ(model.segmentRows().at(0).toMap().value("label").toString(), "{Missing}");
    EXPECT_EQ(model.preview(), "[Missing provider].Lovelace");
}

TEST(CustomProviderBuilder, EveryStatusText) {
    const struct {
        const char* name;
        // Runs after the category is set and before the form is recorded. It gets the store as
        // well, so that a row can make reading or writing fail.
        std::function<void(CustomProviderBuilderViewModel&, MemoryCustomMockStore&)> setUp;
        QString status;
        bool success;
    } rows[] = {
        {"blank name",
         [](auto& m, auto&) {
             m.setName(" \t\n ");
             m.setValues("a");
         },
         "Provider name is required.", false},
        {"composite without segments",
         [](auto& m, auto&) {
             m.setName("Handle");
             // Values are filled in on purpose: they do not make up for missing segments when the
             // kind is composite.
             m.setValues("a, b");
             m.setKind(Kind::composite);
         },
         "At least one composite segment is required.", false},
        {"static list without values",
         [](auto& m, auto&) {
             m.setName("Coffee");
             // Text that is not empty but holds just separators and spaces parses to no values, so
             // it fails like an empty field.
             m.setValues(" ,\n, ");
         },
         "At least one value is required.", false},
        {"file cannot be read",
         [](auto& m, auto& store) {
             m.setName("Coffee");
             m.setValues("Latte");
             // The store's message is shown word for word, with nothing added by the model.
             store.loadError = "Unable to read /x/custom_mocks.json: Permission denied.";
         },
         "Unable to read /x/custom_mocks.json: Permission denied.", false},
        {"file cannot be written",
         [](auto& m, auto& store) {
             m.setName("Coffee");
             m.setValues("Latte");
             store.saveError = "Unable to resolve the XDG data directory.";
         },
         "Unable to resolve the XDG data directory.", false},
        {"reference to a provider that is not registered",
         [](auto& m, auto&) {
             m.setName("Handle");
             m.setKind(Kind::composite);
             // This id is not in the registry. It can still be selected and added as a segment,
             // and the refusal comes from save().
             m.setSelectedProviderID("A0000000-0000-4000-8000-0000000000FF");
             m.addProviderToken();
         },
         "Referenced provider is missing: A0000000-0000-4000-8000-0000000000FF.", false},
        {"success",
         [](auto& m, auto&) {
             m.setName("  Coffee ");
             m.setValues("Latte");
         },
         "Added Coffee.", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryCustomMockStore store;
        Builder builder(store);
        auto& model = *builder.model;
        // Differs from the default "custom", so that both the reset after a success and the
        // untouched form after a failure can be seen.
        model.setCategory("finance");
        row.setUp(model, store);
        const auto before = builder.form();
        // Created after setUp, so that it counts the signals of save() alone.
        QSignalSpy status(&model, &CustomProviderBuilderViewModel::statusChanged);
        model.save();
        EXPECT_EQ(model.statusText(), row.status);
        EXPECT_EQ(model.statusIsSuccess(), row.success);
        EXPECT_EQ(status.count(), 1);
        EXPECT_EQ(builder.saved, row.success ? 1 : 0) << "the registry reloads only after a save";
        if (row.success) {
            EXPECT_EQ(store.file.mocks.size(), 1u);
            EXPECT_TRUE(model.name().isEmpty());
            EXPECT_TRUE(model.values().isEmpty());
            EXPECT_EQ(model.category(), "custom");
        } else {
            EXPECT_EQ(builder.form(), before) << "a failure leaves the form as it was";
            EXPECT_TRUE(store.file.mocks.empty());
        }
    }
}

TEST(CustomProviderBuilder, SuccessResetsTheFormButKeepsTheKind) {
    MemoryCustomMockStore store;
    Builder builder(store);
    auto& model = *builder.model;
    model.setKind(Kind::composite);
    model.setName("Handle");
    // Values typed before saving a composite are stored with it, as the check on saved.values
    // below shows.
    model.setValues("kept, too");
    model.setCategory("internet");
    model.setProviderSearch("first");
    model.choosePickerEntry(1);
    model.addProviderToken();
    model.setLiteral("@");
    model.addLiteral();
    // Typed but not added as a segment. The reset drops it, and the saved segments end with "@".
    model.setLiteral("left over");
    EXPECT_TRUE(model.canSave());
    model.save();
    ASSERT_EQ(model.statusText(), "Added Handle.");
    // The kind is the one choice that stays, so several composites can be entered one after
    // another.
    EXPECT_EQ(model.kind(), Kind::composite);
    EXPECT_TRUE(model.name().isEmpty());
    EXPECT_TRUE(model.values().isEmpty());
    EXPECT_TRUE(model.literal().isEmpty());
    EXPECT_TRUE(model.providerSearch().isEmpty());
    EXPECT_TRUE(model.segments().empty());
    EXPECT_TRUE(model.selectedProviderID().isEmpty());
    EXPECT_EQ(model.category(), "custom");
    // With the name and the segments gone, the form cannot be saved again until it is filled in.
    EXPECT_FALSE(model.canSave());

    ASSERT_EQ(store.file.mocks.size(), 1u);
    const auto& saved = store.file.mocks[0];
    EXPECT_EQ(saved.generatorType, CustomGeneratorType::composite);
    EXPECT_EQ(saved.category, MockCategory::internet);
    EXPECT_EQ(saved.values, (std::vector<std::string>{"kept", "too"}));
    EXPECT_EQ(saved.segments,
              (std::vector<CompositeSegment>{CompositeSegment::providerReference(firstName.id),
                                             CompositeSegment::literal("@")}));
}

TEST(CustomProviderBuilder, FileVersionAndContents) {
    const struct {
        const char* name;
        std::optional<std::string> file; // nothing: no file yet
        // The version expected after the save. It is raised to 2 when lower or when there is no
        // file, and a higher one is kept: 1 becomes 2, while 7 stays 7.
        std::int64_t version;
        // Entries after the save with the new one counted, so the file that had one entry ends up
        // with 2.
        std::size_t mocks;
    } rows[] = {
        {"no file", std::nullopt, 2, 1},
        {"version 1", R"({"version":1,"mocks":[]})", 2, 1},
        {"version 2 with an entry",
         R"({"version":2,"mocks":[{"id":"a0000000-0000-4000-8000-000000000001","displayName":"Old","category":"custom","generatorType":"uuid","searchTokens":[],"extra":1}]})",
         2, 2},
        {"version 3", R"({"version":3,"mocks":[]})", 3, 1},
        {"version 7", R"({"version":7,"mocks":[]})", 7, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DataFolder data;
        // Without a file the store has to create it on the first save.
        if (row.file) {
            data.write(*row.file);
        }
        LocalCustomMockStore store(data.storage);
        Builder builder(store);
        builder.model->setName("Coffee");
        builder.model->setValues("Latte\nMocha");
        builder.model->save();
        ASSERT_EQ(builder.model->statusText(), "Added Coffee.");
        const auto bytes = data.read();
        ASSERT_TRUE(bytes);
        const auto file = decodeCustomMockFile(*bytes);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->version, row.version);
        ASSERT_EQ(file->mocks.size(), row.mocks);
        // A new entry goes to the end of the list, so back() is the one just saved.
        const auto& added = file->mocks.back();
        EXPECT_EQ(added.displayName, "Coffee");
        EXPECT_EQ(added.generatorType, CustomGeneratorType::staticList);
        EXPECT_EQ(added.values, (std::vector<std::string>{"Latte", "Mocha"}));
        EXPECT_FALSE(added.segments) << "a static list stores no segments";
        // Encoding the decoded file again must give the same bytes, which ties down the layout as
        // well as the contents.
        EXPECT_EQ(*bytes, prettyPrintedJSON(encodeCustomMockFile(*file)))
            << "pretty-printed with sorted keys";
        if (row.mocks == 2) {
            EXPECT_EQ(file->mocks[0].displayName, "Old") << "existing entries stay first";
        }
    }
}

// One entry that cannot be decoded is enough to stop the save. A save writes the entire file
// again, so going ahead without that entry would lose it.
TEST(CustomProviderBuilder, DamagedFileIsReportedAndLeftByteIdentical) {
    const struct {
        const char* name;
        std::string bytes;
        // Part of the message is enough, because the status also names the file and says that
        // nothing was saved.
        std::string statusContains;
    } rows[] = {
        {"one damaged entry",
         R"({"version":2,"mocks":[{"displayName":"No id"},{"id":"A0000000-0000-4000-8000-000000000001","displayName":"Kept","category":"custom","generatorType":"uuid","searchTokens":[]}]})",
         "Custom mock at index 0 could not be decoded: \"id\" is missing."},
        {"not JSON", "{\"version\":2,\"mocks\":[", "is not valid JSON"},
        {"no mocks array", R"({"version":2})", "must be a JSON object with an integer"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DataFolder data;
        data.write(row.bytes);
        LocalCustomMockStore store(data.storage);
        Builder builder(store);
        builder.model->setName("Coffee");
        builder.model->setValues("Latte");
        builder.model->save();
        const std::string status = builder.model->statusText().toStdString();
        EXPECT_NE(status.find("Nothing was saved: " + data.file().string()), std::string::npos)
            << status;
        EXPECT_NE(status.find(row.statusContains), std::string::npos) << status;
        // The comparison is with the exact text written above, so even a harmless change of layout
        // would fail here.
        EXPECT_EQ(data.read(), row.bytes);
        EXPECT_EQ(builder.saved, 0);
        EXPECT_EQ(builder.model->name(), "Coffee");
    }
}

TEST(CustomProviderBuilder, FailedWriteKeepsTheFormAndDoesNotReload) {
    DataFolder data;
    // The data folder's place is taken by a file: the folder cannot be prepared.
    std::ofstream(data.folder()) << "not a folder";
    LocalCustomMockStore store(data.storage);
    Builder builder(store);
    builder.model->setName("Coffee");
    builder.model->setValues("Latte");
    builder.model->save();
    // The status gives the folder's path and the system's own reason for the failure.
    EXPECT_EQ(builder.model->statusText().toStdString(),
              "Unable to create the folder " + data.folder().string() + ": Not a directory.");
    EXPECT_FALSE(builder.model->statusIsSuccess());
    // The name and the values are still in the form, so the save can be tried again once the
    // folder is put right.
    EXPECT_EQ(builder.model->name(), "Coffee");
    EXPECT_EQ(builder.model->values(), "Latte");
    EXPECT_EQ(builder.saved, 0);
}

TEST(CustomProviderBuilder, CompositeOfRegisteredProvidersIsSavedAndLoads) {
    DataFolder data;
    LocalCustomMockStore store(data.storage);
    Builder builder(store);
    auto& model = *builder.model;
    model.setKind(Kind::composite);
    model.setName("Handle");
    model.setSelectedProviderID(QString::fromStdString(id(firstName)));
    model.addProviderToken();
    model.setLiteral(".");
    model.addLiteral();
    model.setSelectedProviderID(QString::fromStdString(id(lastName)));
    model.addProviderToken();
    model.save();
    ASSERT_EQ(model.statusText(), "Added Handle.");

    // A composite of that composite is checked against the file as the registry reads it.
    const auto file = decodeCustomMockFile(*data.read());
    ASSERT_TRUE(file);
    // The id is given out during the save, so the test has to read it back from the file.
    const Uuid handle = file->mocks.at(0).id;
    // The kind is not set again, because a successful save resets the other fields but leaves it
    // at composite.
    model.setName("Handle Twice");
    // The fake loader returns what it is given and does not read the file, so the saved composite
    // is added by hand under its stored id.
    builder.desktop.loader->set(
        {firstName, lastName, iban,
         AnyMockProvider{handle, "Handle", MockCategory::custom, {"handle"}, false, {}}});
    ASSERT_TRUE(builder.desktop.loadRegistry());
    model.setSelectedProviderID(QString::fromStdString(handle.uppercaseString()));
    model.addProviderToken();
    model.addProviderToken();
    model.save();
    EXPECT_EQ(model.statusText(), "Added Handle Twice.");

    // The same reference after the file lost the definition (edited elsewhere) is refused.
    data.write(R"({"version":2,"mocks":[]})");
    // The registry still lists Handle at this point, so the refusal shows that save() checks
    // references against the file as well.
    model.setName("Orphan");
    model.setSelectedProviderID(QString::fromStdString(handle.uppercaseString()));
    model.addProviderToken();
    model.save();
    EXPECT_EQ(model.statusText().toStdString(),
              "Referenced provider is missing: " + handle.uppercaseString() + ".");
    // The text is compact while a save writes pretty-printed JSON, so any rewrite would show up
    // here.
    EXPECT_EQ(*data.read(), R"({"version":2,"mocks":[]})");
}
