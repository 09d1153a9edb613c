/*
 * Runs the quick injection view model on a fake desktop, with providers whose values show where
 * they came from. A test loads a registry, builds the model, usually calls appear, and then acts
 * on it as the view would. The model reaches the outside through a set of callbacks, which the
 * fixture ties to the fake registry, pasteboard and settings, recording what is asked for. Every
 * query or registry change makes a new listing, and the selection, the generated values and the
 * previews follow from that listing. Callbacks answer at once, so results are checked straight
 * after each call, without an event loop.
 */
#include "quickinject/view/QuickInjectionViewModel.h"

#include "engine/GenerationContext.h"
#include "support/FakeDesktop.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>

using namespace pelto;

namespace {

// A provider whose values name it, the generation locale and a running number
// ("Email/de-DE/3"), so a test sees which locale made a value and whether it is new.
AnyMockProvider provider(std::uint64_t number, std::string name, MockCategory category,
                         bool locked = true) {
    // Held by a shared pointer so that copies of the provider count on together, however often the
    // registry or the model copies it. Each call of this function starts a new count, though, so
    // providers from two calls can produce equal values.
    auto counter = std::make_shared<std::atomic<int>>(0);
    // The id depends on the number alone: provider 2 ends in 0002 every time it is built. Tests
    // rely on this when they take an id from a fresh usualProviders() to address a provider that
    // is already loaded.
    return AnyMockProvider{
        Uuid::fromHalves(0x30000000'0000'4000ull, 0x8000'000000000000ull + number),
        name,
        category,
        {},
        locked,
        [name, counter](const GenerationContext& context) {
            // Counts up before printing, so the first value ends in 1 and no two values of one
            // provider are equal.
            return name + "/" + std::string(rawValue(context.locale)) + "/" +
                   std::to_string(++*counter);
        }};
}

// The spelling in which favourites are stored and compared.
std::string idOf(const AnyMockProvider& provider) {
    return provider.id.uppercaseString();
}

std::vector<std::string> names(const std::vector<AnyMockProvider>& providers) {
    std::vector<std::string> result;
    for (const auto& p : providers) {
        result.push_back(p.displayName);
    }
    return result;
}

// The usual registry: the five common names spread over their categories, among others.
std::vector<AnyMockProvider> usualProviders() {
    // Sorted neither by name nor by category, so an ordered listing cannot come from the registry
    // by accident. "apple" is in lower case to show that sorting ignores case, and it is the one
    // provider that is not locked. Tests pick providers by position, such as [4] for Company Name
    // and [6] for Email, so new entries belong at the end.
    return {provider(1, "Age", MockCategory::identity),
            provider(2, "Zip Code", MockCategory::location),
            provider(3, "Phone Number", MockCategory::identity),
            provider(4, "uuid", MockCategory::text),
            provider(5, "Company Name", MockCategory::company),
            provider(6, "Full Name", MockCategory::identity),
            provider(7, "Email", MockCategory::internet),
            provider(8, "Domain", MockCategory::internet),
            provider(9, "apple", MockCategory::custom, false)};
}

class QuickInjectionViewModelTest : public ::testing::Test {
protected:
    // Replaces the whole registry. A model that already exists does not take this up until
    // followRegistry is called. A failed assertion here leaves this helper only; the test that
    // called it goes on.
    void load(std::vector<AnyMockProvider> providers) {
        desktop.loader->set(std::move(providers));
        ASSERT_TRUE(desktop.loadRegistry());
    }

    std::unique_ptr<QuickInjectionViewModel> make() {
        // The callbacks hold a pointer to the fixture, so a model must not outlive its test. A
        // test may change the fake state after this call, because the callbacks look at it when
        // they are invoked.
        QuickInjectionViewModel::Actions actions{
            .providersSource = [this]() -> const std::vector<AnyMockProvider>& {
                // Hands out the registry's own list. Without the written return type the lambda
                // would return a copy, and the reference passed on to the caller would dangle.
                return desktop.registry.providers();
            },
            .copyValue =
                [this](const QString& value) {
                    desktop.pasteboard.clear();
                    // The result of the write goes back to the model, which picks its status
                    // message from it.
                    return desktop.pasteboard.setText(value);
                },
            .injectValue =
                [this](const QString& value, std::function<void(InjectValueResult)> done) {
                    injected.push_back(value);
                    // Answers before the call returns, so the status message is final as soon as
                    // injectSelectedValue is done. The outcome is read here, not when the model is
                    // built.
                    done(injectOutcome);
                },
            .trustStatus = [this] { return desktop.trust.trusted; },
            .requestTrust = [this] { ++trustRequests; },
            .saveFavorites =
                [this](const QString& text) {
                    // Keeps each saved text for the tests and also writes it to the settings, from
                    // which a model built later reads its favourites.
                    saved.push_back(text);
                    desktop.settings.setString(QuickInjectionViewModel::favoritesKey,
                                               text.toStdString());
                },
        };
        return std::make_unique<QuickInjectionViewModel>(std::move(actions), desktop.settings);
    }

    FakeDesktop desktop;
    std::vector<QString> injected;
    InjectValueResult injectOutcome;
    std::vector<QString> saved;
    int trustRequests = 0;
};

TEST_F(QuickInjectionViewModelTest, EmptyQueryListsTheCommonNamesFirstAndSelectsEmail) {
    load(usualProviders());
    auto model = make();
    model->appear();

    // The five common names come first in their fixed order, the rest by name without regard to
    // case. With case taken into account "apple" would end up behind "Zip Code".
    EXPECT_EQ(names(model->listedProviders()),
              (std::vector<std::string>{"Email", "Full Name", "uuid", "Company Name",
                                        "Phone Number", "Age", "apple", "Domain", "Zip Code"}));
    ASSERT_TRUE(model->selectedProvider());
    EXPECT_EQ(model->selectedProvider()->displayName, "Email");
    // Eight values for the selected provider, whereas the previews below hold one entry for each
    // of the nine listed providers.
    EXPECT_EQ(model->generatedValues().size(), 8u);
    EXPECT_EQ(model->generatedValues().front().left(6), QStringLiteral("Email/"));
    EXPECT_EQ(model->selectedProviderSummary(), QStringLiteral("Internet \u00B7 Built-in"));
    EXPECT_EQ(model->providerPreviewValues().size(), 9u);

    // Groups follow the order of the categories, not of the listing, and a category without
    // providers gets no group. Inside a group the listing's order stays: Full Name and Phone
    // Number are common names and so precede Age.
    std::vector<std::pair<MockCategory, std::vector<std::string>>> groups;
    for (const auto& [category, members] : model->groupedProviders()) {
        groups.emplace_back(category, names(members));
    }
    const std::vector<std::pair<MockCategory, std::vector<std::string>>> expected{
        {MockCategory::identity, {"Full Name", "Phone Number", "Age"}},
        {MockCategory::internet, {"Email", "Domain"}},
        {MockCategory::location, {"Zip Code"}},
        {MockCategory::company, {"Company Name"}},
        {MockCategory::text, {"uuid"}},
        {MockCategory::custom, {"apple"}},
    };
    EXPECT_EQ(groups, expected);
    // The same groups reach the view, with category titles in upper case.
    const QVariantList viewGroups = model->groups();
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(viewGroups.size(), 6);
    EXPECT_EQ(viewGroups[0].toMap()[QStringLiteral("title")].toString(),
              QStringLiteral("IDENTITY"));
    EXPECT_EQ(viewGroups[0].toMap()[QStringLiteral("symbol")].toString(), QStringLiteral("person"));
}

TEST_F(QuickInjectionViewModelTest, WithoutTheCommonNamesTheFirstListedIsSelected) {
    load({provider(1, "Zeta", MockCategory::text), provider(2, "Beta", MockCategory::text)});
    auto model = make();
    model->appear();
    ASSERT_TRUE(model->selectedProvider());
    // Beta is registered second but comes first by name.
    EXPECT_EQ(model->selectedProvider()->displayName, "Beta");
    EXPECT_EQ(model->selectedProviderSummary(), QStringLiteral("Text \u00B7 Built-in"));
}

TEST_F(QuickInjectionViewModelTest, AQueryOrdersByNameNotByScore) {
    load(usualProviders());
    auto model = make();
    model->appear();
    // "e" starts "Email" (the best score) and is inside the other names or their categories;
    // the list shows them by name all the same.
    model->setQuery(QStringLiteral("  e\n"));
    // The space and line break around the query do not count. With a query the common names lose
    // their place at the top: Email is fifth here, between Domain and Full Name.
    EXPECT_EQ(names(model->listedProviders()),
              (std::vector<std::string>{"Age", "apple", "Company Name", "Domain", "Email",
                                        "Full Name", "Phone Number", "uuid", "Zip Code"}));
}

TEST_F(QuickInjectionViewModelTest, FavouritesComeFirstAndAreStoredSortedAndJoined) {
    load(usualProviders());
    auto model = make();
    model->appear();
    // Built separately from the loaded list, which works because equal numbers give equal ids.
    const auto all = usualProviders();
    const std::string zip = idOf(all[1]);   // ...0002
    const std::string apple = idOf(all[8]); // ...0009

    model->selectProvider(all[8].id);
    model->toggleFavorite();
    model->selectProvider(all[1].id);
    model->toggleFavorite();
    EXPECT_TRUE(model->isSelectedFavorite());
    // Favourites are ordered among themselves by name. By id Zip Code would lead, since 0002 is
    // less than 0009.
    EXPECT_EQ(names(model->listedProviders())[0], "apple");
    EXPECT_EQ(names(model->listedProviders())[1], "Zip Code");
    EXPECT_EQ(names(model->listedProviders())[2], "Email") << "then the common names";
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].toStdString(), apple);
    // The stored text is sorted by id instead, so Zip Code comes first although apple was marked
    // earlier. The text is therefore the same whatever the order of marking.
    EXPECT_EQ(saved[1].toStdString(), zip + "," + apple);
    EXPECT_EQ(desktop.settings.string(QuickInjectionViewModel::favoritesKey), zip + "," + apple);

    // Unmarking removes it from the stored text; the other stays.
    model->toggleFavorite();
    // The toggle acts on the selected provider, which is still Zip Code: marking it moved its row
    // but not the selection.
    EXPECT_FALSE(model->isSelectedFavorite());
    EXPECT_EQ(saved.back().toStdString(), apple);
    EXPECT_EQ(names(model->listedProviders()).front(), "apple");

    // A new view model reads them back.
    auto reread = make();
    // Read while the model is being built; appear has not been called on it.
    EXPECT_EQ(reread->favoriteProviderIDs(), std::set<std::string>{apple});
}

TEST_F(QuickInjectionViewModelTest, StoredFavouritesAreReadAsTheyWereWritten) {
    struct Row {
        const char* name;
        // Without a value the key is removed from the settings, which is a different case from a
        // key holding a text.
        std::optional<std::string> stored;
        std::set<std::string> favorites;
    };
    // The text is split at commas and blank pieces are dropped, so ",A,,B," gives A and B. The
    // result is a set, so the stored order does not matter.
    const std::vector<Row> rows{
        {"absent", std::nullopt, {}},
        {"empty", "", {}},
        {"only commas", ",,,", {}},
        {"two", "B,A", {"A", "B"}},
        {"empty pieces dropped", ",A,,B,", {"A", "B"}},
        {"unknown ids kept",
         "00000000-0000-4000-8000-00000000FFFF",
         {"00000000-0000-4000-8000-00000000FFFF"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stored) {
            desktop.settings.setString(QuickInjectionViewModel::favoritesKey, *row.stored);
        } else {
            // The fixture is shared by all rows, so the text of an earlier row would still be
            // there.
            desktop.settings.remove(QuickInjectionViewModel::favoritesKey);
        }
        // No registry is loaded in this test, so ids are taken over without a check against known
        // providers. A favourite whose provider is gone for now is not lost.
        EXPECT_EQ(make()->favoriteProviderIDs(), row.favorites);
    }
}

TEST_F(QuickInjectionViewModelTest, AFavouriteOutsideTheFirstThirtyResultsIsNotListed) {
    std::vector<AnyMockProvider> many;
    for (int i = 1; i <= 40; ++i) {
        // Padded to two digits so that order by name is order by number; otherwise "Item 10" would
        // come before "Item 2".
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        many.push_back(provider(std::uint64_t(i), "Item " + number, MockCategory::custom));
    }
    load(many);
    // Marks Item 40 and Item 03; the positions in the vector are one less than the numbers.
    desktop.settings.setString(QuickInjectionViewModel::favoritesKey,
                               idOf(many[39]) + "," + idOf(many[2]));
    auto model = make();
    model->setQuery(QStringLiteral("item"));
    const auto listed = names(model->listedProviders());
    // The cut to 30 comes before favourites are moved up. Items 01 to 30 remain and Item 03 moves
    // to the front, so Item 30 is still last. Moving favourites first would have let Item 40 in
    // and pushed Item 30 out.
    ASSERT_EQ(listed.size(), 30u);
    EXPECT_EQ(listed.front(), "Item 03") << "the listed favourite comes first";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "Item 40"), 0);
    EXPECT_EQ(listed.back(), "Item 30");
}

TEST_F(QuickInjectionViewModelTest, NewValuesOnlyWhenTheFirstResultChangesButAlwaysOnReturn) {
    load(usualProviders());
    auto model = make();
    model->appear();
    struct Step {
        const char* name;
        std::function<void()> action;
        const char* selected;
        bool newValues;
    };
    // The steps build on each other: each one starts from the query and selection that the step
    // before left, so their order matters.
    const std::vector<Step> steps{
        {"typing keeps Email first", [&] { model->setQuery(QStringLiteral("em")); }, "Email",
         false},
        {"still Email", [&] { model->setQuery(QStringLiteral("emai")); }, "Email", false},
        {"the same query again", [&] { model->setQuery(QStringLiteral("emai")); }, "Email", false},
        {"Return", [&] { model->selectFirstResult(); }, "Email", true},
        {"Return again", [&] { model->selectFirstResult(); }, "Email", true},
        {"a query with another first result", [&] { model->setQuery(QStringLiteral("uuid")); },
         "uuid", true},
        {"a click on a row", [&] { model->selectProvider(usualProviders()[4].id); }, "Company Name",
         true},
        {"a click on the selected row", [&] { model->selectProvider(usualProviders()[4].id); },
         "Company Name", false},
        {"Regenerate", [&] { model->regenerateValues(); }, "Company Name", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A copy, since the action may replace the model's own list.
        const auto before = model->generatedValues();
        step.action();
        ASSERT_TRUE(model->selectedProvider());
        EXPECT_EQ(model->selectedProvider()->displayName, step.selected);
        EXPECT_EQ(model->generatedValues().size(), 8u);
        // The running number in each value makes this reliable: newly generated values cannot
        // equal the old ones even for the same provider and locale.
        EXPECT_EQ(model->generatedValues() != before, step.newValues);
    }
}

// Up and Down walk the sidebar as it is drawn: its groups in order, each group's rows in order,
// and stop at either end; the values stop at their ends too.
TEST_F(QuickInjectionViewModelTest, ArrowsMoveThroughTheRowsAsShown) {
    load(usualProviders());
    auto model = make();
    model->appear();
    // Flattens the groups as the view receives them. This order differs from listedProviders(),
    // where Email is first; here it is the fourth row, below the identity group.
    std::vector<std::string> shown;
    for (const QVariant& group : model->groups()) {
        for (const QVariant& row : group.toMap().value(QStringLiteral("providers")).toList()) {
            shown.push_back(
                row.toMap().value(QStringLiteral("displayName")).toString().toStdString());
        }
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Full Name", "Phone Number", "Age", "Email", "Domain",
                                        "Zip Code", "Company Name", "uuid", "apple"}));
    struct Step {
        const char* name;
        int step;
        const char* selected;
    };
    // Counted from Email at position 3: down to 4 and 5, back to 4, then 5 up would be -1 and
    // stops at 0, where it stays. From there 20 down stops at 8, the last row.
    const std::vector<Step> steps{
        {"Down from Email", 1, "Domain"},
        {"Down again", 1, "Zip Code"},
        {"Up", -1, "Domain"},
        {"Up to the top", -5, "Full Name"},
        {"Up at the top", -1, "Full Name"},
        {"Down past the end", 20, "apple"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        model->moveProviderSelection(step.step);
        ASSERT_TRUE(model->selectedProvider());
        EXPECT_EQ(model->selectedProvider()->displayName, step.selected);
    }
    model->setQuery(QStringLiteral("name"));
    // The step is counted in the groups of the filtered listing. Identity is drawn before company,
    // so Company Name lies below Full Name.
    model->moveProviderSelection(1);
    ASSERT_TRUE(model->selectedProvider());
    EXPECT_EQ(model->selectedProvider()->displayName, "Company Name") << "within the new listing";

    // Each pair is a step and the index it should lead to, starting from 0: 0+1 is 1, 1+3 is 4,
    // 4-2 is 2, 2-9 stops at 0, and 0+20 stops at 7, the last of the eight values.
    const std::vector<std::pair<int, int>> values{{1, 1}, {3, 4}, {-2, 2}, {-9, 0}, {20, 7}};
    for (const auto& [step, index] : values) {
        SCOPED_TRACE(step);
        model->moveValueSelection(step);
        EXPECT_EQ(model->selectedValueIndex(), index);
    }
}

TEST_F(QuickInjectionViewModelTest, AQueryWithoutResultsSelectsNothing) {
    load(usualProviders());
    auto model = make();
    model->appear();
    model->setQuery(QStringLiteral("qqqq"));
    EXPECT_TRUE(model->listedProviders().empty());
    // The earlier selection of Email is dropped rather than kept out of sight, so no values remain
    // that could be copied or injected. The texts for the view fall back to placeholders.
    EXPECT_FALSE(model->selectedProvider());
    EXPECT_TRUE(model->generatedValues().empty());
    EXPECT_EQ(model->selectedProviderSummary(), QStringLiteral("Search and select a provider."));
    EXPECT_EQ(model->selectedTitle(), QStringLiteral("Select a provider"));
    EXPECT_EQ(model->categoryText(), QStringLiteral("-"));
    EXPECT_EQ(model->sourceText(), QStringLiteral("Custom registry"));
    EXPECT_TRUE(model->providerPreviewValues().empty());
}

TEST_F(QuickInjectionViewModelTest, CopyReportsWhatHappened) {
    load(usualProviders());
    struct Row {
        const char* name;
        bool emptyRegistry;
        bool failWrite;
        QString status;
        bool copied;
    };
    const QString ready = QStringLiteral("Ready to copy or inject into the focused field.");
    const std::vector<Row> rows{
        {"copied", false, false,
         QStringLiteral("Copied. For direct injection, use Super+Shift+M from the target field."),
         true},
        {"clipboard refused", false, true,
         QStringLiteral("Unable to write generated text to the clipboard."), false},
        {"no values: nothing, not even a message", true, false, ready, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Comes before the model is built, so appear already works on this row's registry.
        load(row.emptyRegistry ? std::vector<AnyMockProvider>{} : usualProviders());
        auto model = make();
        model->appear();
        // Picks the fourth value, so that a copy which ignored the selection and took the first
        // would be noticed. In the row without values there is nothing to pick, and the call must
        // do no harm.
        model->selectValue(3);
        // Cleared right before the copy, so anything recorded afterwards comes from it.
        desktop.pasteboard.writes.clear();
        desktop.pasteboard.failNextWrite = row.failWrite;
        model->copySelectedValue();
        EXPECT_EQ(model->statusMessage(), row.status);
        // A refused write is not recorded by the fake, so the list stays empty in that row as well
        // as in the one without values.
        EXPECT_EQ(!desktop.pasteboard.writes.empty(), row.copied);
        if (row.copied) {
            EXPECT_EQ(desktop.pasteboard.text(), model->generatedValues()[3]);
        }
        desktop.pasteboard.failNextWrite = false;
    }
}

TEST_F(QuickInjectionViewModelTest, InjectReportsEachOutcome) {
    struct Row {
        const char* name;
        bool values;
        bool trusted;
        // The first part is the error, if there was one. The second says that there was no window
        // of another application, which is no error but makes the model copy the value instead.
        InjectValueResult outcome;
        bool failCopy;
        QString status;
        bool injectAsked;
        bool copied;
    };
    const std::vector<Row> rows{
        {"no value",
         false,
         true,
         {},
         false,
         QStringLiteral("Generate a value before injecting."),
         false,
         false},
        {"no permission",
         true,
         false,
         {},
         false,
         QStringLiteral("Accessibility permission is required for injection."),
         false,
         false},
        {"injected", true, true, {}, false, QStringLiteral("Injected."), true, false},
        {"failed",
         true,
         true,
         {InjectionError::eventPostFailed, false},
         false,
         QStringLiteral("Unable to create the paste keyboard event."),
         true,
         false},
        {"no other application: copied instead",
         true,
         true,
         {std::nullopt, true},
         false,
         QStringLiteral("Copied. No window of another application to inject into."),
         true,
         true},
        {"no other application, clipboard refused",
         true,
         true,
         {std::nullopt, true},
         true,
         QStringLiteral("Unable to write generated text to the clipboard."),
         true,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        load(row.values ? usualProviders() : std::vector<AnyMockProvider>{});
        // Set before the model is built, so it starts with the right permission state.
        desktop.trust.trusted = row.trusted;
        auto model = make();
        model->appear();
        injectOutcome = row.outcome;
        injected.clear();
        trustRequests = 0;
        desktop.pasteboard.writes.clear();
        desktop.pasteboard.failNextWrite = row.failCopy;
        model->injectSelectedValue();
        EXPECT_EQ(model->statusMessage(), row.status);
        EXPECT_EQ(!injected.empty(), row.injectAsked);
        if (row.injectAsked) {
            // Nothing has moved the selection since appear, so the first value is the one to
            // inject.
            EXPECT_EQ(injected.front(), model->generatedValues().front());
        }
        // Permission is asked for once, and only when there is a value to inject but no trust. In
        // that row the inject callback is not reached at all.
        EXPECT_EQ(trustRequests, row.values && !row.trusted ? 1 : 0);
        // The inject callback of this fixture never writes to the pasteboard, so a recorded write
        // can only be the fallback copy. That is why the plain success row expects none.
        EXPECT_EQ(!desktop.pasteboard.writes.empty(), row.copied);
        EXPECT_EQ(model->isTrusted(), row.trusted);
        EXPECT_EQ(model->injectHint(), row.trusted
                                           ? QStringLiteral("Injects into the focused field.")
                                           : QStringLiteral("Requires Accessibility permission."));
        // Rows that never write leave the failure armed, so it is switched off before the next
        // row.
        desktop.pasteboard.failNextWrite = false;
    }
}

TEST_F(QuickInjectionViewModelTest, ALocaleChangeReplacesEveryPreviewAndTheValues) {
    load(usualProviders());
    auto model = make();
    model->appear();
    for (const auto& [id, preview] : model->providerPreviewValues()) {
        EXPECT_TRUE(preview.contains(QStringLiteral("/en-US/"))) << preview.toStdString();
    }
    // Connected after appear, so the signals sent while the first listing was built are not
    // counted.
    QSignalSpy groups(model.get(), &QuickInjectionViewModel::groupsChanged);
    // The model follows the settings by itself: no method is called on it between this line and
    // the checks.
    desktop.settings.setString(generationLocaleKey, "de-DE");
    // Checked first, because the loop below would pass on an empty map.
    EXPECT_EQ(model->providerPreviewValues().size(), 9u);
    for (const auto& [id, preview] : model->providerPreviewValues()) {
        EXPECT_TRUE(preview.contains(QStringLiteral("/de-DE/"))) << preview.toStdString();
    }
    ASSERT_EQ(model->generatedValues().size(), 8u);
    for (const QString& value : model->generatedValues()) {
        EXPECT_TRUE(value.startsWith(QStringLiteral("Email/de-DE/"))) << value.toStdString();
    }
    // The number of signals is left open; what matters is that the view is told at least once.
    EXPECT_GE(groups.count(), 1);
}

TEST_F(QuickInjectionViewModelTest, PreviewsStayUntilTheirProviderLeavesTheList) {
    load(usualProviders());
    auto model = make();
    model->appear();
    const auto domain = usualProviders()[7].id;
    const QString before = model->providerPreviewValues().at(domain);
    // Fills in missing previews but leaves existing ones, so texts in the sidebar do not change
    // under the user's eyes.
    model->refreshPreviews();
    EXPECT_EQ(model->providerPreviewValues().at(domain), before);
    model->setQuery(QStringLiteral("email"));
    // A preview is dropped together with its row, which is why the same provider gets a new one on
    // its return.
    EXPECT_FALSE(model->providerPreviewValues().contains(domain));
    model->setQuery(QString());
    // The provider's counter has gone on, so a preview made again has a higher number than the one
    // saved above.
    EXPECT_NE(model->providerPreviewValues().at(domain), before) << "a new preview";
}

TEST_F(QuickInjectionViewModelTest, ARegistryChangeIsFollowed) {
    load(usualProviders());
    auto model = make();
    model->appear();
    // Email goes away: the selection moves to the next common name with new values.
    auto without = usualProviders();
    // Position 6 is Email, the provider selected so far.
    without.erase(without.begin() + 6);
    load(without);
    // Loading alone does not reach the model; this call makes it list and select again.
    model->followRegistry();
    ASSERT_TRUE(model->selectedProvider());
    // Full Name is second among the common names, so it takes over just as it would on first
    // opening.
    EXPECT_EQ(model->selectedProvider()->displayName, "Full Name");
    EXPECT_TRUE(model->generatedValues().front().startsWith(QStringLiteral("Full Name/")));
    EXPECT_EQ(model->listedProviders().size(), 8u);

    // A provider added later is listed with a preview.
    without.push_back(provider(20, "Added", MockCategory::custom, false));
    load(without);
    model->followRegistry();
    EXPECT_EQ(model->listedProviders().size(), 9u);
    // Following the registry also makes previews for rows that were not there before.
    EXPECT_TRUE(model->providerPreviewValues().contains(without.back().id));
}

TEST_F(QuickInjectionViewModelTest, TextsUseTheConfiguredShortcut) {
    // All callbacks are left unset, so neither building the model nor asking for these texts may
    // call one. No registry is loaded and appear is not called for the same reason.
    auto model = std::make_unique<QuickInjectionViewModel>(
        QuickInjectionViewModel::Actions{}, desktop.settings,
        ShortcutTexts{QStringLiteral("Ctrl+Alt+P"), QStringLiteral("Ctrl+Alt+B")});
    EXPECT_EQ(model->paletteHint(), QStringLiteral("Ctrl+Alt+P opens the floating palette."));
    // The title is one word with a single capital, unlike the enumerator's spelling.
    EXPECT_EQ(QuickInjectionViewModel::categoryTitle(MockCategory::dateTime),
              QStringLiteral("Datetime"));
}

} // namespace
